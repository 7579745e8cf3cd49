/*
 * Writes a flight's moving state as keyed text lines and reads it back. FormatFlightState emits
 * one line per key in a fixed order. ParseFlightState walks the same order with Reader, which
 * hands out one line at a time and checks its key, its word count and the range of each value.
 * Parsing fills local copies first and writes them into the flight only after the last line has
 * passed, so a failure at any line leaves the flight as it was.
 */
#include "flock3d/flight_state.h"

#include "platform/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace flock3d {

namespace {

// Seventeen digits: every double reads back bit for bit.
std::string Real(double value) { return platform::formatGeneral(value, 17); }

// Appends the key and each value, separated by single spaces, then a newline: Line(out, "feed",
// {"1", "2", "3"}) adds "feed 1 2 3\n".
void Line(std::string& out, const char* key, std::initializer_list<std::string> values)
{
    out += key;
    for (const auto& v : values)
        out += ' ' + v;
    out += '\n';
}

std::string Whole(int64_t value) { return platform::formatInteger(value); }

// Bound on the magnitude of every real that RealAt accepts: 1e9 itself passes and 1.5e9 is
// refused.
constexpr double Limit = 1e9;

// Walks the text line by line without copying it: memory stays that of the
// text and of the birds read, whatever the text holds.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    // The next line's words after its key; false (with error) when the key differs.
    bool Next(const char* key, std::size_t count, std::vector<std::string>& words, std::string& error)
    {
        // The text is used up, so the missing line would be number at_ + 1.
        if (pos_ >= text_.size()) {
            error = "line " + Whole(static_cast<int64_t>(at_ + 1)) + ": missing \"" + key + "\"";
            return false;
        }
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        std::string_view line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        ++at_;
        words.clear();
        std::string_view first;
        bool haveFirst = false;
        std::size_t i = 0;
        // Splits on blanks only, since the newline is already cut off. A '\r' counts as blank, so
        // lines ending in CRLF read the same. A line with nothing in it has no first word and so
        // fails the key test.
        while (i < line.size()) {
            while (i < line.size() && IsBlank(line[i]))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && !IsBlank(line[i]))
                ++i;
            if (i == start)
                break;
            const std::string_view word = line.substr(start, i - start);
            if (!haveFirst) {
                first = word;
                haveFirst = true;
            } else if (words.size() <= count) {
                words.emplace_back(word);
            } else {
                break; // already one too many: the line is refused below
            }
        }
        // at_ was already advanced, so it names the line just read.
        if (first != key || words.size() != count) {
            error = "line " + Whole(static_cast<int64_t>(at_)) + ": expected \"" + key + "\" with " +
                    Whole(static_cast<int64_t>(count)) + " values";
            return false;
        }
        return true;
    }
    bool RealAt(const std::vector<std::string>& words, std::size_t i, double& value, std::string& error)
    {
        const auto parsed = platform::parseReal(words[i]);
        // Refuses text that does not parse, infinities, NaN and anything outside -1e9..1e9.
        if (!parsed.ok() || !std::isfinite(parsed.value) || std::fabs(parsed.value) > Limit) {
            error = "line " + Whole(static_cast<int64_t>(at_)) + ": \"" + words[i] + "\" is not a number within 1e9";
            return false;
        }
        value = parsed.value;
        return true;
    }
    bool IntAt(const std::vector<std::string>& words, std::size_t i, int64_t lowest, int64_t highest, int32_t& value,
               std::string& error)
    {
        const auto parsed = platform::parseInteger(words[i]);
        // Both bounds are inclusive. Every range the parser passes fits int32_t, so the assignment
        // keeps the value.
        if (!parsed.ok() || parsed.value < lowest || parsed.value > highest) {
            error = "line " + Whole(static_cast<int64_t>(at_)) + ": \"" + words[i] + "\" is not a whole number from " +
                    Whole(lowest) + " to " + Whole(highest);
            return false;
        }
        value = parsed.value;
        return true;
    }

    // Whether the next line that holds anything starts with `key`.
    bool NextIs(const char* key) const
    {
        // Looks ahead without moving pos_, skipping blanks and empty lines. The key only counts as
        // a whole word, so "randomly 5" is not "random".
        std::size_t i = pos_;
        while (i < text_.size() && (IsBlank(text_[i]) || text_[i] == '\n'))
            ++i;
        const std::string_view rest = text_.substr(std::min(i, text_.size()));
        const std::string_view word(key);
        return rest.substr(0, word.size()) == word &&
               (rest.size() == word.size() || IsBlank(rest[word.size()]) || rest[word.size()] == '\n');
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

    std::string_view text_;
    // Offset of the next unread line. It steps one past the end when the last line has no newline,
    // which Next's >= test and NextIs's std::min both allow for.
    std::size_t pos_ = 0;
    // Lines consumed so far, so after Next it is the 1-based number of the line just read.
    std::size_t at_ = 0;
};

} // namespace

std::string FormatFlightState(const Flight& f, std::optional<uint32_t> randomSeed)
{
    std::string out = "flock3d-state 1\n";
    Line(out, "extent", {Whole(f.Extent.X), Whole(f.Extent.Y), Whole(f.Extent.Z)});
    Line(out, "feed", {Real(f.FeedVector.X), Real(f.FeedVector.Y), Real(f.FeedVector.Z)});
    for (const Point3& o : f.Obstacles)
        Line(out, "obstacle", {Real(o.X), Real(o.Y), Real(o.Z)});
    const Hunter& h = f.TheHunter;
    Line(out, "hunter",
         {Real(h.X), Real(h.Y), Real(h.Z), Real(h.Vx), Real(h.Vy), Real(h.Vz), Whole(f.HunterActive ? 1 : 0),
          Whole(f.AttackTarget.Flock), Whole(f.AttackTarget.Bird)});
    Line(out, "flocks", {Whole(static_cast<int64_t>(f.Flocks.size()))});
    for (const Flock& flock : f.Flocks) {
        Line(out, "flock", {Whole(static_cast<int64_t>(flock.Birds.size()))});
        for (const Bird& b : flock.Birds)
            Line(out, "bird",
                 {Real(b.X), Real(b.Y), Real(b.Z), Real(b.Vx), Real(b.Vy), Real(b.Vz), Real(b.NewVx), Real(b.NewVy),
                  Real(b.NewVz), Whole(b.AvoidReduction), Whole(b.VisualReduction), Whole(b.FeedTimer),
                  Whole(b.Alive ? 1 : 0), Whole(b.Feeding ? 1 : 0), Real(b.Stamina), Real(b.MatingEnergy)});
    }
    if (randomSeed)
        Line(out, "random", {Whole(*randomSeed)});
    return out;
}

bool ParseFlightState(const std::string& text, Flight& flight, std::string& error, std::optional<uint32_t>* randomSeed)
{
    Reader r(text);
    std::vector<std::string> w;
    if (!r.Next("flock3d-state", 1, w, error))
        return false;
    if (w[0] != "1") {
        error = "line 1: unknown state version " + w[0];
        return false;
    }
    // Each extent is a whole number from 1 to 1000000.
    Extents extent;
    if (!r.Next("extent", 3, w, error) || !r.IntAt(w, 0, 1, 1000000, extent.X, error) ||
        !r.IntAt(w, 1, 1, 1000000, extent.Y, error) || !r.IntAt(w, 2, 1, 1000000, extent.Z, error))
        return false;
    Point3 feed;
    if (!r.Next("feed", 3, w, error) || !r.RealAt(w, 0, feed.X, error) || !r.RealAt(w, 1, feed.Y, error) ||
        !r.RealAt(w, 2, feed.Z, error))
        return false;
    std::array<Point3, 8> obstacles;
    for (Point3& o : obstacles)
        if (!r.Next("obstacle", 3, w, error) || !r.RealAt(w, 0, o.X, error) || !r.RealAt(w, 1, o.Y, error) ||
            !r.RealAt(w, 2, o.Z, error))
            return false;
    // Starts from the flight's hunter so that any fields the line does not hold keep their current
    // values.
    Hunter hunter = flight.TheHunter;
    int32_t active = 0;
    BirdRef target;
    if (!r.Next("hunter", 9, w, error))
        return false;
    double* hv[6] = {&hunter.X, &hunter.Y, &hunter.Z, &hunter.Vx, &hunter.Vy, &hunter.Vz};
    for (std::size_t i = 0; i < 6; ++i)
        if (!r.RealAt(w, i, *hv[i], error))
            return false;
    // ACTIVE is 0 or 1; the target's flock and bird each accept -1 up to INT32_MAX.
    if (!r.IntAt(w, 6, 0, 1, active, error) || !r.IntAt(w, 7, -1, INT32_MAX, target.Flock, error) ||
        !r.IntAt(w, 8, -1, INT32_MAX, target.Bird, error))
        return false;
    int32_t flocks = 0;
    if (!r.Next("flocks", 1, w, error) || !r.IntAt(w, 0, 0, INT32_MAX, flocks, error))
        return false;
    // The flock count must match exactly: a state cannot add or remove flocks, only refill the
    // ones already present.
    if (flocks != static_cast<int32_t>(flight.Flocks.size())) {
        error = "the state has " + Whole(flocks) + " flocks, the flight " +
                Whole(static_cast<int64_t>(flight.Flocks.size()));
        return false;
    }
    std::vector<std::vector<Bird>> birds(static_cast<std::size_t>(flocks));
    // Birds are added as their lines are read, so a count the text does not
    // back with lines costs no memory.
    int32_t room = MaxFlightBirds;
    for (auto& list : birds) {
        int32_t count = 0;
        // Each flock's count is capped by the room the earlier flocks left: with 100 left, a first
        // flock of 70 lets the second hold at most 30.
        if (!r.Next("flock", 1, w, error) || !r.IntAt(w, 0, 0, room, count, error))
            return false;
        room -= count;
        for (int32_t n = 0; n < count; ++n) {
            if (!r.Next("bird", 16, w, error))
                return false;
            Bird& b = list.emplace_back();
            double* reals[9] = {&b.X, &b.Y, &b.Z, &b.Vx, &b.Vy, &b.Vz, &b.NewVx, &b.NewVy, &b.NewVz};
            for (std::size_t i = 0; i < 9; ++i)
                if (!r.RealAt(w, i, *reals[i], error))
                    return false;
            int32_t alive = 0, feeding = 0;
            // The three counters take 0..1000000 and the two flags 0 or 1. Stamina and
            // MatingEnergy follow the same real limits as the positions.
            if (!r.IntAt(w, 9, 0, 1000000, b.AvoidReduction, error) ||
                !r.IntAt(w, 10, 0, 1000000, b.VisualReduction, error) ||
                !r.IntAt(w, 11, 0, 1000000, b.FeedTimer, error) || !r.IntAt(w, 12, 0, 1, alive, error) ||
                !r.IntAt(w, 13, 0, 1, feeding, error) || !r.RealAt(w, 14, b.Stamina, error) ||
                !r.RealAt(w, 15, b.MatingEnergy, error))
                return false;
            b.Alive = alive != 0;
            b.Feeding = feeding != 0;
        }
    }
    std::optional<uint32_t> seed;
    // The seed is read only when the next line starts with the word random. Any lines after the
    // last expected one are never read.
    if (r.NextIs("random")) {
        int32_t value = 0;
        if (!r.Next("random", 1, w, error) || !r.IntAt(w, 0, 0, MaxStateSeed, value, error))
            return false;
        // The value lies within 0..MaxStateSeed, so the cast to uint32_t keeps it.
        seed = static_cast<uint32_t>(value);
    }
    // Commit point: every line has passed, so the flight changes only from here on.
    flight.Extent = extent;
    flight.FeedVector = feed;
    flight.Obstacles = obstacles;
    flight.TheHunter = hunter;
    flight.HunterActive = active != 0;
    flight.AttackTarget = target;
    for (std::size_t f = 0; f < birds.size(); ++f) {
        flight.Flocks[f].Birds = std::move(birds[f]);
        // BirdCount is set to the number of birds read, keeping the parameter and the list in
        // step.
        flight.Flocks[f].Params.BirdCount = static_cast<int32_t>(flight.Flocks[f].Birds.size());
    }
    flight.BirdsChanged();
    if (seed)
        flight.RestartRandom(*seed);
    // A caller who asks gets nullopt for a state without a random line, even if its variable held
    // a seed before.
    if (randomSeed)
        *randomSeed = seed;
    return true;
}

} // namespace flock3d
