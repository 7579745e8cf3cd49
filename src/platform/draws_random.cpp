/*
 * Builds a replayable random stream from text. Load reads the file whole and hands it to Parse,
 * which turns each line into one draw. take serves the draws in order, and next and fraction are
 * built on it. A bad line stops parsing and names its 1-based line number; taking past the last
 * draw throws.
 */
#include "platform/draws_random.h"

#include "platform/atomic_file.h"
#include "platform/number_text.h"

#include <cmath>
#include <string_view>

namespace platform {

std::optional<DrawsRandom> DrawsRandom::Load(const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        error = "cannot read the draws file " + path;
        return std::nullopt;
    }
    auto stream = Parse(std::string(bytes.begin(), bytes.end()), error);
    if (!stream)
        error = path + ": " + error;
    return stream;
}

std::optional<DrawsRandom> DrawsRandom::Parse(const std::string& text, std::string& error)
{
    std::vector<double> draws;
    std::size_t lineStart = 0;
    std::size_t lineNumber = 0;
    // A text ending in a newline gives no extra empty line, because the loop stops once lineStart
    // passes the end; an empty text gives an empty stream.
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        ++lineNumber;
        std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        const Parsed<double> parsed = parseReal(line);
        if (!parsed.ok()) {
            error = "line " + std::to_string(lineNumber) + " is not a real number";
            return std::nullopt;
        }
        // Written as a negated range, so a value that overflowed to infinity (such as 1e400) is
        // refused along with negatives.
        if (!(parsed.value >= 0.0 && parsed.value < 1.0)) {
            error = "line " + std::to_string(lineNumber) + " is not in [0, 1)";
            return std::nullopt;
        }
        draws.push_back(parsed.value);
        lineStart = lineEnd + 1;
    }
    return DrawsRandom(std::move(draws));
}

double DrawsRandom::take()
{
    if (next_ >= draws_.size())
        throw DrawsExhausted(next_);
    return draws_[next_++];
}

int32_t DrawsRandom::next(int32_t n)
{
    if (n <= 0)
        return 0;
    // With u = 0.75 and n = 6, floor(4.5) gives 4.
    const auto value = static_cast<int32_t>(std::floor(take() * n));
    // u < 1 keeps u * n below n in exact arithmetic; rounding of the product
    // may still reach n for u just below 1.
    return value < n ? value : n - 1;
}

double DrawsRandom::fraction() { return take(); }

} // namespace platform
