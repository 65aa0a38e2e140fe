#pragma once

#include <exception>

namespace pellora::host {

// Writes what error says as one line on standard error, for a start-up that cannot go on.
void printStartUpFailure(const std::exception_ptr& error);

// Ends a start-up that failed before the window was visible: the line above, then the event loop
// ends with status 1.
void endFailedStartUp(const std::exception_ptr& error);

} // namespace pellora::host
