#pragma once

#include "app/core/history/history_module.h"

namespace pellora::history {

// The SQLite store and reader, as the history module hands them out.
const HistoryModule& sqliteHistoryModule();

} // namespace pellora::history
