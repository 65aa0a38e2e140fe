/*
 * Reads the counters by running PowerShell once for each read and parsing both of its output
 * streams. A missing program or a failed capture ends the read without a sample.
 */
#include "app/impl/sampling/sources/powershell/powershell_counter_source.h"

#include "app/parsers/powershell_output_parser.h"

#include <QStandardPaths>

namespace pellora {

// The reap timeout keeps its default of 5 seconds, so with a timeout of 10 seconds a read may take
// about 15.
PowerShellCounterSource::PowerShellCounterSource(std::chrono::milliseconds timeout, std::size_t outputLimit)
    : limits_{timeout, outputLimit}
{
}

QCoro::Task<std::optional<CounterSample>> PowerShellCounterSource::read()
{
    // Resolved against the PATH in force now, on every read.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("powershell"));
    if (program.isEmpty())
        co_return std::nullopt;
    const QStringList arguments{QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                                QString::fromUtf8(kScript)};
    // keeper_ is passed by reference, so this source has to outlive the read.
    const std::optional<CapturedOutput> output =
        co_await captureProcessOutput(program, arguments, limits_, keeper_);
    if (!output)
        co_return std::nullopt;
    co_return parsePowerShellOutput(output->standardOutput, output->standardError);
}

} // namespace pellora
