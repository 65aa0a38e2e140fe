#include "host/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace pellora::host {
namespace {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

std::optional<int> handleCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the network throughput in a small overlay."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on the command line and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    parser.addOption(help);
    parser.addOption(version);

    // Without an application object Qt writes a placeholder where the program's name goes.
    const QString name =
        arguments.isEmpty() ? QStringLiteral("pellora") : QFileInfo(arguments.first()).fileName();
    const QString helpText = parser.helpText().replace(QStringLiteral("<executable_name>"), name);
    const QString usageLine = helpText.section(u'\n', 0, 0) + u'\n';
    if (!parser.parse(arguments)) {
        print(stderr, parser.errorText() + u'\n' + usageLine);
        return 2;
    }
    if (!parser.positionalArguments().isEmpty()) {
        const QString argument = parser.positionalArguments().first();
        print(stderr, QStringLiteral("Unexpected argument '%1'.\n").arg(argument) + usageLine);
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, helpText);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("pellora " PELLORA_VERSION "\n"));
        return 0;
    }
    return std::nullopt;
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace pellora::host
