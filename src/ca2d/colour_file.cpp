/*
 * Reads and writes the four cell colours as a 16-byte file: four 32-bit little-endian words in the
 * order Desolate, Growing, Full, Overpopulated.
 */
#include "ca2d/colour_file.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"

#include <array>

namespace ca2d {

std::optional<CellColours> ReadColourFile(const std::string& path)
{
    // Only the first 16 bytes are asked for; a shorter or unreadable file fails the ok() check and
    // yields no colours.
    const platform::FileBytes file = platform::readFileStart(path, ColourFileSize);
    if (!file.ok())
        return std::nullopt;
    // Word i is taken from byte offset 4 * i.
    auto word = [&](int i) { return static_cast<platform::Colour>(platform::getInt32LE(file.bytes.data() + 4 * i)); };
    return CellColours{word(0), word(1), word(2), word(3)};
}

bool WriteColourFile(const std::string& path, const CellColours& colours, std::string* error)
{
    // Zero-initialised, then filled in the same order ReadColourFile reads.
    std::array<uint8_t, ColourFileSize> bytes{};
    const platform::Colour values[4] = {colours.Desolate, colours.Growing, colours.Full, colours.Overpopulated};
    for (int i = 0; i < 4; ++i)
        platform::putInt32LE(bytes.data() + 4 * i, static_cast<int32_t>(values[i]));
    return platform::writeFileAtomic(path, std::span<const uint8_t>(bytes), error);
}

} // namespace ca2d
