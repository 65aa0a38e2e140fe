#pragma once

#include "toolkit/toolkit_export.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace toolkit {

// The platform's handling of an error nobody caught: it is written to standard error.
TOOLKIT_EXPORT void reportUncaughtError(std::exception_ptr error);

// Runs task to completion without anyone awaiting it; an error it throws is reported as uncaught.
TOOLKIT_EXPORT void runDetached(QCoro::Task<> task);

} // namespace toolkit
