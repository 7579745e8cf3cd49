#pragma once

// Builds draws streams for hand-worked replays: each helper appends the u that
// makes the engine draw the wanted value.

#include "platform/random.h"

#include <vector>

namespace creatures_test {

class Draws {
public:
    // A draw that next(n) turns into `value`.
    Draws& pick(int value, int n)
    {
        draws_.push_back((value + 0.5) / n);
        return *this;
    }
    // An offset or velocity in -1..1 (next(3) - 1).
    Draws& unit(int value) { return pick(value + 1, 3); }
    Draws& units(int a, int b) { return unit(a).unit(b); }
    // A fraction() draw.
    Draws& real(double u)
    {
        draws_.push_back(u);
        return *this;
    }
    Draws& reals(std::size_t count, double u)
    {
        draws_.insert(draws_.end(), count, u);
        return *this;
    }
    platform::Random stream() const { return platform::Random::FromDraws(draws_); }

private:
    std::vector<double> draws_;
};

} // namespace creatures_test
