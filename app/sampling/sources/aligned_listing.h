#pragma once

#include "app/sampling/sources/name_lookup.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace pellora {

// What is kept about each name of a listing from one read to the next. Each read lines the states
// up with its own names, in its order: a name the kept listing holds brings its state along, a new
// one starts from State{}. A read that keeps its lining up forgets the names it no longer lists.
template <typename State> class AlignedListing final
{
public:
    // Lines states() up with the names of items (anything with a `name`); false, and nothing
    // changed, when a name is listed twice. When the names are those kept, in the same order (the
    // usual read), states() are the kept states themselves and nothing is looked up.
    template <typename Item> bool lineUp(std::span<const Item> items)
    {
        same_ = std::equal(items.begin(), items.end(), names_.begin(), names_.end(),
                           [](const Item& item, const std::string& name) { return item.name == name; });
        if (same_)
            return true;
        relistedNames_.clear();
        relisted_.clear();
        relistedPositions_.clear();
        for (const Item& item : items) {
            if (!relistedPositions_.try_emplace(std::string(item.name), relisted_.size()).second)
                return false; // listed twice
            const auto known = positions_.find(item.name);
            relistedNames_.emplace_back(item.name);
            relisted_.push_back(known != positions_.end() ? states_[known->second] : State{});
        }
        return true;
    }

    // One state for each item of the last lineUp, in its order. They may be the kept states: change
    // them only for a read that will keep its lining up.
    std::span<State> states() { return same_ ? states_ : relisted_; }

    // The last lineUp becomes the listing the next read is lined up with.
    void keep()
    {
        if (same_)
            return;
        names_.swap(relistedNames_);
        states_.swap(relisted_);
        positions_.swap(relistedPositions_);
        same_ = true;
    }

    // The last lineUp listed other names than the kept ones, or the same in another order.
    bool relisted() const { return !same_; }

    // The kept names, in their order, and a state for each.
    const std::vector<std::string>& names() const { return names_; }
    std::span<const State> keptStates() const { return states_; }

private:
    std::vector<std::string> names_;
    std::vector<State> states_;
    NameMap<std::size_t> positions_; // where each kept name is
    bool same_ = true;               // the last lineUp listed the kept names
    // Reused by each lining up that changes the names.
    std::vector<std::string> relistedNames_;
    std::vector<State> relisted_;
    NameMap<std::size_t> relistedPositions_;
};

} // namespace pellora
