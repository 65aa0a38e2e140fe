#pragma once

#include "app/core/theme/brightness.h"
#include "app/impl/history_window/usage_history_window.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace toolkit {
class MessageRouter;
}

namespace pellora {

// Opens the usage history window: one at a time, brought to the front when asked again, made when
// opened and deleted when closed, so that it holds nothing while it is not open. Asked before its
// sources are given (a request at start-up), it opens once they are.
class UsageHistoryOpener final : public QObject
{
    Q_OBJECT

public:
    UsageHistoryOpener() = default;
    ~UsageHistoryOpener() override;

    void setSources(UsageHistorySources sources, Brightness brightness);
    void setBrightness(Brightness brightness);

    void open();
    // The open window, or null.
    UsageHistoryWindow* window() const { return window_; }

private:
    std::optional<UsageHistorySources> sources_;
    Brightness brightness_ = Brightness::Light;
    bool requested_ = false;
    QPointer<UsageHistoryWindow> window_;
};

// Has opener open the window whenever the host asks on the usage history channel of router.
void answerUsageHistoryRequests(toolkit::MessageRouter& router, std::shared_ptr<UsageHistoryOpener> opener);

} // namespace pellora
