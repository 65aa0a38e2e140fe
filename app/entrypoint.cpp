// The one symbol the App library exports: the engine looks it up to find the entry.
#include "app/impl/main.h"
#include "app/pellora_app_export.h"
#include "toolkit/engine.h"

extern "C" PELLORA_APP_EXPORT toolkit::Entrypoint toolkit_app_entrypoint()
{
    return &pellora::main;
}
