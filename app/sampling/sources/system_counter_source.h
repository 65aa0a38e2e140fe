#pragma once

#include "app/sampling/counter_source.h"
#include "app/sampling/sources/system_counter_reader.h"

#include <memory>

namespace pellora {

// Counters straight from the operating system through a SystemCounterReader.
class SystemCounterSource final : public CounterSource
{
  public:
    // Uses the reader of the platform this build targets.
    SystemCounterSource();
    explicit SystemCounterSource(std::unique_ptr<SystemCounterReader> reader);

    QCoro::Task<std::optional<CounterSample>> read() override;

  private:
    std::unique_ptr<SystemCounterReader> reader_;
};

} // namespace pellora
