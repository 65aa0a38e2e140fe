/*
 * Runs the ticks on a QTimer, dropping the earlier callback on a restart so that only the new one
 * is called.
 */
#include "app/impl/sampling/qt_sample_timer.h"

namespace pellora {

void QtSampleTimer::start(std::chrono::milliseconds period, std::function<void()> onTick)
{
    timer_.disconnect();
    QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onTick));
    timer_.start(period);
}

} // namespace pellora
