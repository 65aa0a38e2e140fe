/*
 * Tests how the channel-backed counter source turns native replies into samples. Each test builds
 * its own router and runs read() to its end with QCoro::waitFor. The first answers through a
 * MethodChannel with ready-made values, the second hands the router raw message bytes, and the
 * last leaves the native channel unanswered. Each test reuses one source for all its reads, so a
 * refused reply must not spoil the read after it.
 */
#include "app/impl/sampling/sources/channel/channel_counter_source.h"

#include "tests/app/parsers/counter_sample_printer.h"

#include "toolkit/message_router.h"
#include "toolkit/method_channel.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace pellora {
namespace {

using toolkit::EncodableList;
using toolkit::EncodableMap;
using toolkit::EncodableValue;
using toolkit::Int64List;
using toolkit::MethodCall;
using toolkit::MethodResponse;

// The name the native side registers; spelled out so a changed constant shows up here.
constexpr const char* kNativeChannel = "io.pellora.pellora/stats";

// What the fake native side saw during one read; the count tells a single call from a repeated or
// absent one.
struct ReceivedCall
{
    std::string method;
    EncodableValue arguments;
    int count = 0;
};

// The response and the call come by value, so the coroutine owns them even if it outlives the
// handler's call. Only the record is borrowed, and it must live until the reply has been produced.
QCoro::Task<MethodResponse> answer(MethodResponse response, MethodCall call, ReceivedCall* received)
{
    received->method = std::move(call.method);
    received->arguments = std::move(call.arguments);
    ++received->count;
    co_return response;
}

struct ReplyCase
{
    const char* name;
    MethodResponse response;
    // Empty means the read must finish normally without a sample; an exception would fail the
    // test.
    std::optional<CounterSample> expected;
};

TEST(ChannelCounterSource, MapsEachNativeAnswerToASampleOrNothing)
{
    const ReplyCase cases[] = {
        {"two integers", MethodResponse::success(EncodableList{std::int64_t{5000}, std::int64_t{1200}}),
         CounterSample{5000, 1200}},
        {"extra elements ignored",
         MethodResponse::success(EncodableList{std::int64_t{5000}, std::int64_t{1200}, std::int64_t{7}}),
         CounterSample{5000, 1200}},
        {"extra element of another type ignored",
         MethodResponse::success(EncodableList{std::int64_t{5000}, std::int64_t{1200}, std::string("eth0")}),
         CounterSample{5000, 1200}},
        {"typed int64 list", MethodResponse::success(Int64List{5000, 1200}), CounterSample{5000, 1200}},
        {"typed int64 list with extras", MethodResponse::success(Int64List{5000, 1200, 9}),
         CounterSample{5000, 1200}},
        {"int64 extremes", MethodResponse::success(Int64List{INT64_MAX, INT64_MIN}),
         CounterSample{INT64_MAX, INT64_MIN}},
        {"one integer", MethodResponse::success(EncodableList{std::int64_t{5000}}), std::nullopt},
        {"empty list", MethodResponse::success(EncodableList{}), std::nullopt},
        {"one-element typed list", MethodResponse::success(Int64List{5000}), std::nullopt},
        {"double received", MethodResponse::success(EncodableList{5000.0, std::int64_t{1200}}), std::nullopt},
        {"double sent", MethodResponse::success(EncodableList{std::int64_t{5000}, 1200.0}), std::nullopt},
        {"string element", MethodResponse::success(EncodableList{std::string("5000"), std::int64_t{1200}}),
         std::nullopt},
        {"null element", MethodResponse::success(EncodableList{EncodableValue{}, std::int64_t{1200}}),
         std::nullopt},
        {"bare integer", MethodResponse::success(EncodableValue{std::int64_t{5000}}), std::nullopt},
        {"map", MethodResponse::success(EncodableMap{{std::string("received"), std::int64_t{5000}}}),
         std::nullopt},
        {"null success", MethodResponse::success(), std::nullopt},
        {"error reply", MethodResponse::error({"unavailable", "no counters", EncodableValue{}}),
         std::nullopt},
        {"not implemented", MethodResponse::notImplemented(), std::nullopt},
    };
    toolkit::MessageRouter router;
    const toolkit::MethodChannel native(router, kNativeChannel);
    ChannelCounterSource source(router);
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReceivedCall received;
        // Every round replaces the handler before reading, because the previous one still refers
        // to the record of a finished round. The response is copied into the handler, while the
        // record is taken by reference.
        native.setMethodCallHandler([&received, response = c.response](MethodCall call) {
            return answer(response, std::move(call), &received);
        });
        EXPECT_EQ(QCoro::waitFor(source.read()), c.expected);
        // This holds for refused replies too: a bad answer must not lead to a second call.
        EXPECT_EQ(received.count, 1);
        EXPECT_EQ(received.method, "getTrafficStats");
        EXPECT_TRUE(received.arguments.isNull());
    }
}

// A success envelope holding [5000, 1200, further...] as a native side writes it: the further
// element starts 13 bytes into the message, so typed arrays pad to their alignment first.
toolkit::BinaryMessage countersFollowedBy(toolkit::BinaryMessage further)
{
    // With the further element's type and count at offsets 13 and 14, one zero at 15 brings array
    // data to 16, a multiple of both 4 and 8. That is why the wider arrays below have a zero after
    // their count and the byte array has none.
    constexpr std::array<std::uint8_t, 13> counters{0, 12, 3, 3, 0x88, 0x13, 0, 0, 3, 0xb0, 0x04, 0, 0};
    further.insert(further.begin(), counters.begin(), counters.end());
    return further;
}

// Wraps ready bytes in the task type a router handler returns; the by-value parameter keeps them
// alive inside the coroutine.
QCoro::Task<toolkit::BinaryReply> reply(toolkit::BinaryMessage bytes)
{
    co_return bytes;
}

TEST(ChannelCounterSource, IgnoresFurtherElementsOfEveryStandardType)
{
    const struct
    {
        const char* name;
        toolkit::BinaryMessage message;
    } cases[] = {
        {"byte array", countersFollowedBy({8, 3, 1, 2, 3})},
        {"large integer", countersFollowedBy({5, 4, '0', 'x', '1', 'f'})},
        {"32-bit integer array", countersFollowedBy({9, 1, 0, 7, 0, 0, 0})},
        {"64-bit float array", countersFollowedBy({11, 1, 0, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f})},
        {"32-bit float array", countersFollowedBy({14, 2, 0, 0, 0, 0xc0, 0x3f, 0, 0, 0, 0xc0})},
    };
    toolkit::MessageRouter router;
    ChannelCounterSource source(router);
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        // The bytes go straight to the router, so the source gets exactly the message above and
        // not one encoded from a MethodResponse.
        router.setMessageHandler(kNativeChannel,
                                 [message](toolkit::BinaryMessage) { return reply(message); });
        EXPECT_EQ(QCoro::waitFor(source.read()), (CounterSample{5000, 1200}));
    }
    // Counters that are not integers still give nothing, whatever follows them.
    router.setMessageHandler(kNativeChannel, [](toolkit::BinaryMessage) {
        // The first counter is the text "5", which must not be converted, and the valid 1200 after
        // it does not rescue the sample.
        return reply({0, 12, 3, 7, 1, '5', 3, 0xb0, 0x04, 0, 0, 8, 1, 9});
    });
    EXPECT_EQ(QCoro::waitFor(source.read()), std::nullopt);
}

TEST(ChannelCounterSource, WithoutANativeHandlerYieldsNothing)
{
    toolkit::MessageRouter router;
    ChannelCounterSource source(router);
    EXPECT_EQ(QCoro::waitFor(source.read()), std::nullopt);

    // A handler on another channel does not answer this one.
    const toolkit::MethodChannel other(router, "io.pellora.pellora/other");
    ReceivedCall received;
    other.setMethodCallHandler([&received](MethodCall call) {
        return answer(MethodResponse::success(Int64List{1, 2}), std::move(call), &received);
    });
    EXPECT_EQ(QCoro::waitFor(source.read()), std::nullopt);
    // The other handler would have given two valid integers, so zero calls show that the read
    // never reached it.
    EXPECT_EQ(received.count, 0);
}

} // namespace
} // namespace pellora
