/*
 * Sums what the counters moved between consecutive samples; the first sample only sets the
 * baseline, and a fall adds nothing.
 */
#include "app/sampling/session_totals.h"

namespace pellora {
namespace {

std::int64_t growth(std::int64_t from, std::int64_t to)
{
    return to > from ? to - from : 0;
}

} // namespace

void SessionTotals::add(CounterSample sample)
{
    if (last_) {
        moved_.received += growth(last_->received, sample.received);
        moved_.sent += growth(last_->sent, sample.sent);
    }
    last_ = sample;
}

} // namespace pellora
