#pragma once

#include "app/core/history/local_calendar.h"
#include "app/core/history/sysfs_interfaces.h"
#include "app/core/history/usage_recorder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pellora::history {

// One interface of a read, as the meter counted it: its name and system index, and its raw counters.
struct CountedInterface
{
    std::string_view name;
    int index = 0;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// Feeds the meter's reads to a UsageRecorder. The first read catches up (and is where the history
// begins when it is new); after it each interface counted by two reads in a row, under the same
// name and index, adds its own counters' growth (a counter that fell was reset: its value is the
// traffic), timed by the monotonic clock between the reads. Interfaces are known as SysfsInterfaces
// tells, looked up when one first appears; link speeds are read again after each write, so once a
// minute. A source that gives one total is one interface named for the source, without a link.
class MeterRecording final
{
public:
    // Today's traffic already in the store, asked once after the first write.
    using StoredToday = std::function<UsageTotals(std::int64_t utcNow)>;

    MeterRecording(UsageStore& store, std::string bootId, UsageRecorder::Say say, SysfsInterfaces sysfs,
                   LocalCalendar calendar, StoredToday storedToday = {});

    // A read of the system's interfaces at utcNow (wall clock) and nowUs (monotonic clock). Returns
    // whether it wrote to the store (the first read's catch-up, then once a minute).
    bool record(std::span<const CountedInterface> counted, std::int64_t utcNow, std::int64_t nowUs);
    // A read of a source that gives one total.
    bool recordTotal(const std::string& sourceName, std::uint64_t received, std::uint64_t sent,
                     std::int64_t utcNow, std::int64_t nowUs);
    // Writes what is held, with the counters of the last read.
    bool flush(std::int64_t utcNow);
    // Writes what is held and forgets the counters saved, so that keeping the history again later
    // counts nothing from before then.
    bool stop(std::int64_t utcNow);

    // The traffic of utcNow's local day: what the store held of it at the first write and what was
    // added since.
    UsageTotals today(std::int64_t utcNow) const;

private:
    struct Known
    {
        std::string name;
        int index = 0;
        InterfaceIdentity identity;
        std::optional<double> linkMegabitsPerSecond;
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
    };

    bool take(std::span<const CountedInterface> counted, bool fromSystem, std::int64_t utcNow,
              std::int64_t nowUs);
    const Known* known(std::string_view name, int index) const;
    void countToday(std::uint64_t received, std::uint64_t sent, double seconds, std::int64_t utcNow);

    UsageRecorder recorder_;
    SysfsInterfaces sysfs_;
    LocalCalendar calendar_;
    StoredToday storedToday_;
    std::vector<Known> known_; // the interfaces of the last read
    std::vector<Known> next_;  // reused by every read
    std::vector<CounterReading> counters_;
    bool started_ = false;
    std::int64_t lastUs_ = 0;
    UsageTotals today_;
    std::int64_t todayFromUtc_ = 0;
    std::int64_t todayUntilUtc_ = 0; // exclusive
};

} // namespace pellora::history
