#pragma once

#include "app/impl/sampling/sample_timer.h"

#include <QTimer>

namespace pellora {

// A sampling timer on the event loop's own timers.
class QtSampleTimer final : public SampleTimer
{
public:
    void start(std::chrono::milliseconds period, std::function<void()> onTick) override;
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace pellora
