#pragma once

#include "app/sampling/counter_source.h"

#include <QCoro/QCoroSignal>
#include <QObject>

namespace pellora::testing {

// Releases reads when the test says so, all pending reads with the same result.
class ReadGate final : public QObject
{
    Q_OBJECT

signals:
    void released();
};

// A counter source whose reads wait at a gate and then yield the sample the test set.
class FakeCounterSource final : public CounterSource
{
public:
    QCoro::Task<std::optional<CounterSample>> read() override
    {
        ++started_;
        co_await qCoro(&gate_, &ReadGate::released);
        co_return sample_;
    }

    void release(std::optional<CounterSample> sample)
    {
        sample_ = sample;
        emit gate_.released();
    }

    int started() const { return started_; }

private:
    ReadGate gate_;
    std::optional<CounterSample> sample_;
    int started_ = 0;
};

} // namespace pellora::testing
