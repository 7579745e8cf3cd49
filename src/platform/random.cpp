#include "platform/random.h"

#include "platform/file_read.h"
#include "platform/number_text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

uint64_t splitmix64(uint64_t& x)
{
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t clockSeed()
{
    return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// A draws line longer than this cannot be a real worth reading.
constexpr std::size_t MaxDrawsLine = 512;

// One line's real, or an error naming the line.
bool readDraw(std::string_view line, std::size_t lineNumber, double& value, std::string& error)
{
    if (line.size() > MaxDrawsLine) {
        error = "line " + std::to_string(lineNumber) + " is not a real number";
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    const Parsed<double> parsed = parseReal(line);
    if (!parsed.ok()) {
        error = "line " + std::to_string(lineNumber) + " is not a real number";
        return false;
    }
    if (!(parsed.value >= 0.0 && parsed.value < 1.0)) {
        error = "line " + std::to_string(lineNumber) + " is not in [0, 1)";
        return false;
    }
    value = parsed.value;
    return true;
}

// Reads one line (without its '\n') from `file`, keeping at most
// MaxDrawsLine + 1 bytes of it. False at the end of the file.
bool readLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c = getc_unlocked(file);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        if (line.size() <= MaxDrawsLine)
            line.push_back(static_cast<char>(c));
        c = getc_unlocked(file);
    }
    return true;
}

} // namespace

// Where a draws stream takes its reals: a list in memory, or a file read
// line by line as the draws are taken.
class DrawsSource {
public:
    explicit DrawsSource(std::vector<double> list) : list_(std::move(list)) {}
    DrawsSource(std::FILE* file, std::size_t count) : file_(file), count_(count) {}
    ~DrawsSource()
    {
        if (file_)
            std::fclose(file_);
    }
    DrawsSource(const DrawsSource&) = delete;
    DrawsSource& operator=(const DrawsSource&) = delete;

    double take()
    {
        if (!file_) {
            if (next_ >= list_.size())
                throw DrawsExhausted(next_);
            return list_[next_++];
        }
        double value = 0;
        std::string error;
        // The file was checked whole before the first draw; a file changed
        // since then is read as far as it still holds reals.
        if (next_ >= count_ || !readLine(file_, line_) || !readDraw(line_, next_ + 1, value, error))
            throw DrawsExhausted(next_);
        ++next_;
        return value;
    }

    std::size_t remaining() const { return (file_ ? count_ : list_.size()) - next_; }

private:
    std::vector<double> list_;
    std::FILE* file_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    std::string line_;
};

Random::Random(uint64_t seed) { this->seed(seed); }

Random::Random(Random&&) noexcept = default;
Random& Random::operator=(Random&&) noexcept = default;
Random::~Random() = default;

Random Random::FromClock()
{
    Random random;
    random.source_ = Source::Clock;
    random.startSeed_ = clockSeed();
    random.setState(random.startSeed_);
    return random;
}

Random Random::FromDraws(std::vector<double> draws)
{
    Random random;
    random.source_ = Source::Draws;
    random.draws_ = std::make_unique<DrawsSource>(std::move(draws));
    return random;
}

std::optional<Random> Random::FromDrawsFile(const std::string& path, std::string& error)
{
    ReadProblem problem = ReadProblem::None;
    const int fd = openRegularFile(path, problem);
    if (fd < 0) {
        error = "cannot read the draws file " + path + ": " + describeReadProblem(problem);
        return std::nullopt;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        error = "cannot read the draws file " + path;
        return std::nullopt;
    }
    // Checked whole first, so that a bad line stops the command before it runs.
    std::string line;
    std::size_t count = 0;
    double value = 0;
    while (readLine(file, line)) {
        if (!readDraw(line, count + 1, value, error)) {
            std::fclose(file);
            error = path + ": " + error;
            return std::nullopt;
        }
        ++count;
    }
    if (std::ferror(file) || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        error = "cannot read the draws file " + path + ": unreadable";
        return std::nullopt;
    }
    Random random;
    random.source_ = Source::Draws;
    random.draws_ = std::make_unique<DrawsSource>(file, count);
    return random;
}

void Random::setState(uint64_t s)
{
    for (auto& word : state_)
        word = splitmix64(s);
}

void Random::seed(uint64_t s)
{
    seed_ = s;
    startSeed_ = s;
    setState(s);
}

void Random::reseedFromClock()
{
    ++starts_;
    const std::optional<uint64_t> asked = nextStart_;
    nextStart_.reset();
    uint64_t seed = 0;
    switch (source_) {
    case Source::Seed: seed = asked.value_or(seed_); break;
    // A clock seed is kept to 32 bits: ten digits a window can show and a user
    // can type back in.
    case Source::Clock: seed = asked ? *asked : (clockSeed() ^ nextU64()) & 0xFFFFFFFFu; break;
    case Source::Draws: return;
    }
    startSeed_ = seed;
    setState(seed);
}

std::optional<Random::GeneratorState> Random::generatorState() const
{
    if (draws_)
        return std::nullopt;
    GeneratorState state;
    state.StartSeed = startSeed_;
    std::copy(std::begin(state_), std::end(state_), state.Words.begin());
    return state;
}

bool Random::restoreGeneratorState(const GeneratorState& state)
{
    if (draws_ || (state.Words[0] | state.Words[1] | state.Words[2] | state.Words[3]) == 0)
        return false;
    startSeed_ = state.StartSeed;
    nextStart_.reset();
    std::copy(state.Words.begin(), state.Words.end(), std::begin(state_));
    return true;
}

int32_t Random::drawBelow(int32_t n)
{
    const auto value = static_cast<int32_t>(std::floor(takeDraw() * n));
    // u < 1 keeps u * n below n in exact arithmetic; rounding of the product
    // may still reach n for u just below 1.
    return value < n ? value : n - 1;
}

double Random::takeDraw() { return draws_->take(); }

std::size_t Random::remaining() const { return draws_ ? draws_->remaining() : SIZE_MAX; }

std::optional<std::vector<double>> ParseDraws(const std::string& text, std::string& error)
{
    std::vector<double> draws;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        double value = 0;
        if (!readDraw(std::string_view(text.data() + lineStart, lineEnd - lineStart), draws.size() + 1, value, error))
            return std::nullopt;
        draws.push_back(value);
        lineStart = lineEnd + 1;
    }
    return draws;
}

} // namespace platform
