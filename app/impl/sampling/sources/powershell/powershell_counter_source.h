#pragma once

#include "app/impl/sampling/counter_source.h"
#include "app/impl/sampling/sources/powershell/process_capture.h"
#include "app/impl/sampling/sources/powershell/process_keeper.h"

#include <chrono>
#include <cstddef>

namespace pellora {

// Asks Windows PowerShell for the adapter statistics: runs "powershell" from the search path
// with -NoProfile -Command and kScript, and reads its JSON with parsePowerShellOutput.
class PowerShellCounterSource final : public CounterSource
{
public:
    static constexpr const char* kScript = "Get-NetAdapterStatistics |\n"
                                           "Where-Object { $_.ReceivedBytes -gt 0 } |\n"
                                           "Select-Object ReceivedBytes, SentBytes |\n"
                                           "ConvertTo-Json\n";
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};
    // Real output is about 100 bytes an adapter; the cap bounds what a flooding child makes us hold.
    static constexpr std::size_t kDefaultOutputLimit = 256 * 1024;

    // A child still running after timeout, or writing more than outputLimit bytes to one stream,
    // is killed and the read yields nothing. A killed child that is not reaped in time is kept
    // until it is; while ProcessKeeper::kDefaultCapacity of them are kept, reads start no child
    // and yield nothing.
    explicit PowerShellCounterSource(std::chrono::milliseconds timeout = kDefaultTimeout,
                                     std::size_t outputLimit = kDefaultOutputLimit);

    QCoro::Task<std::optional<CounterSample>> read() override;

private:
    CaptureLimits limits_;
    ProcessKeeper keeper_;
};

} // namespace pellora
