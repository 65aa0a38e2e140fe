/*
 * Sends calls through a MethodChannel over a MessageRouter and checks which kind of reply comes
 * back when the handler answers, throws, is absent, gets undecodable bytes or loses its router.
 * Gate suspends a handler at a known point, and processEventsUntil turns the event loop until that
 * point is reached; the test then opens the gate or destroys the router and looks at the reply.
 * Handlers and replies both run from the event loop, so a test has to turn it, directly or through
 * QCoro::waitFor, before it can expect a result.
 */
#include "toolkit/method_channel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace toolkit;

namespace {

// Holds the coroutines awaiting wait() until the test opens it.
class Gate final
{
public:
    // Refers to the gate rather than holding state: g++ 12 copies an awaitable given as an lvalue.
    struct Awaiter
    {
        Gate& gate;

        // Once the gate is open, a coroutine that arrives late passes straight through instead of
        // waiting for an open() that has already happened.
        bool await_ready() const noexcept { return gate.open_; }
        // The gate keeps the handle without owning the coroutine, so the suspended frame must
        // still exist when open() resumes it.
        void await_suspend(std::coroutine_handle<> waiter) { gate.waiters_.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    Awaiter wait() { return Awaiter{*this}; }
    bool hasWaiters() const { return !waiters_.empty(); }
    void open()
    {
        // Set before anyone is resumed, so a resumed coroutine that awaits the gate again does not
        // suspend.
        open_ = true;
        // Taking the list out empties waiters_ before the loop, so a second open() cannot resume a
        // handle twice. Each resume() runs its coroutine on this stack up to the next suspension
        // or the end.
        for (const auto waiter : std::exchange(waiters_, {}))
            waiter.resume();
    }

private:
    bool open_ = false;
    std::vector<std::coroutine_handle<>> waiters_;
};

// Turns the event loop until done() holds or a deadline generous enough for a busy machine passes.
template <typename Predicate> bool processEventsUntil(Predicate done)
{
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so a condition met by the last turn of the loop counts even if the deadline
    // passed meanwhile.
    return done();
}

class MethodChannelTest : public ::testing::Test
{
protected:
    MessageRouter router_;
    // Declared after router_, which it is built from, and so destroyed before it.
    MethodChannel channel_{router_, "pellora/test"};
};

TEST_F(MethodChannelTest, CallWithoutHandlerGetsMissingHandler)
{
    EXPECT_EQ(QCoro::waitFor(channel_.invokeMethod("anything")).kind(), MethodReply::Kind::MissingHandler);

    channel_.setMethodCallHandler(
        [](MethodCall) -> QCoro::Task<MethodResponse> { co_return MethodResponse::success(); });
    // An empty handler removes the one just set, and the channel answers as if it had never had
    // one.
    channel_.setMethodCallHandler({});
    EXPECT_EQ(QCoro::waitFor(channel_.invokeMethod("anything")).kind(), MethodReply::Kind::MissingHandler);
}

TEST_F(MethodChannelTest, DeliversEachKindOfResponse)
{
    const MethodError failure{"unavailable", "no counters",
                              EncodableMap{{EncodableValue{"retry"}, EncodableValue{true}}}};
    channel_.setMethodCallHandler([&failure](MethodCall call) -> QCoro::Task<MethodResponse> {
        if (call.method == "echo")
            co_return MethodResponse::success(std::move(call.arguments));
        if (call.method == "fail")
            co_return MethodResponse::error(failure);
        // The exception must come back as an Error reply with handlerExceptionCode as its code and
        // the text of what() as its message.
        if (call.method == "throw")
            throw std::runtime_error("handler broke");
        co_return MethodResponse::notImplemented();
    });

    // The echo case sends this through the codec in both directions, so it also shows that the
    // smallest 64-bit integer and a typed array nested in a map survive the trip.
    const EncodableValue arguments = EncodableList{EncodableValue{std::numeric_limits<std::int64_t>::min()},
                                                   EncodableMap{{EncodableValue{"k"}, Int64List{1, 2}}}};
    const struct
    {
        const char* method;
        MethodReply::Kind kind;
        EncodableValue value;
        std::string errorCode;
        std::string errorMessage;
        EncodableValue errorDetails;
    } cases[] = {
        {"echo", MethodReply::Kind::Success, arguments, "", "", {}},
        {"fail", MethodReply::Kind::Error, {}, failure.code, failure.message, failure.details},
        {"throw", MethodReply::Kind::Error, {}, handlerExceptionCode, "handler broke", {}},
        {"unknown", MethodReply::Kind::NotImplemented, {}, "", "", {}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.method);
        const MethodReply reply = QCoro::waitFor(channel_.invokeMethod(expected.method, arguments));
        EXPECT_EQ(reply.kind(), expected.kind);
        EXPECT_EQ(reply.isSuccess(), expected.kind == MethodReply::Kind::Success);
        // The value and the error are read whatever the kind: a reply without a value must give
        // null, and one without an error must give empty strings and null details.
        EXPECT_EQ(reply.value(), expected.value);
        EXPECT_EQ(reply.error().code, expected.errorCode);
        EXPECT_EQ(reply.error().message, expected.errorMessage);
        EXPECT_EQ(reply.error().details, expected.errorDetails);
    }
}

TEST_F(MethodChannelTest, UndecodableBytesGiveDecodeError)
{
    // A raw handler answering garbage, then a method handler receiving garbage.
    router_.setMessageHandler(channel_.name(), [](BinaryMessage) -> QCoro::Task<BinaryReply> {
        // 0 announces a success, but 99 is no type the codec knows, so the value after it cannot
        // be decoded.
        co_return BinaryMessage{0, 99};
    });
    const MethodReply garbledReply = QCoro::waitFor(channel_.invokeMethod("m"));
    EXPECT_EQ(garbledReply.kind(), MethodReply::Kind::Error);
    EXPECT_EQ(garbledReply.error().code, decodeErrorCode);

    bool handled = false;
    // Takes the place of the raw handler, since both are registered under the same channel name.
    channel_.setMethodCallHandler([&handled](MethodCall) -> QCoro::Task<MethodResponse> {
        handled = true;
        co_return MethodResponse::success();
    });
    // Sent through the router because invokeMethod would encode a valid call. The bytes announce a
    // string of 5 bytes and supply one, so the method name cannot be read.
    const BinaryReply bytes = QCoro::waitFor(router_.send(channel_.name(), BinaryMessage{7, 5, 'x'}));
    ASSERT_TRUE(bytes.has_value());
    const auto response = decodeResponse(*bytes);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->kind(), MethodResponse::Kind::Error);
    EXPECT_EQ(response->error().code, decodeErrorCode);
    EXPECT_FALSE(handled);
}

TEST_F(MethodChannelTest, HandlerAndReplyRunFromTheEventLoop)
{
    Gate gate;
    bool handled = false;
    channel_.setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodResponse> {
        handled = true;
        co_await gate.wait();
        co_return MethodResponse::success(EncodableValue{"done"});
    });

    auto reply = channel_.invokeMethod("m");
    // invokeMethod has returned, but the loop has not turned yet, so the handler must not have
    // started.
    EXPECT_FALSE(handled);
    EXPECT_FALSE(reply.isReady());

    // The handler has to be suspended before the gate opens; otherwise it would pass the gate
    // later without waiting, and the check after open() would prove nothing.
    ASSERT_TRUE(processEventsUntil([&gate] { return gate.hasWaiters(); }));
    // The handler finishes inside open(); its reply still waits for the event loop.
    gate.open();
    EXPECT_FALSE(reply.isReady());

    EXPECT_EQ(QCoro::waitFor(reply).value(), EncodableValue{"done"});
}

TEST_F(MethodChannelTest, OverlappingCallsEachGetTheirOwnReply)
{
    Gate gate;
    channel_.setMethodCallHandler([&gate](MethodCall call) -> QCoro::Task<MethodResponse> {
        if (call.method == "slow")
            co_await gate.wait();
        co_return MethodResponse::success(std::move(call.arguments));
    });

    auto slow = channel_.invokeMethod("slow", EncodableValue{1});
    auto fast = channel_.invokeMethod("fast", EncodableValue{2});

    // The later call finishes first while the earlier one is held, so replies handed out in
    // sending order would give 1 here instead of 2.
    EXPECT_EQ(QCoro::waitFor(fast).value(), EncodableValue{2});
    EXPECT_FALSE(slow.isReady());
    gate.open();
    EXPECT_EQ(QCoro::waitFor(slow).value(), EncodableValue{1});
}

TEST(MethodChannel, CallInFlightWhenTheMessengerGoesGetsMissingHandler)
{
    const struct
    {
        const char* name;
        bool handlerStarted;
    } cases[] = {
        {"before the handler runs", false},
        {"while the handler runs", true},
    };
    for (const auto& [name, handlerStarted] : cases) {
        SCOPED_TRACE(name);
        // Held by pointer so that the test can destroy the router in the middle of a call.
        auto router = std::make_unique<MessageRouter>();
        Gate gate;
        bool finished = false;
        // This channel is a temporary that ends with the statement; the handler stays registered
        // with the router, and a second temporary makes the call.
        MethodChannel(*router, "pellora/test")
            .setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodResponse> {
                co_await gate.wait();
                finished = true;
                co_return MethodResponse::success();
            });

        auto reply = MethodChannel(*router, "pellora/test").invokeMethod("m");
        if (handlerStarted) {
            ASSERT_TRUE(processEventsUntil([&gate] { return gate.hasWaiters(); }));
        }
        router.reset();

        // The reply is not expected at once: destroying the router settles the call, but the event
        // loop may have to turn before the reply is ready.
        ASSERT_TRUE(processEventsUntil([&reply] { return reply.isReady(); }));
        EXPECT_EQ(QCoro::waitFor(reply).kind(), MethodReply::Kind::MissingHandler);
        // A handler outliving its router finishes without harm.
        gate.open();
        // In the first case the handler never started, so opening the gate resumes nobody and
        // finished stays false. In the second, open() runs the suspended handler to its end
        // although the router is gone.
        EXPECT_EQ(finished, handlerStarted);
    }
}

} // namespace
