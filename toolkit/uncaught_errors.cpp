/*
 * Turns exceptions from unawaited tasks into log warnings: runDetached wraps the task in a
 * coroutine that catches whatever it throws and passes it to reportUncaughtError, which gets its
 * text from describeError.
 */
#include "toolkit/uncaught_errors.h"

#include <stdexcept>

namespace toolkit {
namespace {

// Takes task by value so that the coroutine frame owns it across suspensions, even after
// runDetached has returned.
QCoro::Task<> awaitReportingErrors(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
}

} // namespace

std::optional<std::string> describeError(const std::exception_ptr& error)
{
    try {
        // error must not be null: rethrowing a null exception_ptr is undefined behaviour.
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return std::nullopt;
    }
}

void reportUncaughtError(std::exception_ptr error, const QLoggingCategory& category)
{
    if (const auto message = describeError(error))
        qCWarning(category, "Unhandled exception: %s", message->c_str());
    else
        qCWarning(category, "Unhandled exception of unknown type");
}

void runDetached(QCoro::Task<> task)
{
    // A QCoro task that is dropped while suspended carries on and frees itself when it finishes.
    [[maybe_unused]] auto detached = awaitReportingErrors(std::move(task));
}

} // namespace toolkit
