/*
 * Saves and restores a running 2.5-D flight as line-based text. CaptureDxState copies the engine
 * and the random generator into a DxState, and FormatDxState writes that state in a fixed line
 * order. ParseDxState reads the same order back through Reader, and refuses any line that is
 * missing, out of order or out of range, and any text after "end". RestoreDxState copies a parsed
 * state into the engine. SaveDxState parses its own output before writing, so that only states
 * that read back are kept, and LoadDxState caps the file size before parsing.
 */
#include "flock25d/dx_state.h"

#include "flock3d/bird_fields.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace flock25d {

namespace {

// Read compares the first line with this text exactly and refuses anything else.
constexpr const char* Header = "flock25d-state 1";
// Indexed by the Scenario value, so the order has to follow the enumeration; ScenarioName and
// ScenarioNamed both rely on it.
constexpr const char* ScenarioNames[] = {"birdseye", "mazepole", "centersinn", "flyrenzy", "feedrenzy", "predatorenzy"};
// Positions, velocities and every other real of the flight.
constexpr double MaxMagnitude = 1.0e9;
// Screen points: the projection keeps them within a million pixels of the
// canvas, so anything far beyond that did not come from a flight.
constexpr int64_t MaxScreen = 10000000;
// Bound on the counters and timers read back: the wing beat, the perch and feed timers and the
// crash count.
constexpr int64_t MaxWhole = 1000000000;
// Upper bound for any colour read back, 24 bits.
constexpr int64_t MaxColour = 0xFFFFFF;

// ------------------------------------------------------------------ writing

std::string Escaped(const std::string& text)
{
    // Only backslash, LF and CR are escaped, which keeps a text value on one line;
    // Reader::Unescape accepts exactly these three, so a name holding a line feed is written as a
    // backslash and n and comes back as a line feed.
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

void Real(std::string& out, double v)
{
    out += ' ';
    // 17 significant digits are enough for a double to read back unchanged, which the read-back
    // check in SaveDxState depends on.
    out += platform::formatGeneral(v, 17);
}

void Whole(std::string& out, int64_t v)
{
    out += ' ';
    out += std::to_string(v);
}

void Point(std::string& out, const ScreenPoint& p)
{
    Whole(out, p.x);
    Whole(out, p.y);
}

void BirdLine(std::string& out, const DxBird& b)
{
    // The field order has to match Reader::Bird: six reals, nine whole values and flags (flags
    // written as 0 or 1), then eight screen points as x y pairs, 31 values in all.
    out += "bird";
    for (double v : {b.X, b.Y, b.Z, b.Vx, b.Vy, b.Vz})
        Real(out, v);
    Whole(out, b.Flap);
    Whole(out, b.FlapUp);
    Whole(out, b.Perched);
    Whole(out, b.PerchTimer);
    Whole(out, b.Feeding);
    Whole(out, b.FeedTimer);
    Whole(out, b.Prey);
    Whole(out, b.OnScreen);
    Whole(out, b.Projected);
    for (const ScreenPoint* p :
         {&b.Head, &b.Tail, &b.Wing1, &b.Wing2, &b.GroundHead, &b.GroundTail, &b.GroundWing1, &b.GroundWing2})
        Point(out, *p);
    out += '\n';
}

// The rows of the field table the 2.5-D parameters have: the bird file's
// fields, then Scale.
template <class F>
void ForEachParam(F f)
{
    // A row counts when its Bird25d place names a member of DxBirdParams; WriteParams and
    // ReadParams both walk this same filter, so the writer and the reader agree on the lines and
    // their order.
    for (const flock3d::BirdField& field : flock3d::BirdTable) {
        const auto& place = field.Bird25d;
        if (place.Text || place.Whole || place.Real || place.Colour)
            f(field);
    }
}

void WriteParams(std::string& out, const DxBirdParams& p, const char* key)
{
    ForEachParam([&](const flock3d::BirdField& field) {
        // Each field gets its own line of the form "key name value".
        out += std::string(key) + ' ' + field.Name;
        const auto& place = field.Bird25d;
        // The checks run in the order text, colour, whole, real, so only the first member that is
        // set is written.
        if (place.Text)
            out += ' ' + Escaped(p.*place.Text);
        else if (place.Colour)
            Whole(out, p.*place.Colour);
        else if (place.Whole)
            Whole(out, p.*place.Whole);
        else
            Real(out, p.*place.Real);
        out += '\n';
    });
}

// ------------------------------------------------------------------ reading

class Reader {
public:
    // Keeps a reference to `text`, and every line is a view into it, so the string has to outlive
    // the Reader.
    explicit Reader(const std::string& text) : text_(text) {}

    // The message of the last failure, set by Line at the end of the text and by Fail.
    std::string error;

    // The next line, without its line end; false (with the error) at the end.
    bool Line(std::string_view& line)
    {
        if (at_ >= text_.size()) {
            error = "the state ends early, after line " + std::to_string(number_);
            return false;
        }
        std::size_t end = text_.find('\n', at_);
        if (end == std::string::npos)
            end = text_.size();
        line = std::string_view(text_).substr(at_, end - at_);
        // CR LF and LF line ends read the same.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Steps past the LF; after a last line without one, at_ becomes size()+1, which AtEnd
        // still counts as the end.
        at_ = end + 1;
        ++number_;
        return true;
    }

    // A line "key v1 .. vn" with exactly `count` values after the key.
    bool Fields(std::string_view key, std::size_t count, std::vector<std::string_view>& values,
                std::string_view shape = {})
    {
        std::string_view line;
        if (!Line(line))
            return false;
        values.clear();
        // Tokens are split on spaces and tabs; the first token is the key and the rest are values,
        // e.g. "canvas 640 480" gives the key canvas and two values.
        std::size_t i = 0;
        bool first = true, keyMatches = false;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            // An empty token appears only after trailing blanks, and ends the scan.
            if (start == i)
                break;
            const std::string_view token = line.substr(start, i - start);
            if (first)
                keyMatches = token == key;
            else
                values.push_back(token);
            first = false;
        }
        // A wrong key and a wrong value count give the same message, built from `shape`, e.g.
        // expected "canvas W H".
        if (!keyMatches || values.size() != count)
            return Fail("expected \"" + std::string(key) + (shape.empty() ? "" : " ") + std::string(shape) + "\"");
        return true;
    }

    bool Fail(const std::string& what)
    {
        // The number is that of the last line read, which is the line the problem lies in.
        error = "line " + std::to_string(number_) + ": " + what;
        return false;
    }

    bool Integer(std::string_view token, int64_t lowest, int64_t highest, int64_t& value, const char* what)
    {
        const char* end = token.data() + token.size();
        // from_chars takes no leading blanks and no '+', and the whole token has to be used, so "
        // 12", "+12" and "12x" are all refused.
        const auto [at, ec] = std::from_chars(token.data(), end, value);
        if (ec != std::errc() || at != end)
            return Fail(std::string(what) + " \"" + std::string(token) + "\" is not a whole number");
        if (value < lowest || value > highest)
            return Fail(std::string(what) + " " + std::string(token) + " is not from " + std::to_string(lowest) +
                        " to " + std::to_string(highest));
        return true;
    }
    template <class T>
    bool IntegerAs(std::string_view token, int64_t lowest, int64_t highest, T& value, const char* what)
    {
        int64_t v = 0;
        if (!Integer(token, lowest, highest, v, what))
            return false;
        // The cast is reached only after the range check, so the range each caller passes decides
        // what reaches T.
        value = static_cast<T>(v);
        return true;
    }
    bool Flag(std::string_view token, bool& value, const char* what)
    {
        // Only the exact tokens 0 and 1 are flags.
        if (token != "0" && token != "1")
            return Fail(std::string(what) + " \"" + std::string(token) + "\" is not 0 or 1");
        value = token == "1";
        return true;
    }
    bool Unsigned(std::string_view token, uint64_t& value, const char* what)
    {
        const char* end = token.data() + token.size();
        // For an unsigned type, from_chars refuses a minus sign and reports values past 2^64-1 as
        // out of range.
        const auto [at, ec] = std::from_chars(token.data(), end, value);
        if (ec != std::errc() || at != end)
            return Fail(std::string(what) + " \"" + std::string(token) + "\" is not a whole number from 0 to 2^64-1");
        return true;
    }
    bool RealValue(std::string_view token, double& value, const char* what, double limit = MaxMagnitude)
    {
        // Plain decimal or scientific forms only: "nan" and "inf" are refused.
        const bool plain = !token.empty() && token.find_first_not_of("0123456789+-.eE") == std::string_view::npos;
        const char* end = token.data() + token.size();
        const auto [at, ec] = plain ? std::from_chars(token.data(), end, value)
                                    : std::from_chars_result{token.data(), std::errc::invalid_argument};
        if (ec != std::errc() || at != end)
            return Fail(std::string(what) + " \"" + std::string(token) + "\" is not a real number");
        // Written as !(<=) so that a NaN, which compares false, is refused as well; when `limit`
        // is the largest double, only infinities are refused.
        if (!(std::fabs(value) <= limit))
            return Fail(std::string(what) + " " + std::string(token) +
                        (limit == MaxMagnitude ? " lies beyond 1e9" : " is too large"));
        return true;
    }

    bool Count(std::string_view key, std::size_t highest, std::size_t& count)
    {
        std::vector<std::string_view> v;
        if (!Fields(key, 1, v, "N"))
            return false;
        int64_t n = 0;
        // `key.data()` serves as a C string; every key passed to Count is a string literal, so it
        // ends in a terminator.
        if (!Integer(v[0], 0, static_cast<int64_t>(highest), n, key.data()))
            return false;
        // The cap is checked before any element is made, so a huge claimed count fails here
        // without reserving memory.
        count = static_cast<std::size_t>(n);
        return true;
    }

    bool Bird(DxBird& b)
    {
        std::vector<std::string_view> v;
        if (!Fields("bird", 31, v,
                    "X Y Z VX VY VZ FLAP FLAPUP PERCHED PERCHTIMER FEEDING FEEDTIMER PREY ONSCREEN "
                    "PROJECTED and eight screen points"))
            return false;
        double* reals[] = {&b.X, &b.Y, &b.Z, &b.Vx, &b.Vy, &b.Vz};
        for (std::size_t i = 0; i < 6; ++i)
            if (!RealValue(v[i], *reals[i], "a position or velocity"))
                return false;
        // The first bad value stops the chain and leaves the bird partly filled; a failure
        // discards the whole parse.
        if (!IntegerAs(v[6], -MaxWhole, MaxWhole, b.Flap, "the wing beat") || !Flag(v[7], b.FlapUp, "FLAPUP") ||
            !Flag(v[8], b.Perched, "PERCHED") ||
            !IntegerAs(v[9], -MaxWhole, MaxWhole, b.PerchTimer, "the perch timer") ||
            !Flag(v[10], b.Feeding, "FEEDING") ||
            !IntegerAs(v[11], -MaxWhole, MaxWhole, b.FeedTimer, "the feed timer") || !Flag(v[12], b.Prey, "PREY") ||
            !Flag(v[13], b.OnScreen, "ONSCREEN") || !Flag(v[14], b.Projected, "PROJECTED"))
            return false;
        ScreenPoint* points[] = {&b.Head,       &b.Tail,       &b.Wing1,       &b.Wing2,
                                 &b.GroundHead, &b.GroundTail, &b.GroundWing1, &b.GroundWing2};
        // Point p takes v[15 + 2p] for x and v[16 + 2p] for y, e.g. Head takes v[15] and v[16],
        // and GroundWing2 takes v[29] and v[30].
        for (std::size_t p = 0; p < 8; ++p)
            if (!IntegerAs(v[15 + 2 * p], -MaxScreen, MaxScreen, points[p]->x, "a screen point") ||
                !IntegerAs(v[16 + 2 * p], -MaxScreen, MaxScreen, points[p]->y, "a screen point"))
                return false;
        return true;
    }

    // "KEY TEXT": the text after the key and one blank, unescaped.
    bool TextLine(std::string_view key, std::string& text)
    {
        std::string_view line;
        if (!Line(line))
            return false;
        // The key has to be followed by a blank or by the line end, so "param NameX" does not
        // match the key "param Name"; a line holding only the key gives an empty text.
        if (line.substr(0, key.size()) != key || (line.size() > key.size() && line[key.size()] != ' '))
            return Fail("expected \"" + std::string(key) + " TEXT\"");
        return Unescape(line.size() > key.size() ? line.substr(key.size() + 1) : std::string_view{}, text);
    }

    bool Unescape(std::string_view in, std::string& out)
    {
        out.clear();
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '\\') {
                out += in[i];
                continue;
            }
            // A backslash at the very end sees '\0' as the next character and fails.
            const char next = i + 1 < in.size() ? in[i + 1] : '\0';
            if (next == '\\')
                out += '\\';
            else if (next == 'n')
                out += '\n';
            else if (next == 'r')
                out += '\r';
            else
                return Fail("a text holds a backslash that is not \\\\, \\n or \\r");
            // Skips the character of the escape just handled.
            ++i;
        }
        return true;
    }

    bool AtEnd() const { return at_ >= text_.size(); }

private:
    const std::string& text_;
    std::size_t at_ = 0;
    std::size_t number_ = 0;
};

// The parameter lines under `key`. `onBars`: every barred field within its
// bar (what the panel and the command line give the flight's own
// parameters); a frenzy flock keeps its bird file's values.
bool ReadParams(Reader& r, DxBirdParams& p, const std::string& key, bool onBars)
{
    // `ok` carries the first failure out of the lambda, and later rows return at once, so the
    // error names the bad line.
    bool ok = true;
    ForEachParam([&](const flock3d::BirdField& field) {
        if (!ok)
            return;
        const auto& place = field.Bird25d;
        const std::string shape = key + " " + field.Name;
        if (place.Text) {
            ok = r.TextLine(shape, p.*place.Text);
            return;
        }
        std::vector<std::string_view> v;
        // Fields checks the key; the field name is then checked as the first value, so each line
        // also pins the order of the fields.
        if (!r.Fields(key, 2, v, std::string(field.Name) + " VALUE")) {
            ok = false;
            return;
        }
        if (v[0] != field.Name) {
            ok = r.Fail("expected \"" + shape + " VALUE\"");
            return;
        }
        // Parameter reals accept any finite double, unlike flight positions, which are capped at
        // 1e9.
        if (place.Colour)
            ok = r.IntegerAs(v[1], 0, MaxColour, p.*place.Colour, field.Name);
        else if (place.Whole)
            ok = r.IntegerAs(v[1], INT32_MIN, INT32_MAX, p.*place.Whole, field.Name);
        else
            ok = r.RealValue(v[1], p.*place.Real, field.Name, std::numeric_limits<double>::max());
        if (ok && onBars && field.Bar25d.Shown()) {
            // The file value times the steps per unit gives the position the bar would take; e.g.
            // with 100 steps per unit, 0.38 becomes position 38.
            const double position = flock3d::FileValue(field, p) * flock3d::StepsPerUnit(field.Step);
            // Half a step of room for the rounding of a stored value.
            if (position < field.Bar25d.Min - 0.5 || position > field.Bar25d.Max + 0.5)
                ok = r.Fail(std::string(field.Name) + " lies outside its bar's range");
        }
    });
    return ok;
}

bool ReadFlock(Reader& r, DxFlockRecord& f, std::vector<DxBird>& birds, std::size_t& total)
{
    std::size_t count = 0;
    // The count may use only what remains of MaxDxStateBirds after the birds already read, and
    // frenzy flock parameters skip the bar check.
    if (!r.Count("flock", MaxDxStateBirds - total, count) || !ReadParams(r, f, "fparam", false))
        return false;
    const flock3d::FieldBar& size = SpecOf(DxBar::Size).Row->Bar25d;
    // The size is checked here because the bar check was skipped for this flock and the derived
    // sizes below depend on it.
    if (f.Size < size.Min || f.Size > size.Max)
        return r.Fail("a flock's size lies outside the size bar's range");
    // FlapRange and MidBody are not in the file and are rebuilt from Size, e.g. Size 10 gives
    // FlapRange 15 and MidBody 10 + (10 - 15) / 2 = 10 - 2 = 8, since integer division truncates.
    f.FlapRange = FlapRangeOf(f.Size);
    f.MidBody = MidBodyOf(f.Size);
    // Grown bird by bird: memory follows the lines read, not the count claimed.
    for (std::size_t i = 0; i < count; ++i) {
        birds.emplace_back();
        if (!r.Bird(birds.back()))
            return false;
    }
    // Adds to the budget shared with the flat and 3-D birds.
    total += count;
    return true;
}

bool Read(Reader& r, DxState& s)
{
    std::string_view line;
    if (!r.Line(line))
        return false;
    if (line != Header)
        return r.Fail("not a 2.5-D flight state (its first line is \"" + std::string(Header) + "\")");
    std::vector<std::string_view> v;
    if (!r.Fields("scenario", 1, v, "NAME"))
        return false;
    const std::optional<Scenario> scenario = ScenarioNamed(std::string(v[0]));
    if (!scenario)
        return r.Fail("no scenario is called \"" + std::string(v[0]) + "\"");
    // The scenario is stored at once, but the checks that it has what it flies come only after the
    // whole text is read.
    s.Running = *scenario;
    if (!r.Fields("canvas", 2, v, "W H") ||
        !r.IntegerAs(v[0], MinCanvasSide, MaxStateCanvasSide, s.CanvasWidth, "the canvas width") ||
        !r.IntegerAs(v[1], MinCanvasSide, MaxStateCanvasSide, s.CanvasHeight, "the canvas height"))
        return false;
    // Any frame from 0 to the largest int64 is accepted.
    if (!r.Fields("frame", 1, v, "F") || !r.IntegerAs(v[0], 0, INT64_MAX, s.Frame, "the frame"))
        return false;
    if (!r.Fields("crashes", 1, v, "N") || !r.IntegerAs(v[0], 0, MaxWhole, s.CrashCount, "the crash count"))
        return false;
    if (!r.Fields("attack", 1, v, "0|1") || !r.Flag(v[0], s.AttackMark, "attack"))
        return false;
    if (!r.Fields("caught", 1, v, "0|1") || !r.Flag(v[0], s.AllCaught, "caught"))
        return false;

    if (!r.Line(line))
        return false;
    // "random draws" marks a state with no generator; the Generator is cleared, and RestoreDxState
    // then leaves the live generator as it is.
    if (line == "random draws") {
        s.Generator.reset();
    } else {
        // Re-read the line as fields.
        std::vector<std::string_view> words;
        // This line is split on spaces only, unlike Fields, which also splits on tabs.
        std::size_t i = 0;
        while (i < line.size()) {
            const std::size_t start = line.find_first_not_of(' ', i);
            if (start == std::string_view::npos)
                break;
            const std::size_t end = std::min(line.find(' ', start), line.size());
            words.push_back(line.substr(start, end - start));
            i = end;
        }
        if (words.size() != 6 || words[0] != "random")
            return r.Fail("expected \"random SEED W0 W1 W2 W3\" or \"random draws\"");
        platform::Random::GeneratorState g;
        if (!r.Unsigned(words[1], g.StartSeed, "the seed"))
            return false;
        for (std::size_t w = 0; w < 4; ++w)
            if (!r.Unsigned(words[2 + w], g.Words[w], "a generator word"))
                return false;
        if ((g.Words[0] | g.Words[1] | g.Words[2] | g.Words[3]) == 0)
            return r.Fail("the generator's words are all 0");
        s.Generator = g;
    }

    // The flight's own parameters have to lie within their bars, unlike the frenzy flocks'
    // parameters read later.
    if (!ReadParams(r, s.Params, "param", true))
        return false;

    // 33 shade entries followed by the inverse wing shade, 34 values in all.
    if (!r.Fields("shades", 34, v, "C0 .. C32 INVERSE"))
        return false;
    for (std::size_t i = 0; i < 33; ++i)
        if (!r.IntegerAs(v[i], 0, MaxColour, s.Shades.Entries[i], "a shade"))
            return false;
    if (!r.IntegerAs(v[33], 0, MaxColour, s.Shades.InverseWing, "a shade"))
        return false;

    std::size_t count = 0;
    // At most 10000 obstacles, and each then follows on its own line.
    if (!r.Count("obstacles", 10000, count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        Obstacle o;
        if (!r.Fields("obstacle", 4, v, "LEFT TOP RIGHT BOTTOM") ||
            !r.IntegerAs(v[0], -MaxScreen, MaxScreen, o.Left, "an obstacle side") ||
            !r.IntegerAs(v[1], -MaxScreen, MaxScreen, o.Top, "an obstacle side") ||
            !r.IntegerAs(v[2], -MaxScreen, MaxScreen, o.Right, "an obstacle side") ||
            !r.IntegerAs(v[3], -MaxScreen, MaxScreen, o.Bottom, "an obstacle side"))
            return false;
        s.Obstacles.push_back(o);
    }

    if (!r.Fields("food", 6, v, "X Y Z PULLX PULLY PULLZ"))
        return false;
    double* food[] = {&s.Food.x, &s.Food.y, &s.Food.z, &s.FoodPull.x, &s.FoodPull.y, &s.FoodPull.z};
    for (std::size_t i = 0; i < 6; ++i)
        if (!r.RealValue(v[i], *food[i], "the food"))
            return false;

    int32_t hunterSize = 0;
    // The hunter line ends with ONSCREEN; the hunter's body follows on the next line as an
    // ordinary bird line.
    if (!r.Fields("hunter", 4, v, "BODYCOLOR WINGCOLOR SIZE ONSCREEN") ||
        !r.IntegerAs(v[0], 0, MaxColour, s.TheHunter.BodyColor, "the hunter's colour") ||
        !r.IntegerAs(v[1], 0, MaxColour, s.TheHunter.WingColor, "the hunter's colour") ||
        !r.IntegerAs(v[2], MinHunterSize, MaxHunterSize, hunterSize, "the hunter's size") ||
        !r.Flag(v[3], s.TheHunter.OnScreen, "ONSCREEN") || !r.Bird(s.TheHunter.Body))
        return false;
    // Only the size is stored in the file; the other hunter sizes are rebuilt from it by
    // BodySizesOf.
    s.TheHunter.Sizes = BodySizesOf(hunterSize);

    std::size_t total = 0;
    // Flat birds, 3-D birds and frenzy flock birds share one MaxDxStateBirds budget through
    // `total`.
    if (!r.Count("flat", MaxDxStateBirds, count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!r.Fields("flat", 6, v, "X Y VX VY NEWVX NEWVY"))
            return false;
        double values[6] = {};
        for (std::size_t k = 0; k < 6; ++k)
            if (!r.RealValue(v[k], values[k], "a flat bird's value"))
                return false;
        // Each flat bird fills the same index of six parallel arrays, so the arrays stay the same
        // length.
        s.Flat.X.push_back(values[0]);
        s.Flat.Y.push_back(values[1]);
        s.Flat.Vx.push_back(values[2]);
        s.Flat.Vy.push_back(values[3]);
        s.Flat.NewVx.push_back(values[4]);
        s.Flat.NewVy.push_back(values[5]);
    }
    total += count;

    if (!r.Count("birds", MaxDxStateBirds - total, count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        s.Birds.emplace_back();
        if (!r.Bird(s.Birds.back()))
            return false;
    }
    total += count;

    if (!r.Count("flocks", 10000, count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        // Flocks and FrenzyBirds grow together, one bird list per flock, the same pairing by index
        // that FormatDxState writes.
        s.Flocks.emplace_back();
        s.FrenzyBirds.emplace_back();
        if (!ReadFlock(r, s.Flocks.back(), s.FrenzyBirds.back(), total))
            return false;
    }

    if (!r.Line(line))
        return false;
    if (line != "end")
        return r.Fail("expected \"end\"");
    // Only empty lines may follow "end"; after the final line end nothing is left, and AtEnd ends
    // the loop.
    while (!r.AtEnd()) {
        if (!r.Line(line))
            return false;
        if (!line.empty())
            return r.Fail("text after \"end\"");
    }

    // What each scenario flies must be there.
    const bool flat = IsFlat(s.Running);
    if (flat && s.Flat.Count() == 0)
        return r.Fail("a flat scenario without flat birds");
    if (s.Running == Scenario::CentersInn && s.Birds.empty())
        return r.Fail("Centers inn without birds");
    if (IsFrenzy(s.Running) && s.Flocks.empty())
        return r.Fail("a frenzy without flocks");
    return true;
}

} // namespace

const char* ScenarioName(Scenario s)
{
    const int i = static_cast<int>(s);
    // A value outside the table gives an empty name, and a scenario line without a name fails on
    // read, so such a state does not load.
    return i >= 0 && i < ScenarioCount ? ScenarioNames[i] : "";
}

std::optional<Scenario> ScenarioNamed(const std::string& name)
{
    // The match is exact and case-sensitive.
    for (int i = 0; i < ScenarioCount; ++i)
        if (name == ScenarioNames[i])
            return static_cast<Scenario>(i);
    return std::nullopt;
}

std::optional<DxState> CaptureDxState(const DxEngine& e, const platform::Random& random, long frame)
{
    // With no scenario running there is nothing to keep, and the caller gets nullopt.
    if (e.Running == Scenario::None)
        return std::nullopt;
    DxState s;
    s.Running = e.Running;
    s.CanvasWidth = e.CanvasWidth;
    s.CanvasHeight = e.CanvasHeight;
    // The frame comes from the caller, not from the engine.
    s.Frame = frame;
    s.CrashCount = e.CrashCount;
    s.AttackMark = e.AttackMark;
    s.AllCaught = e.AllCaught;
    s.Generator = random.generatorState();
    s.Params = e.Params;
    s.Shades = e.Shades;
    s.Obstacles = e.Obstacles;
    s.Food = e.Food;
    s.FoodPull = e.FoodPull;
    s.TheHunter = e.TheHunter;
    s.Flat = e.Flat;
    s.Birds = e.Birds;
    s.Flocks = e.Flocks;
    s.FrenzyBirds = e.FrenzyBirds;
    return s;
}

void RestoreDxState(const DxState& s, DxEngine& e, platform::Random& random)
{
    // Frame is not written back into the engine.
    e.Running = s.Running;
    e.CanvasWidth = s.CanvasWidth;
    e.CanvasHeight = s.CanvasHeight;
    e.CrashCount = s.CrashCount;
    e.AttackMark = s.AttackMark;
    e.AllCaught = s.AllCaught;
    e.Params = s.Params;
    e.Shades = s.Shades;
    e.Obstacles = s.Obstacles;
    e.Food = s.Food;
    e.FoodPull = s.FoodPull;
    e.TheHunter = s.TheHunter;
    e.Flat = s.Flat;
    e.Birds = s.Birds;
    e.Flocks = s.Flocks;
    e.FrenzyBirds = s.FrenzyBirds;
    // Without a generator in the state, the live generator keeps its current sequence.
    if (s.Generator)
        random.restoreGeneratorState(*s.Generator);
}

std::string FormatDxState(const DxState& s)
{
    // The line order is the one Read expects, so each line written here needs a matching read at
    // the same place.
    std::string out = std::string(Header) + '\n';
    out += std::string("scenario ") + ScenarioName(s.Running) + '\n';
    out += "canvas " + std::to_string(s.CanvasWidth) + ' ' + std::to_string(s.CanvasHeight) + '\n';
    out += "frame " + std::to_string(s.Frame) + '\n';
    out += "crashes " + std::to_string(s.CrashCount) + '\n';
    out += std::string("attack ") + (s.AttackMark ? '1' : '0') + '\n';
    out += std::string("caught ") + (s.AllCaught ? '1' : '0') + '\n';
    if (s.Generator) {
        out += "random " + std::to_string(s.Generator->StartSeed);
        for (uint64_t w : s.Generator->Words)
            out += ' ' + std::to_string(w);
        out += '\n';
    } else {
        out += "random draws\n";
    }
    WriteParams(out, s.Params, "param");
    out += "shades";
    for (platform::Colour c : s.Shades.Entries)
        Whole(out, c);
    Whole(out, s.Shades.InverseWing);
    out += "\nobstacles " + std::to_string(s.Obstacles.size()) + '\n';
    for (const Obstacle& o : s.Obstacles)
        out += "obstacle " + std::to_string(o.Left) + ' ' + std::to_string(o.Top) + ' ' + std::to_string(o.Right) +
               ' ' + std::to_string(o.Bottom) + '\n';
    out += "food";
    for (double v : {s.Food.x, s.Food.y, s.Food.z, s.FoodPull.x, s.FoodPull.y, s.FoodPull.z})
        Real(out, v);
    out += "\nhunter";
    Whole(out, s.TheHunter.BodyColor);
    Whole(out, s.TheHunter.WingColor);
    Whole(out, s.TheHunter.Sizes.Size);
    Whole(out, s.TheHunter.OnScreen);
    out += '\n';
    BirdLine(out, s.TheHunter.Body);
    out += "flat " + std::to_string(s.Flat.Count()) + '\n';
    for (std::size_t i = 0; i < s.Flat.Count(); ++i) {
        out += "flat";
        for (double v : {s.Flat.X[i], s.Flat.Y[i], s.Flat.Vx[i], s.Flat.Vy[i], s.Flat.NewVx[i], s.Flat.NewVy[i]})
            Real(out, v);
        out += '\n';
    }
    out += "birds " + std::to_string(s.Birds.size()) + '\n';
    for (const DxBird& b : s.Birds)
        BirdLine(out, b);
    out += "flocks " + std::to_string(s.Flocks.size()) + '\n';
    for (std::size_t f = 0; f < s.Flocks.size(); ++f) {
        const DxFlockRecord& r = s.Flocks[f];
        const std::vector<DxBird> none;
        // A flock without a matching bird list is written with zero birds, which keeps its count
        // line and its bird lines in agreement.
        const std::vector<DxBird>& birds = f < s.FrenzyBirds.size() ? s.FrenzyBirds[f] : none;
        out += "flock " + std::to_string(birds.size()) + '\n';
        WriteParams(out, r, "fparam");
        for (const DxBird& b : birds)
            BirdLine(out, b);
    }
    out += "end\n";
    return out;
}

std::optional<DxState> ParseDxState(const std::string& text, std::string& error)
{
    Reader reader(text);
    DxState state;
    // On failure only the message leaves; the partly filled state is dropped.
    if (!Read(reader, state)) {
        error = reader.error;
        return std::nullopt;
    }
    return state;
}

std::optional<DxState> LoadDxState(const std::string& path, std::string& error)
{
    // The file is read with MaxDxStateBytes as its cap, before any parsing.
    const platform::FileBytes file = platform::readRegularFile(path, MaxDxStateBytes);
    if (!file.ok()) {
        error = "cannot read " + path + ": " + platform::describeReadProblem(file.problem);
        if (file.problem == platform::ReadProblem::TooLarge)
            error += " (more than " + std::to_string(MaxDxStateBytes >> 20) + " MB)";
        return std::nullopt;
    }
    // The bytes are copied into a string because Reader works on a std::string.
    auto state = ParseDxState(std::string(file.bytes.begin(), file.bytes.end()), error);
    if (!state)
        error = path + ": " + error;
    return state;
}

bool SaveDxState(const std::string& path, const DxState& state, std::string& error)
{
    const std::string text = FormatDxState(state);
    // A flight whose numbers have run wild (a NaN, a position beyond 1e9)
    // would be written but never read back: say so instead.
    std::string why;
    // The text goes through the same parser that LoadDxState uses, so a saved state is known to
    // load, at the cost of a second pass over the text.
    if (!ParseDxState(text, why)) {
        error = "this flight cannot be kept as a state (" + why + ")";
        return false;
    }
    // The write is atomic, so an existing state file is replaced whole or not at all.
    return platform::writeFileAtomic(path, text, &error);
}

} // namespace flock25d
