/*
 * Has historyModuleIn look for the history module in the toolkit's standard library directories.
 */
#include "app/impl/history/standard_history_module.h"

#include "toolkit/engine.h"

namespace pellora::history {

HistoryModuleSource standardHistoryModule()
{
    return historyModuleIn(toolkit::AppLibrary::standardLocations().libraryDirectories);
}

} // namespace pellora::history
