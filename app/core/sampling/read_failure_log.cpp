/*
 * Counts failures in a row, and that count alone decides when to log.
 */
#include "app/core/sampling/read_failure_log.h"

#include "app/core/logging.h"

namespace pellora {

void ReadFailureLog::noteFailure()
{
    // Tests the count before this failure, so later ones stay silent.
    if (failures_++ == 0)
        qCWarning(lcSampling, "the network counters could not be read; the panel keeps its last rates");
}

void ReadFailureLog::noteSuccess()
{
    if (failures_ == 0)
        return;
    qCWarning(lcSampling, "the network counters are read again, after %d failed reads", failures_);
    failures_ = 0;
}

} // namespace pellora
