// An App library whose entry ends the start-up at once with an error that names the Qt platform it
// runs on, for checking from outside which platform pellora chose, with no window ever shown.
#include "app/pellora_app_export.h"
#include "toolkit/engine.h"

#include <QGuiApplication>

#include <stdexcept>

namespace {

QCoro::Task<> reportingMain()
{
    throw std::runtime_error("running on " + QGuiApplication::platformName().toStdString());
    co_return;
}

} // namespace

extern "C" PELLORA_APP_EXPORT toolkit::Entrypoint toolkit_app_entrypoint()
{
    return &reportingMain;
}
