// The history module's one exported symbol.
#include "app/history/sqlite_history_module.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const pellora::history::HistoryModule* pellora_history_module()
{
    return &pellora::history::sqliteHistoryModule();
}
