#pragma once

#include "app/core/sampling/counter_delta.h"
#include "app/core/sampling/interface_reading.h"
#include "app/core/sampling/name_lookup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pellora {

// What the last read saw of each interface it listed, and from it what each interface of a read
// moved since: the one place where per-interface counters are compared. A read lines its names up
// with the last read's (lineUp), may look at what that read saw of each (seenAt), then fills in its
// readings' deltas (advance), which makes it the last read. When the names are the last read's, in
// the same order (the usual read), nothing is looked up.
class InterfaceDeltas final
{
public:
    // What a read saw of one interface.
    struct Seen
    {
        int index = 0;
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
    };

    // lastPosition of a name the last read did not list.
    static constexpr std::size_t kNotListed = SIZE_MAX;

    // Lines the names of items (anything with a `name`) up with the last read's; false, and
    // nothing changed, when a name is listed twice.
    template <typename Item> bool lineUp(std::span<const Item> items)
    {
        relisted_ = !std::equal(items.begin(), items.end(), names_.begin(), names_.end(),
                                [](const Item& item, const std::string& name) { return item.name == name; });
        if (!relisted_)
            return true;
        nextPositions_.clear();
        lastPositions_.clear();
        for (const Item& item : items) {
            if (!nextPositions_.try_emplace(std::string(item.name), lastPositions_.size()).second)
                return false;
            const auto known = positions_.find(item.name);
            lastPositions_.push_back(known != positions_.end() ? known->second : kNotListed);
        }
        return true;
    }

    // Where the last read listed the ith name of the last lineUp, or kNotListed.
    std::size_t lastPosition(std::size_t i) const { return relisted_ ? lastPositions_[i] : i; }
    const Seen& seenAt(std::size_t position) const { return seen_[position]; }
    // The last lineUp listed other names than the last read, or the same in another order.
    bool relisted() const { return relisted_; }

    // Fills in the deltas of the readings of the last lineUp, in its order; they become the last
    // read. An interface continues where the last read listed it under the same name and index.
    void advance(std::span<InterfaceReading> readings)
    {
        next_.resize(readings.size());
        for (std::size_t i = 0; i < readings.size(); ++i) {
            InterfaceReading& reading = readings[i];
            const std::size_t position = lastPosition(i);
            reading.continued = position != kNotListed && seen_[position].index == reading.index;
            reading.receivedDelta =
                reading.continued ? growth(reading.received, seen_[position].received) : 0;
            reading.sentDelta = reading.continued ? growth(reading.sent, seen_[position].sent) : 0;
            next_[i] = {reading.index, reading.received, reading.sent};
        }
        seen_.swap(next_);
        if (!relisted_)
            return;
        names_.clear();
        for (const InterfaceReading& reading : readings)
            names_.emplace_back(reading.name);
        positions_.swap(nextPositions_);
        relisted_ = false;
    }

    // lineUp and advance at once, for a reader with nothing to look up; false, and nothing
    // changed, when a name is listed twice.
    bool update(std::span<InterfaceReading> readings)
    {
        if (!lineUp(std::span<const InterfaceReading>(readings)))
            return false;
        advance(readings);
        return true;
    }

private:
    // The last read's names, what it saw of each, and where each name is.
    std::vector<std::string> names_;
    std::vector<Seen> seen_;
    NameMap<std::size_t> positions_;
    bool relisted_ = false;
    // Reused by every read: the positions of a relisted read's names, and the next seen_.
    NameMap<std::size_t> nextPositions_;
    std::vector<std::size_t> lastPositions_;
    std::vector<Seen> next_;
};

} // namespace pellora
