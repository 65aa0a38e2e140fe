#include "app/core/sampling/session_totals.h"

#include "app/core/sampling/counter_delta.h"

#include <cstdint>

namespace pellora {
namespace {

// A sum that stops at the largest total rather than overflowing.
void addSaturating(std::int64_t& sum, std::int64_t growth)
{
    if (__builtin_add_overflow(sum, growth, &sum))
        sum = INT64_MAX;
}

} // namespace

void SessionTotals::add(CounterSample sample)
{
    if (last_) {
        addSaturating(moved_.received, positiveDelta(sample.received, last_->received));
        addSaturating(moved_.sent, positiveDelta(sample.sent, last_->sent));
    }
    last_ = sample;
}

} // namespace pellora
