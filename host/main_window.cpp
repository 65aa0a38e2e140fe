#include "host/main_window.h"

#include "app/impl/history_window/usage_history_channel.h"
#include "host/generated_plugin_registrant.h"
#include "toolkit/engine.h"
#include "toolkit/method_channel.h"
#include "toolkit/uncaught_errors.h"
#include "toolkit/view_controller.h"

namespace pellora::host {

void MainWindow::awakeFromNib()
{
    auto* viewController = new toolkit::ViewController();
    // Replacing the content must not change the window's frame.
    const QRect frame = geometry();
    setCentralWidget(viewController);
    setGeometry(frame);
    update();
    RegisterGeneratedPlugins(*viewController);
}

toolkit::Engine& MainWindow::engine() const
{
    return qobject_cast<toolkit::ViewController*>(centralWidget())->engine();
}

void MainWindow::bringToFront()
{
    raise();
    activateWindow();
}

void MainWindow::openUsageHistory()
{
    // Delivered from the event loop, after the entry that is already scheduled has begun.
    toolkit::runDetached([](toolkit::MethodChannel channel) -> QCoro::Task<> {
        co_await channel.invokeMethod(kOpenUsageHistory);
    }(toolkit::MethodChannel(engine().router(), kUsageHistoryChannelName)));
}

} // namespace pellora::host
