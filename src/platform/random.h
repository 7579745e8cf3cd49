#pragma once

// The program's one source of random numbers. Every engine, window, command,
// test and benchmark draws through a `Random`, which takes its numbers from
// one of three places:
//
//   FromClock()   a generator seeded from the clock (the windows, and a
//                 command given neither --seed nor --draws);
//   FromSeed(s)   the same generator seeded with s: the run replays exactly;
//   FromDraws(..) a list of reals u in [0, 1) (a draws file, or a list a test
//                 writes by hand): next(n) is floor(u * n), fraction() is u.
//
// Engines call reseedFromClock() where a run starts afresh ("a start"). A
// clock stream takes a new seed from the clock there; a seeded stream goes
// back to its seed, so every start replays the same numbers; a draws stream
// goes on with its next draw. Running out of draws throws DrawsExhausted.
// Every start of a generator remembers the seed it used (startSeed()), and
// seedNextStart(s) makes the next start use s once: a window shows the seed of
// its last run and takes one typed in, so a run seen once can be run again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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

class DrawsSource;

class Random {
public:
    static constexpr uint64_t DefaultSeed = 0x5eed5eed5eedULL;

    // A seeded stream (DefaultSeed when none is given).
    explicit Random(uint64_t seed = DefaultSeed);
    static Random FromSeed(uint64_t seed) { return Random(seed); }
    static Random FromClock();
    // Draws held in memory.
    static Random FromDraws(std::vector<double> draws);
    // A draws file, read as the run takes its draws: memory stays small
    // whatever the file's length. The file must be a regular file whose every
    // line holds one decimal or scientific real with 0 <= u < 1 (blanks and a
    // carriage return around it are ignored); it is checked whole before the
    // first draw. Nothing and `error` (naming the file and the line) otherwise.
    static std::optional<Random> FromDrawsFile(const std::string& path, std::string& error);

    Random(Random&&) noexcept;
    Random& operator=(Random&&) noexcept;
    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;
    ~Random();

    // 0 .. n-1; 0 when n <= 0 (and no draw is taken).
    int32_t next(int32_t n)
    {
        if (n <= 0)
            return 0;
        ++used_;
        if (!draws_) {
            // Multiply-shift maps 32 random bits onto 0..n-1 without a division.
            const uint64_t r = nextU64() >> 32;
            return static_cast<int32_t>((r * static_cast<uint64_t>(n)) >> 32);
        }
        return drawBelow(n);
    }
    // [0, 1).
    double fraction()
    {
        ++used_;
        if (!draws_)
            return static_cast<double>(nextU64() >> 11) * 0x1.0p-53;
        return takeDraw();
    }
    // A start: see the top of this file.
    void reseedFromClock();
    // Sets the generator's seed; it is also where a later start goes back to.
    // A draws stream ignores it.
    void seed(uint64_t s);

    // The next start (only the next) goes to seed `s`, whatever the stream
    // (a draws stream ignores it). Later starts follow the stream's own rule.
    void seedNextStart(uint64_t s) { nextStart_ = s; }
    bool nextStartSeeded() const { return nextStart_.has_value(); }
    // The seed the last start of a generator used (FromSeed(startSeed())
    // replays what followed it); before any start, the construction seed.
    uint64_t startSeed() const { return startSeed_; }

    // Where a generator stands: the seed its last start used and the four
    // words of its state. A run saved half way keeps it, so that the run
    // continued from the file draws the very numbers it would have drawn.
    struct GeneratorState {
        uint64_t StartSeed = 0;
        std::array<uint64_t, 4> Words{};
    };
    // Nothing for a draws stream (its numbers come from the file).
    std::optional<GeneratorState> generatorState() const;
    // Puts the generator where `state` says; later starts follow the stream's
    // own rule again. False (nothing changed) for a draws stream or for a
    // state of four zero words, which a generator never reaches.
    bool restoreGeneratorState(const GeneratorState& state);

    // Numbers drawn so far, and starts made.
    std::size_t used() const { return used_; }
    int starts() const { return starts_; }
    bool fromDraws() const { return draws_ != nullptr; }
    // Draws left in a draws stream; SIZE_MAX for a generator.
    std::size_t remaining() const;

private:
    enum class Source { Seed, Clock, Draws };
    // xoshiro256**.
    uint64_t nextU64()
    {
        const uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    void setState(uint64_t s);
    int32_t drawBelow(int32_t n);
    double takeDraw();

    Source source_ = Source::Seed;
    uint64_t state_[4]{};
    uint64_t seed_ = DefaultSeed;
    uint64_t startSeed_ = DefaultSeed;
    std::optional<uint64_t> nextStart_;
    std::unique_ptr<DrawsSource> draws_;
    std::size_t used_ = 0;
    int starts_ = 0;
};

// Checks draws text held in memory line by line (the rules of FromDrawsFile)
// and returns the reals, or nothing and `error` naming the line.
std::optional<std::vector<double>> ParseDraws(const std::string& text, std::string& error);

} // namespace platform
