#pragma once

namespace pellora {

// Logs a run of failed counter reads as two lines in pellora.sampling: one at the run's first failure
// and one when a read succeeds again. The reads between them say nothing.
class ReadFailureLog
{
public:
    void noteFailure();
    void noteSuccess();

private:
    // Failed reads since the last one that succeeded.
    int failures_ = 0;
};

} // namespace pellora
