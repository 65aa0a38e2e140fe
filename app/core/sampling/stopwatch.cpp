#include "app/core/sampling/stopwatch.h"

namespace pellora {

void Stopwatch::start()
{
    if (running_)
        return;
    running_ = true;
    startedAtUs_ = clock_.nowUs();
}

void Stopwatch::reset()
{
    startedAtUs_ = clock_.nowUs();
}

std::int64_t Stopwatch::elapsedMs() const
{
    // Truncates the interval itself, not the two instants: no millisecond counts before it has passed.
    return running_ ? (clock_.nowUs() - startedAtUs_) / 1000 : 0;
}

} // namespace pellora
