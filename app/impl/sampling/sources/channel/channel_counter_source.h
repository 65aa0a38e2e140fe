#pragma once

#include "app/impl/sampling/counter_source.h"

#include "toolkit/method_channel.h"

namespace pellora {

// Asks the native side over the stats channel: kGetTrafficStats with no arguments, answered by a
// list (EncodableList or Int64List) of at least two 64-bit integers, received then sent. Any other
// answer, an error, or no handler at all yields nullopt.
class ChannelCounterSource final : public CounterSource
{
public:
    explicit ChannelCounterSource(toolkit::MessageRouter& router);

    QCoro::Task<std::optional<CounterSample>> read() override;

private:
    toolkit::MethodChannel channel_;
};

} // namespace pellora
