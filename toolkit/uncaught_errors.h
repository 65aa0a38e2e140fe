#pragma once

#include "toolkit/logging.h"
#include "toolkit/toolkit_export.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <string>

namespace toolkit {

// What a std::exception says; nullopt for an error of any other type.
TOOLKIT_EXPORT std::optional<std::string> describeError(const std::exception_ptr& error);

// The platform's handling of an error nobody caught: one warning in category.
TOOLKIT_EXPORT void reportUncaughtError(std::exception_ptr error,
                                        const QLoggingCategory& category = lcToolkit());

// Runs task to completion without anyone awaiting it; an error it throws is reported as uncaught.
TOOLKIT_EXPORT void runDetached(QCoro::Task<> task);

} // namespace toolkit
