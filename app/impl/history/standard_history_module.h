#pragma once

#include "app/core/history/history_module.h"

namespace pellora::history {

// The history module beside the App library, where the engine found it.
HistoryModuleSource standardHistoryModule();

} // namespace pellora::history
