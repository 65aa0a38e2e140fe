/*
 * Defines the toolkit's two Qt logging categories under their filterable names.
 */
#include "toolkit/logging.h"

namespace toolkit {

Q_LOGGING_CATEGORY(lcStartup, "pellora.startup")
Q_LOGGING_CATEGORY(lcToolkit, "pellora.toolkit")

} // namespace toolkit
