#include "platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

int position(std::size_t index) { return static_cast<int>(index) + 1; }

} // namespace

Parsed<int32_t> parseInteger(std::string_view text)
{
    std::size_t i = skipBlanks(text);
    if (i == text.size())
        return {0, position(i)};
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size() || !isDigit(text[i]))
        return {0, position(i)};
    int64_t magnitude = 0;
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return {0, position(i)};
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit)
            return {0, position(i)};
    }
    return {static_cast<int32_t>(negative ? -magnitude : magnitude), 0};
}

Parsed<double> parseReal(std::string_view text)
{
    std::size_t i = skipBlanks(text);
    const std::size_t start = i;
    if (i == text.size())
        return {0.0, position(i)};
    if (text[i] == '+' || text[i] == '-')
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return {0.0, position(i)};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (i == text.size() || !isDigit(text[i]))
            return {0.0, position(i)};
        while (i < text.size() && isDigit(text[i]))
            ++i;
    }
    if (i != text.size())
        return {0.0, position(i)};
    const std::string copy(text.substr(start));
    return {std::strtod(copy.c_str(), nullptr), 0};
}

std::string formatScientific(double value)
{
    if (std::isnan(value))
        return "                    Nan";
    if (std::isinf(value))
        return value < 0 ? "                   -Inf" : "                    Inf";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14E", std::fabs(value));
    // buffer: d.ddddddddddddddE+xx (two or three exponent digits)
    std::string text(buffer);
    const std::size_t e = text.find('E');
    const int exponent = std::atoi(text.c_str() + e + 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string result(std::signbit(value) && value != 0.0 ? "-" : " ");
    result.append(text, 0, e);
    result.append(tail);
    return result;
}

std::string formatFixed(double value, int width, int decimals)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
    return buffer;
}

std::string formatTwoDecimals(double value)
{
    return formatFixed(value, 0, 2);
}

std::string formatInteger(int64_t value)
{
    return std::to_string(value);
}

int64_t roundHalfEven(double value)
{
    // nearbyint honours the current rounding mode, which the program never changes
    // from round-to-nearest-even.
    return static_cast<int64_t>(std::nearbyint(value));
}

int32_t truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace platform
