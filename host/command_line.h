#pragma once

#include <QStringList>

#include <optional>

namespace pellora::host {

// What the command line asks of a start that goes on.
struct StartRequest
{
    // --history: the usage history window opens, in the pellora already running if there is one.
    bool usageHistory = false;
};

// Reads the program's arguments; needs no application object and no display. --help and --version
// print to standard output and give 0; --usage (with --json or --csv, and --interface NAME) makes a
// QCoreApplication of its own, prints the usage history (printUsageReport) and gives its status; an unknown
// option, an argument, an option of --usage without it or --history with it prints what is wrong and the
// usage line to standard error and gives 2. Returns the status to exit with at once, or nothing when the
// program should start, as start (when given) says.
std::optional<int> handleCommandLine(const QStringList& arguments, StartRequest* start = nullptr);

// The process's arguments as text, before an application object exists to convert them.
QStringList argumentsOf(int argc, char** argv);

} // namespace pellora::host
