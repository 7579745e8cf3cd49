#pragma once

// The process-wide rule table of the 3-D automaton: a "retain" and a "create"
// flag for every neighbour count. The launcher creates it once (26 entries a
// row), the viewer widens it to 27 so that a count of 26 can be ticked, the
// rule dialog and the Life 1.05 reader fill it, and StepRules reads it.
//
// A neighbour count can exceed the row (loaded cells may hold byte values
// above 1, so their sums do): such a count simply has no flag set. Every
// accessor checks the range, so no caller can read or write past a row.

#include <vector>

namespace ca3d {

class RuleTable {
public:
    explicit RuleTable(int entriesPerRow) { SetEntriesPerRow(entriesPerRow); }

    int EntriesPerRow() const { return static_cast<int>(retain_.size()); }
    // Widens or narrows both rows; flags of counts that remain keep their state.
    void SetEntriesPerRow(int entries)
    {
        const auto n = static_cast<std::size_t>(entries < 0 ? 0 : entries);
        retain_.resize(n, false);
        create_.resize(n, false);
    }

    bool Retain(int count) const { return InRow(count) && retain_[static_cast<std::size_t>(count)]; }
    bool Create(int count) const { return InRow(count) && create_[static_cast<std::size_t>(count)]; }
    void SetRetain(int count, bool on)
    {
        if (InRow(count))
            retain_[static_cast<std::size_t>(count)] = on;
    }
    void SetCreate(int count, bool on)
    {
        if (InRow(count))
            create_[static_cast<std::size_t>(count)] = on;
    }
    // All flags of both rows false.
    void Clear()
    {
        retain_.assign(retain_.size(), false);
        create_.assign(create_.size(), false);
    }

    bool operator==(const RuleTable&) const = default;

private:
    bool InRow(int count) const { return count >= 0 && count < EntriesPerRow(); }

    std::vector<bool> retain_;
    std::vector<bool> create_;
};

} // namespace ca3d
