#include "toolkit/message_router.h"

#include "toolkit/logging.h"

#include <QMetaObject>
#include <QTimer>

#include <coroutine>
#include <utility>

namespace toolkit {

// What a send shares with its dispatch, its handler's run and its awaiting sender.
struct MessageRouter::PendingReply final
{
    bool completed = false;
    std::optional<BinaryReply> reply; // set once the reply has reached the event loop
    std::coroutine_handle<> sender;

    // Resumes the sender with reply from the event loop; later completions are ignored.
    static void complete(const std::shared_ptr<PendingReply>& pending, BinaryReply reply)
    {
        if (pending->completed)
            return;
        pending->completed = true;
        // No context object, so the sender resumes even if the router is gone by then.
        QTimer::singleShot(0, [pending, reply = std::move(reply)]() mutable {
            pending->reply = std::move(reply);
            if (const auto sender = std::exchange(pending->sender, {}))
                sender.resume();
        });
    }
};

MessageRouter::MessageRouter(QObject* parent) : QObject(parent) {}

MessageRouter::~MessageRouter()
{
    for (const auto& weak : pending_) {
        if (const auto pending = weak.lock())
            PendingReply::complete(pending, std::nullopt);
    }
}

void MessageRouter::setMessageHandler(const std::string& channel, MessageHandler handler)
{
    if (handler)
        handlers_.insert_or_assign(channel, std::move(handler));
    else
        handlers_.erase(channel);
}

QCoro::Task<BinaryReply> MessageRouter::send(std::string channel, BinaryMessage message)
{
    std::erase_if(pending_, [](const std::weak_ptr<PendingReply>& weak) {
        const auto pending = weak.lock();
        return !pending || pending->completed;
    });
    auto pending = std::make_shared<PendingReply>();
    pending_.push_back(pending);
    // Bound to this router: if it goes first the event is dropped and the destructor answers.
    QMetaObject::invokeMethod(
        this,
        [this, pending, channel = std::move(channel), message = std::move(message)]() mutable {
            dispatch(pending, channel, std::move(message));
        },
        Qt::QueuedConnection);
    return awaitReply(std::move(pending));
}

QCoro::Task<BinaryReply> MessageRouter::awaitReply(std::shared_ptr<PendingReply> pending)
{
    struct ReplyAwaiter
    {
        PendingReply& pending;

        bool await_ready() const noexcept { return pending.reply.has_value(); }
        void await_suspend(std::coroutine_handle<> sender) noexcept { pending.sender = sender; }
        BinaryReply await_resume() { return std::move(*pending.reply); }
    };
    co_return co_await ReplyAwaiter{*pending};
}

QCoro::Task<> MessageRouter::runHandler(MessageHandler handler, std::string channel, BinaryMessage message,
                                        std::shared_ptr<PendingReply> pending)
{
    // handler lives in this frame: a capturing lambda coroutine needs its closure until it ends.
    BinaryReply reply;
    try {
        reply = co_await handler(std::move(message));
    } catch (...) {
        qCWarning(lcToolkit, "the handler of channel %s threw; the sender gets no reply", channel.c_str());
    }
    PendingReply::complete(pending, std::move(reply));
}

void MessageRouter::dispatch(const std::shared_ptr<PendingReply>& pending, const std::string& channel,
                             BinaryMessage message)
{
    const auto found = handlers_.find(channel);
    if (found == handlers_.end()) {
        PendingReply::complete(pending, std::nullopt);
        return;
    }
    // Runs until its first suspension here; its reply is posted when it finishes.
    runHandler(found->second, channel, std::move(message), pending);
}

} // namespace toolkit
