#pragma once

// A random stream read from a text file, so that a run can be replayed draw by
// draw: one real u in [0, 1) a line. next(n) takes the next u and returns
// floor(u * n); fraction() returns the next u itself. Running out of draws is
// an error: the stream throws DrawsExhausted, which the command that owns the
// run turns into its error line.

#include "platform/random.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class DrawsExhausted : public std::runtime_error {
public:
    explicit DrawsExhausted(std::size_t used)
        : std::runtime_error("the draws file ran out after " + std::to_string(used) + " draws"),
          used(used)
    {}
    std::size_t used;
};

class DrawsRandom final : public Random {
public:
    explicit DrawsRandom(std::vector<double> draws) : draws_(std::move(draws)) {}

    // Reads a draws file. Blank lines are not allowed; each line holds one
    // decimal or scientific real with 0 <= u < 1 (surrounding blanks and a
    // carriage return are ignored). On failure returns nothing and sets `error`
    // to a text that names the line.
    static std::optional<DrawsRandom> Load(const std::string& path, std::string& error);
    // The same from text already in memory.
    static std::optional<DrawsRandom> Parse(const std::string& text, std::string& error);

    // 0 .. n-1 as floor(u * n); n <= 0 gives 0 and takes no draw.
    int32_t next(int32_t n) override;
    double fraction() override;
    // A replayed stream is fixed: seeding changes nothing.
    void reseedFromClock() override {}
    void seed(uint64_t) override {}

    std::size_t used() const { return next_; }
    std::size_t remaining() const { return draws_.size() - next_; }

private:
    double take();

    std::vector<double> draws_;
    std::size_t next_ = 0;
};

} // namespace platform
