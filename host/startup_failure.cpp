#include "host/startup_failure.h"

#include "toolkit/uncaught_errors.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace pellora::host {

void printStartUpFailure(const std::exception_ptr& error)
{
    const QString reason =
        QString::fromLocal8Bit(toolkit::describeError(error).value_or("an error of unknown type"));
    const QString line = QStringLiteral("pellora could not start: %1\n").arg(reason.simplified());
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

void endFailedStartUp(const std::exception_ptr& error)
{
    printStartUpFailure(error);
    QCoreApplication::exit(1);
}

} // namespace pellora::host
