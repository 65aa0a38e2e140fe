#pragma once

#include "app/impl/sampling/sample_timer.h"

#include "tests/support/fake_clock.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace pellora::testing {

class FakeSampleTimer;

// Sampling timers that tick on a FakeClock: advance moves the clock and fires every tick that falls
// due on the way, each at its own moment.
class FakeTimers final : public std::enable_shared_from_this<FakeTimers>
{
public:
    explicit FakeTimers(std::shared_ptr<FakeClock> clock) : clock_(std::move(clock)) {}

    std::function<std::unique_ptr<SampleTimer>()> factory();
    void advance(std::int64_t ms);
    // Fires every running timer's tick now, whatever the clock says.
    void tickNow();
    // How many timers were started, and the period the last one was given.
    int started() const { return started_; }
    std::chrono::milliseconds lastPeriod() const { return lastPeriod_; }
    // How many timers are running: started, and neither stopped nor destroyed since.
    int running() const;

private:
    friend class FakeSampleTimer;

    FakeSampleTimer* nextDue(std::int64_t untilUs) const;

    std::shared_ptr<FakeClock> clock_;
    std::vector<FakeSampleTimer*> timers_;
    int started_ = 0;
    std::chrono::milliseconds lastPeriod_{0};
};

class FakeSampleTimer final : public SampleTimer
{
public:
    explicit FakeSampleTimer(std::shared_ptr<FakeTimers> timers) : timers_(std::move(timers))
    {
        timers_->timers_.push_back(this);
    }
    ~FakeSampleTimer() override { std::erase(timers_->timers_, this); }
    FakeSampleTimer(const FakeSampleTimer&) = delete;
    FakeSampleTimer& operator=(const FakeSampleTimer&) = delete;

    void start(std::chrono::milliseconds period, std::function<void()> onTick) override
    {
        periodUs_ = std::chrono::microseconds(period).count();
        dueUs_ = timers_->clock_->nowUs() + periodUs_;
        onTick_ = std::move(onTick);
        ++timers_->started_;
        timers_->lastPeriod_ = period;
    }
    void stop() override { onTick_ = nullptr; }
    bool isActive() const override { return static_cast<bool>(onTick_); }

private:
    friend class FakeTimers;

    void fire()
    {
        dueUs_ += periodUs_;
        // A tick may stop this timer: the callback runs from a copy.
        const auto onTick = onTick_;
        onTick();
    }

    std::shared_ptr<FakeTimers> timers_;
    std::int64_t periodUs_ = 0;
    std::int64_t dueUs_ = 0;
    std::function<void()> onTick_;
};

inline std::function<std::unique_ptr<SampleTimer>()> FakeTimers::factory()
{
    return [timers = shared_from_this()] { return std::make_unique<FakeSampleTimer>(timers); };
}

inline int FakeTimers::running() const
{
    return static_cast<int>(
        std::ranges::count_if(timers_, [](const FakeSampleTimer* timer) { return timer->isActive(); }));
}

inline FakeSampleTimer* FakeTimers::nextDue(std::int64_t untilUs) const
{
    FakeSampleTimer* next = nullptr;
    for (FakeSampleTimer* timer : timers_) {
        if (timer->isActive() && timer->dueUs_ <= untilUs && (!next || timer->dueUs_ < next->dueUs_))
            next = timer;
    }
    return next;
}

inline void FakeTimers::advance(std::int64_t ms)
{
    const std::int64_t untilUs = clock_->nowUs() + ms * 1000;
    while (FakeSampleTimer* timer = nextDue(untilUs)) {
        clock_->advanceUs(timer->dueUs_ - clock_->nowUs());
        timer->fire();
    }
    clock_->advanceUs(untilUs - clock_->nowUs());
}

inline void FakeTimers::tickNow()
{
    const std::vector<FakeSampleTimer*> running = timers_;
    for (FakeSampleTimer* timer : running) {
        if (std::ranges::find(timers_, timer) != timers_.end() && timer->isActive())
            timer->fire();
    }
}

} // namespace pellora::testing
