// The one symbol the App library exports: the engine looks it up to find the entry.
#include "app/main.h"
#include "toolkit/engine.h"

extern "C" __attribute__((visibility("default"))) toolkit::Entrypoint toolkit_app_entrypoint()
{
    return &pellora::main;
}
