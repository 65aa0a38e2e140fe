#pragma once

#include "app/impl/sampling/counter_source.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <gtest/gtest.h>

#include <set>

namespace pellora::testing {

// Releases reads when the test says so, all pending reads with the same result.
class ReadGate final : public QObject
{
    Q_OBJECT

signals:
    void released();
};

// A counter source whose reads wait at a gate and then yield the sample the test set.
//
// A read in flight keeps the meter's state alive, and the state keeps its sources: a read a test
// leaves waiting would hold both forever. So every read still waiting when a test ends fails then.
class FakeCounterSource final : public CounterSource
{
public:
    FakeCounterSource() { alive().insert(this); }
    ~FakeCounterSource() override { alive().erase(this); }
    FakeCounterSource(const FakeCounterSource&) = delete;
    FakeCounterSource& operator=(const FakeCounterSource&) = delete;

    QCoro::Task<std::optional<CounterSample>> read() override
    {
        ++started_;
        ++waiting_;
        co_await qCoro(&gate_, &ReadGate::released);
        --waiting_;
        co_return sample_;
    }

    // Completing the reads may free the last owner of this source: nothing may touch it after.
    void release(std::optional<CounterSample> sample)
    {
        sample_ = sample;
        emit gate_.released();
    }

    int started() const { return started_; }
    // Reads started and not yet completed. A completed read has handed its sample on by the time a
    // test sees this count drop.
    int waiting() const { return waiting_; }

    static void failWaitingReads()
    {
        const std::set<FakeCounterSource*> fakes = alive();
        for (FakeCounterSource* fake : fakes) {
            if (alive().contains(fake) && fake->waiting_ > 0)
                fake->release(std::nullopt);
        }
    }

private:
    static std::set<FakeCounterSource*>& alive()
    {
        static std::set<FakeCounterSource*> fakes;
        return fakes;
    }

    ReadGate gate_;
    std::optional<CounterSample> sample_;
    int started_ = 0;
    int waiting_ = 0;
};

class WaitingReadsListener final : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override { FakeCounterSource::failWaitingReads(); }
};

inline const bool kWaitingReadsFailAtTestEnd = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WaitingReadsListener);
    return true;
}();

} // namespace pellora::testing
