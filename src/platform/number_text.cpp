#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <vector>

// All number text here is the C locale's ('.' for the decimal point, no digit
// grouping) whatever the process locale is: the toolkit sets that from the
// desktop at start-up, and the files must read the same everywhere. Hence
// std::to_chars / std::from_chars, never printf, strtod or streams.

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

// The power of ten of the first significant digit of an already checked real
// text ("123.4" -> 2, "0.05" -> -2, "1e-400" -> -400), saturated far beyond the
// range of a double. Tells an overflow from an underflow.
int64_t decimalMagnitude(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    int64_t magnitude = -1;
    bool seenSignificant = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (text[i] != '0')
            seenSignificant = true;
        if (seenSignificant)
            ++magnitude;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]) && !seenSignificant; ++i) {
            if (text[i] != '0')
                seenSignificant = true;
            else
                --magnitude;
        }
        while (i < text.size() && isDigit(text[i]))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        int64_t exponent = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), int64_t{1} << 40);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

// Writes `value` with `format` (and `precision` when not negative) into a
// string; the buffer grows until the text fits.
std::string toChars(double value, std::chars_format format, int precision)
{
    std::vector<char> buffer(64);
    for (;;) {
        const auto result = precision < 0
                                ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format)
                                : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
        if (result.ec == std::errc{})
            return std::string(buffer.data(), result.ptr);
        buffer.resize(buffer.size() * 4);
    }
}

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
    std::string_view number = text.substr(start);
    const bool negative = number.front() == '-';
    if (number.front() == '+' || number.front() == '-')
        number.remove_prefix(1); // from_chars takes no '+', and the sign goes on after any overflow
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = decimalMagnitude(number) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return {negative ? -value : value, 0};
}

std::string formatScientific(double value)
{
    if (std::isnan(value))
        return "                    Nan";
    if (std::isinf(value))
        return value < 0 ? "                   -Inf" : "                    Inf";
    // text: d.dddddddddddddde+xx (two or three exponent digits)
    const std::string text = toChars(std::fabs(value), std::chars_format::scientific, 14);
    const std::size_t e = text.find('e');
    const char* digits = text.data() + e + 2;
    int exponent = 0;
    std::from_chars(digits, text.data() + text.size(), exponent);
    const std::string exponentDigits = std::to_string(exponent);
    std::string result(std::signbit(value) && value != 0.0 ? "-" : " ");
    result.append(text, 0, e);
    result += 'E';
    result += text[e + 1]; // the exponent's sign
    result.append(4 - std::min<std::size_t>(4, exponentDigits.size()), '0');
    result += exponentDigits;
    return result;
}

std::string formatFixed(double value, int width, int decimals)
{
    // As "%*.*f": a negative width aligns left, a negative precision means 6.
    const std::string text = toChars(value, std::chars_format::fixed, decimals < 0 ? 6 : decimals);
    const std::size_t fieldWidth = static_cast<std::size_t>(width < 0 ? -int64_t{width} : int64_t{width});
    if (text.size() >= fieldWidth)
        return text;
    const std::string padding(fieldWidth - text.size(), ' ');
    return width < 0 ? text + padding : padding + text;
}

std::string formatTwoDecimals(double value) { return formatFixed(value, 0, 2); }

std::string formatInteger(int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatGeneral(double value, int precision)
{
    return toChars(value, std::chars_format::general, precision < 0 ? 6 : precision);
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

Parsed<int32_t> parseWholeNumber(std::string_view text, bool signAllowed)
{
    Parsed<int32_t> result;
    std::size_t i = signAllowed && !text.empty() && text[0] == '-' ? 1 : 0;
    if (i == text.size()) {
        result.errorPosition = position(i);
        return result;
    }
    for (; i < text.size(); ++i)
        if (!isDigit(text[i])) {
            result.errorPosition = position(i);
            return result;
        }
    return parseInteger(text);
}

} // namespace platform
