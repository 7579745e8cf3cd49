#pragma once

#include <cstdint>

namespace platform {

// Colours are held as red + 256*green + 65536*blue (0x00BBGGRR), the form the
// options file and every colour setting use. platform/qt/qt_colour.h converts
// to and from QColor.
using Colour = uint32_t;

constexpr Colour makeColour(uint8_t red, uint8_t green, uint8_t blue)
{
    return Colour{red} | (Colour{green} << 8) | (Colour{blue} << 16);
}
constexpr uint8_t redOf(Colour c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t greenOf(Colour c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t blueOf(Colour c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

} // namespace platform
