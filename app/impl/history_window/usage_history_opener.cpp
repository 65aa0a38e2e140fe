#include "app/impl/history_window/usage_history_opener.h"

#include "app/impl/history_window/usage_history_channel.h"
#include "toolkit/method_channel.h"

#include <QPixmapCache>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pellora {

UsageHistoryOpener::~UsageHistoryOpener()
{
    delete window_;
}

void UsageHistoryOpener::setSources(UsageHistorySources sources, Brightness brightness)
{
    sources_ = std::move(sources);
    brightness_ = brightness;
    if (requested_)
        open();
}

void UsageHistoryOpener::setBrightness(Brightness brightness)
{
    brightness_ = brightness;
    if (window_)
        window_->setBrightness(brightness);
}

void UsageHistoryOpener::open()
{
    requested_ = !sources_;
    if (requested_)
        return;
    if (!window_) {
        window_ = new UsageHistoryWindow(*sources_, brightness_);
        // What the window took goes back to the system once it is gone: the style's pixmaps of its
        // controls, and the heap's free pages (trimmed from the event loop, once the deletion has freed
        // the backing store too). The panel keeps nothing in the pixmap cache.
        connect(window_, &QObject::destroyed, this, [] {
            QTimer::singleShot(0, [] {
                QPixmapCache::clear();
#if defined(__GLIBC__)
                malloc_trim(0);
#endif
            });
        });
    }
    window_->show();
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
}

void answerUsageHistoryRequests(toolkit::MessageRouter& router, std::shared_ptr<UsageHistoryOpener> opener)
{
    toolkit::MethodChannel(router, kUsageHistoryChannelName)
        .setMethodCallHandler([opener](toolkit::MethodCall call) -> QCoro::Task<toolkit::MethodResponse> {
            if (call.method != kOpenUsageHistory)
                co_return toolkit::MethodResponse::notImplemented();
            opener->open();
            co_return toolkit::MethodResponse::success();
        });
}

} // namespace pellora
