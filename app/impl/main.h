#pragma once

#include <QCoro/QCoroTask>

namespace pellora {

// The application's entry, run once on the event loop by the engine: sets up the overlay window
// and starts the meter.
QCoro::Task<> main();

} // namespace pellora
