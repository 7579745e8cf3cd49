#pragma once

#include <cstdint>

namespace platform {

// The automatic stop of the cellular automata: a generation's pair (cells that
// changed, live cells) that equals the pair before it is a repeat; the run has
// settled when a repeat equals the repeat recorded before it. Both remembered
// pairs start at (1, 1).
class RepeatedPairStop {
public:
    struct Pair {
        int64_t Changes = 1;
        int64_t Population = 1;
        bool operator==(const Pair&) const = default;
    };

    void Reset() { *this = {}; }
    // Feeds one generation's pair; true when the run has settled.
    bool Record(int64_t changes, int64_t population)
    {
        const Pair pair{changes, population};
        bool settled = false;
        if (pair == last_) {
            settled = pair == repeat_;
            repeat_ = pair;
        }
        last_ = pair;
        return settled;
    }
    Pair Last() const { return last_; }
    Pair Repeat() const { return repeat_; }

private:
    Pair last_;
    Pair repeat_;
};

} // namespace platform
