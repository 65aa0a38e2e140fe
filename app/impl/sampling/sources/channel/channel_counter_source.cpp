/*
 * Reads the counters through one method call to the native side. read() awaits the reply and hands
 * a successful one to sampleFrom, which accepts two kinds of list; an error reply, a
 * std::exception or a reply of the wrong shape all end as nullopt.
 */
#include "app/impl/sampling/sources/channel/channel_counter_source.h"

#include "app/impl/sampling/sources/channel/stats_channel.h"

#include <cstdint>
#include <exception>
#include <variant>

namespace pellora {

namespace {

std::optional<CounterSample> sampleFrom(const toolkit::EncodableValue& value)
{
    if (const auto* numbers = std::get_if<toolkit::Int64List>(&value)) {
        // Elements past the second are ignored: {5000, 700, 9} gives received 5000 and sent 700,
        // while {5000} gives no sample.
        if (numbers->size() < 2)
            return std::nullopt;
        return CounterSample{(*numbers)[0], (*numbers)[1]};
    }
    if (const auto* list = std::get_if<toolkit::EncodableList>(&value)) {
        if (list->size() < 2)
            return std::nullopt;
        // Integers only: a double such as 5000.0 is not a counter.
        const auto* received = std::get_if<std::int64_t>(&(*list)[0]);
        const auto* sent = std::get_if<std::int64_t>(&(*list)[1]);
        if (!received || !sent)
            return std::nullopt;
        return CounterSample{*received, *sent};
    }
    return std::nullopt;
}

} // namespace

ChannelCounterSource::ChannelCounterSource(toolkit::MessageRouter& router)
    : channel_(router, kStatsChannelName)
{
}

QCoro::Task<std::optional<CounterSample>> ChannelCounterSource::read()
{
    try {
        const toolkit::MethodReply reply = co_await channel_.invokeMethod(kGetTrafficStats);
        if (!reply.isSuccess())
            co_return std::nullopt;
        co_return sampleFrom(reply.value());
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace pellora
