#include "host/startup_failure.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <stdexcept>

namespace pellora::host {
namespace {

QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromLocal8Bit(exception.what());
    } catch (...) {
        return QStringLiteral("an error of unknown type");
    }
}

} // namespace

void printStartUpFailure(const std::exception_ptr& error)
{
    const QString line = QStringLiteral("pellora could not start: %1\n").arg(describe(error).simplified());
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

void endFailedStartUp(const std::exception_ptr& error)
{
    printStartUpFailure(error);
    QCoreApplication::exit(1);
}

} // namespace pellora::host
