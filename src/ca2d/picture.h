#pragma once

// The picture a 2-D run paints into: a plain pixel buffer kept in the layout
// the screen shows without a copy (one 32-bit word 0xFFRRGGBB per pixel, rows
// top to bottom), so a run paints straight into what the window displays.
// Colours come and go in the program's form, 0x00BBGGRR; only the low 24 bits
// of a colour count.

#include "platform/colour.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ca2d {

// The four cell colours a run paints with, taken once when the run starts.
struct CellColours {
    platform::Colour Desolate = 0xC0C0C0;
    platform::Colour Growing = 0x00FFFF;
    platform::Colour Full = 0x008000;
    platform::Colour Overpopulated = 0x0000FF;
    bool operator==(const CellColours&) const = default;
};

// The colours "Defaults" restores.
inline constexpr CellColours DefaultCellColours{};

inline constexpr platform::Colour White = 0xFFFFFF;
inline constexpr platform::Colour Black = 0x000000;

// The low 24 bits: stored colour values may carry a high byte that means nothing here.
constexpr platform::Colour RgbOf(platform::Colour colour) { return colour & 0xFFFFFFu; }

// 0x00BBGGRR -> the stored word 0xFFRRGGBB, and back.
constexpr uint32_t PixelWord(platform::Colour colour)
{
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
constexpr platform::Colour ColourOfWord(uint32_t word)
{
    return ((word >> 16) & 0xFFu) | (word & 0xFF00u) | ((word & 0xFFu) << 16);
}

class Picture {
public:
    Picture() = default;
    Picture(int width, int height, platform::Colour fill = White) { Reset(width, height, fill); }

    void Reset(int width, int height, platform::Colour fill = White);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Outside the picture a pixel reads as black and a write does nothing.
    platform::Colour At(int x, int y) const { return Contains(x, y) ? ColourOfWord(words_[Index(x, y)]) : Black; }
    void Set(int x, int y, platform::Colour colour)
    {
        if (Contains(x, y))
            words_[Index(x, y)] = PixelWord(colour);
    }
    void SetWord(int x, int y, uint32_t word) { words_[Index(x, y)] = word; }
    uint32_t Word(int x, int y) const { return words_[Index(x, y)]; }

    void Fill(platform::Colour colour);
    // Fills the rectangle from (left, top) to (right, bottom), both corners
    // included, clipped to the picture.
    void FillRect(int left, int top, int right, int bottom, platform::Colour colour);
    // Copies `other` with its top-left corner at (0, 0), clipped.
    void CopyFrom(const Picture& other);

    uint32_t* Data() { return words_.data(); }
    const uint32_t* Data() const { return words_.data(); }
    int BytesPerLine() const { return width_ * 4; }

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> words_;
};

// A rectangle of a picture, both corners included.
struct PictureRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool operator==(const PictureRect&) const = default;
};

// Where a picture has been painted since it was last asked. The picture's rows
// are taken in bands (a band is a row of cells), and each band keeps the
// leftmost and rightmost pixel painted in it, so marking a painted cell costs
// two comparisons. Taken, the marks come back as rectangles top to bottom:
// consecutive painted bands whose spans overlap (or lie within one band height
// of each other) make one rectangle. Every painted pixel lies in a rectangle;
// the rectangles never overlap.
class PaintedArea {
public:
    // Forgets every mark; a picture of `width` x `height` in bands `bandHeight` rows high.
    void Reset(int width, int height, int bandHeight);
    int Bands() const { return static_cast<int>(left_.size()); }
    int BandHeight() const { return bandHeight_; }
    // Marks the pixels from (left, top) to (right, bottom), clipped to the picture.
    void Add(int left, int top, int right, int bottom);
    // Marks columns `left` to `right` of band `band` (within the picture: no clipping).
    void AddToBand(int band, int left, int right)
    {
        left_[band] = left < left_[band] ? left : left_[band];
        right_[band] = right > right_[band] ? right : right_[band];
    }
    // Marks the whole picture.
    void AddAll() { Add(0, 0, width_ - 1, height_ - 1); }
    // The rectangles marked since the last call; the marks are then forgotten.
    std::vector<PictureRect> Take();

private:
    int width_ = 0;
    int height_ = 0;
    int bandHeight_ = 1;
    // Per band: the leftmost and rightmost painted column; left > right when
    // nothing in the band was painted.
    std::vector<int32_t> left_;
    std::vector<int32_t> right_;
};

// A 24-bit uncompressed bitmap file of the picture.
std::vector<uint8_t> EncodeBmp(const Picture& picture);
// A PNG file of the picture (8-bit RGB).
std::vector<uint8_t> EncodePng(const Picture& picture);
// Uncompressed bitmap files of 1, 4, 8, 24 and 32 bits per pixel, rows bottom
// up or top down. Nothing for anything else. Only the top-left `clipWidth` x
// `clipHeight` pixels are kept, so a huge picture never takes huge memory.
std::optional<Picture> DecodeBmp(const std::vector<uint8_t>& bytes, int clipWidth = 32768, int clipHeight = 32768);

// Writes the picture atomically, as a PNG when the name ends in ".png" (any
// case) and as a bitmap otherwise.
bool SavePicture(const std::string& path, const Picture& picture, std::string* error = nullptr);
// Reads a bitmap file; nothing when it cannot be read or is no bitmap this
// reader knows, and then `problem` says why.
std::optional<Picture> LoadBmpFile(const std::string& path, std::string* problem = nullptr, int clipWidth = 32768,
                                   int clipHeight = 32768);

} // namespace ca2d
