/*
 * Measures milliseconds between clock readings; starting again while running keeps the first mark,
 * and a reset alone starts nothing.
 */
#include "app/sampling/stopwatch.h"

namespace pellora {

void Stopwatch::start()
{
    if (running_)
        return;
    running_ = true;
    startedAtMs_ = clock_.nowMs();
}

void Stopwatch::reset()
{
    startedAtMs_ = clock_.nowMs();
}

std::int64_t Stopwatch::elapsedMs() const
{
    return running_ ? clock_.nowMs() - startedAtMs_ : 0;
}

} // namespace pellora
