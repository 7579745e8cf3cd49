#pragma once

// "L_colors.clr": the four cell colours as four signed 32-bit little-endian
// values, Desolate, Growing, Full, Overpopulated; 16 bytes, no header.

#include "ca2d/picture.h"

#include <optional>
#include <string>

namespace ca2d {

inline constexpr const char* ColourFileName = "L_colors.clr";
inline constexpr std::size_t ColourFileSize = 16;

// The four colours, or nothing when the file cannot be read or holds fewer
// than 16 bytes (a short file never yields half a set). Bytes after the
// sixteenth are ignored.
std::optional<CellColours> ReadColourFile(const std::string& path);

// Writes the 16 bytes atomically; an existing file survives a failed write.
bool WriteColourFile(const std::string& path, const CellColours& colours, std::string* error = nullptr);

} // namespace ca2d
