#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Result of converting a text to a number. `errorPosition` is 0 on success,
// otherwise the 1-based position of the first character that did not convert
// (empty text: position 1 and value 0).
template <typename T>
struct Parsed {
    T value{};
    int errorPosition = 0;
    bool ok() const { return errorPosition == 0; }
};

// Leading blanks are skipped; the whole rest must convert.
Parsed<int32_t> parseInteger(std::string_view text);
// A whole number as the command line takes it: digits only, no blank
// anywhere, and a leading '-' only where `signAllowed`. The error position is
// that of the first character that does not belong (1 for an empty text).
Parsed<int32_t> parseWholeNumber(std::string_view text, bool signAllowed);
// Accepts decimal and scientific forms ("3.8", "-5E-1", " 3.80000000000000E-0001").
Parsed<double> parseReal(std::string_view text);

// The 23-character scientific form used by the text files:
// " 3.80000000000000E-0001", "-5.00000000000000E-0001".
std::string formatScientific(double value);
// Fixed width.decimals, right aligned: formatFixed(0.38, 6, 3) == " 0.380".
std::string formatFixed(double value, int width, int decimals);
// "%f" with two decimals: "6.30".
std::string formatTwoDecimals(double value);
// "%d".
std::string formatInteger(int64_t value);
// "%.*g" with `precision` significant digits: precision 17 gives a text that
// reads back to the same double ("0.10000000000000001"), 6 a short one ("0.38").
std::string formatGeneral(double value, int precision);

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4).
int64_t roundHalfEven(double value);
// A position taken from a real: truncates towards zero.
int32_t truncateToInt(double value);

} // namespace platform
