#pragma once

#include <QLoggingCategory>

namespace pellora {

// The App's diagnostics, one category an area. Qt writes their warnings to standard error, each
// line led by the category's name; QT_LOGGING_RULES can silence or widen them.
Q_DECLARE_LOGGING_CATEGORY(lcHistory)
Q_DECLARE_LOGGING_CATEGORY(lcSampling)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcWindow)

} // namespace pellora
