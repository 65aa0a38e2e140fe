/*
 * Turns the argument list into one of three outcomes: a message with an exit status, a usage
 * report with its status, or no status at all, which lets the program start. The checks run in a
 * fixed order and each returns at once, so the first that applies decides: parse errors, stray
 * arguments, help, version, options that need --usage, then options that exclude each other. Only
 * a --usage request that passes them all creates an application object and reaches
 * printUsageReport.
 */
#include "host/command_line.h"

#include "app/core/settings/setting_values.h"
#include "host/usage_report.h"
#include "toolkit/engine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <cstdio>

namespace pellora::host {
namespace {

// Converts to the locale's 8-bit encoding, the counterpart of the decoding in argumentsOf. The
// temporary byte array lives until fputs returns.
void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

std::optional<int> handleCommandLine(const QStringList& arguments, StartRequest* start)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the network throughput in a small overlay."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on the command line and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    const QCommandLineOption usage(QStringLiteral("usage"),
                                   QStringLiteral("Prints the usage history kept so far and exits."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("With --usage: prints it as JSON."));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("With --usage: prints its quarter-hours as CSV."));
    // The value name at the end makes this option take a value; the options without one are plain
    // switches.
    const QCommandLineOption interface(QStringLiteral("interface"),
                                       QStringLiteral("With --usage: only this interface (repeatable)."),
                                       QStringLiteral("name"));
    const QCommandLineOption history(
        QStringLiteral("history"),
        QStringLiteral("Opens the usage history window, in the pellora already running if there is one."));
    const QCommandLineOption alert(
        QStringLiteral("alert"),
        QStringLiteral(
            "With --usage: prints one line on this billing cycle against the data limit and exits 1 "
            "when it is used up, 2 when the pace says it will be, else 0."));
    parser.addOptions({help, version, history, usage, json, csv, interface, alert});

    // Without an application object Qt writes a placeholder where the program's name goes.
    const QString name =
        arguments.isEmpty() ? QStringLiteral("pellora") : QFileInfo(arguments.first()).fileName();
    const QString helpText = parser.helpText().replace(QStringLiteral("<executable_name>"), name);
    // The first line of the help text, such as "Usage: pellora [options]", is added to each error
    // message.
    const QString usageLine = helpText.section(u'\n', 0, 0) + u'\n';
    // parse() only reports a failure and works without an application object, whereas process()
    // would print and exit by itself.
    if (!parser.parse(arguments)) {
        print(stderr, parser.errorText() + u'\n' + usageLine);
        return 2;
    }
    // Comes before the help check, so --help with a stray argument is still an error and gives 2.
    if (!parser.positionalArguments().isEmpty()) {
        const QString argument = parser.positionalArguments().first();
        print(stderr, QStringLiteral("Unexpected argument '%1'.\n").arg(argument) + usageLine);
        return 2;
    }
    // Comes before the checks on combinations, so --help --json prints the help and gives 0.
    if (parser.isSet(help)) {
        print(stdout, helpText);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("pellora " PELLORA_VERSION "\n"));
        return 0;
    }
    if (!parser.isSet(usage)) {
        // Names the first offender in this list's order, not the command line's: --alert --csv
        // complains about --csv.
        for (const QCommandLineOption* option : {&json, &csv, &interface, &alert}) {
            if (parser.isSet(*option)) {
                print(stderr,
                      QStringLiteral("--%1 needs --usage.\n").arg(option->names().first()) + usageLine);
                return 2;
            }
        }
        // start may be null, and it is written only here, just before the one return without a
        // status.
        if (start)
            start->usageHistory = parser.isSet(history);
        return std::nullopt;
    }
    if (parser.isSet(history)) {
        print(stderr, QStringLiteral("--history and --usage cannot be given together.\n") + usageLine);
        return 2;
    }
    if (parser.isSet(json) && parser.isSet(csv)) {
        print(stderr, QStringLiteral("--json and --csv cannot be given together.\n") + usageLine);
        return 2;
    }
    // json and csv together were refused above, so exactly one of them is set here and the message
    // names the right one.
    if (parser.isSet(alert) && (parser.isSet(json) || parser.isSet(csv))) {
        print(stderr, QStringLiteral("--alert cannot be given with --%1.\n")
                              .arg(parser.isSet(json) ? QStringLiteral("json") : QStringLiteral("csv")) +
                          usageLine);
        return 2;
    }
    UsageRequest request;
    request.format = parser.isSet(json)  ? UsageRequest::Format::json
                     : parser.isSet(csv) ? UsageRequest::Format::csv
                                         : UsageRequest::Format::text;
    // Holds one entry for each --interface given, and is empty without the option.
    request.interfaces = parser.values(interface);
    request.billing = readBillingSettings(standardSettingsPath());
    request.alert = parser.isSet(alert);
    // The history module is looked for beside the program, whose folder the application object knows.
    QByteArray program = arguments.value(0, QStringLiteral("pellora")).toLocal8Bit();
    // Qt gets the program name alone, as the options are already parsed. QCoreApplication keeps
    // referring to argc and argv, so program, argc and argv are declared before it and outlive it.
    int argc = 1;
    char* argv[] = {program.data(), nullptr};
    const QCoreApplication application(argc, argv);
    return printUsageReport(
        request, history::standardUsageDatabasePath(),
        history::historyModuleIn(toolkit::AppLibrary::standardLocations().libraryDirectories),
        QTimeZone::systemTimeZone(), QDateTime::currentSecsSinceEpoch(), stdout, stderr);
}

// Keeps argv[0] as the first element, which the parser skips as the program name and
// handleCommandLine shows in the usage line.
QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace pellora::host
