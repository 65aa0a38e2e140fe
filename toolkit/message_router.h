#pragma once

#include "toolkit/toolkit_export.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

using BinaryMessage = std::vector<std::uint8_t>;
// A handler's answer; std::nullopt is "no reply", as from a channel nobody listens on.
using BinaryReply = std::optional<BinaryMessage>;

// Carries byte messages between the two sides of named channels, each with at most one handler.
// Delivery is always through the event loop: the handler runs from a queued event, never inside
// send(), and the reply reaches the sender from another. The router and its senders share one
// thread.
class TOOLKIT_EXPORT MessageRouter final : public QObject
{
    Q_OBJECT

public:
    using MessageHandler = std::function<QCoro::Task<BinaryReply>(BinaryMessage)>;

    explicit MessageRouter(QObject* parent = nullptr);
    // Sends still waiting complete with "no reply" from the event loop; handlers still running
    // carry on, and their answers are dropped.
    ~MessageRouter() override;

    // Replaces the channel's handler; an empty function removes it. A message already being handled
    // keeps the handler it was given.
    void setMessageHandler(const std::string& channel, MessageHandler handler);

    // Completes with the handler's reply, or "no reply" if the channel has no handler when the
    // message arrives, the handler throws, or the router goes first.
    QCoro::Task<BinaryReply> send(std::string channel, BinaryMessage message);

private:
    struct PendingReply;

    static QCoro::Task<BinaryReply> awaitReply(std::shared_ptr<PendingReply> pending);
    static QCoro::Task<> runHandler(MessageHandler handler, std::string channel, BinaryMessage message,
                                    std::shared_ptr<PendingReply> pending);
    void dispatch(const std::shared_ptr<PendingReply>& pending, const std::string& channel,
                  BinaryMessage message);

    std::map<std::string, MessageHandler, std::less<>> handlers_;
    // Sends not yet answered, for the destructor to complete.
    std::vector<std::weak_ptr<PendingReply>> pending_;
};

} // namespace toolkit
