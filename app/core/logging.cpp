/*
 * Defines the logging categories with the names that logging rules match against.
 */
#include "app/core/logging.h"

namespace pellora {

Q_LOGGING_CATEGORY(lcHistory, "pellora.history")
Q_LOGGING_CATEGORY(lcSampling, "pellora.sampling")
Q_LOGGING_CATEGORY(lcSettings, "pellora.settings")
Q_LOGGING_CATEGORY(lcWindow, "pellora.window")

} // namespace pellora
