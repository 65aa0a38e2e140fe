#pragma once

#include "toolkit/toolkit_export.h"

#include <QLoggingCategory>

namespace toolkit {

// The toolkit's diagnostics, shared by the program and the App. Qt writes their warnings to
// standard error, each line led by the category's name. Declared by hand: Qt 6.4 has no macro that
// exports a category from a shared library.

// The App's start-up, as the engine runs its entry.
TOOLKIT_EXPORT const QLoggingCategory& lcStartup();
// Everything else the toolkit sees go wrong: errors nobody caught, handlers that threw.
TOOLKIT_EXPORT const QLoggingCategory& lcToolkit();

} // namespace toolkit
