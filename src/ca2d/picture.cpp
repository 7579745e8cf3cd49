/*
 * Implements the picture buffer's fills and copies, the band-based record of painted areas, and
 * the file formats: a 24-bit BMP encoder, a PNG encoder, a BMP decoder, and save and load built on
 * them. Pixels are stored as 0xFFRRGGBB words, so the encoders take blue, green and red straight
 * from the word's bytes. PaintedArea collects column spans per band through Add or AddToBand and
 * hands them back as merged rectangles from Take, which also clears them. The little-endian
 * put/get helpers and the CRC serve only the encoders and the decoder here.
 */
#include "ca2d/picture.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace ca2d {

// Negative sizes become 0, which gives an empty buffer; every pixel gets fill's word.
void Picture::Reset(int width, int height, platform::Colour fill)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    words_.assign(static_cast<std::size_t>(width_) * height_, PixelWord(fill));
}

void Picture::Fill(platform::Colour colour) { std::fill(words_.begin(), words_.end(), PixelWord(colour)); }

void Picture::FillRect(int left, int top, int right, int bottom, platform::Colour colour)
{
    // Clipping keeps the corners inside the picture; a rectangle whose rows all lie outside makes
    // the row loop run zero times.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_ - 1);
    bottom = std::min(bottom, height_ - 1);
    const uint32_t word = PixelWord(colour);
    for (int y = top; y <= bottom; ++y) {
        uint32_t* row = words_.data() + static_cast<std::size_t>(y) * width_;
        std::fill(row + left, row + right + 1, word);
    }
}

void Picture::CopyFrom(const Picture& other)
{
    // Only the overlap of the two sizes is copied, row by row, because the row strides differ;
    // pixels of this picture outside the overlap keep their values.
    const int w = std::min(width_, other.width_);
    const int h = std::min(height_, other.height_);
    for (int y = 0; y < h; ++y)
        std::copy_n(other.words_.data() + static_cast<std::size_t>(y) * other.width_, w,
                    words_.data() + static_cast<std::size_t>(y) * width_);
}

void PaintedArea::Reset(int width, int height, int bandHeight)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    bandHeight_ = std::max(bandHeight, 1);
    // Rounds up so a last, shorter band covers the leftover rows: 481 rows in bands of 5 give 97
    // bands, the last holding row 480 alone. Left starts at the largest int and right at -1, so
    // any first mark replaces both.
    const std::size_t bands = static_cast<std::size_t>((height_ + bandHeight_ - 1) / bandHeight_);
    left_.assign(bands, std::numeric_limits<int32_t>::max());
    right_.assign(bands, -1);
}

void PaintedArea::Add(int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_ - 1);
    bottom = std::min(bottom, height_ - 1);
    // Nothing of the rectangle lies inside the picture after clipping.
    if (left > right || top > bottom)
        return;
    // Every band the rows touch gets the whole column span, so marks are kept per band, not per
    // row.
    for (int band = top / bandHeight_; band <= bottom / bandHeight_; ++band)
        AddToBand(band, left, right);
}

std::vector<PictureRect> PaintedArea::Take()
{
    std::vector<PictureRect> rects;
    PictureRect open;
    bool isOpen = false;
    // Walks the bands top to bottom. One open rectangle grows while each band's span comes within
    // one band height of it, and is emitted when a band is empty or too far off.
    for (int band = 0; band < Bands(); ++band) {
        const int left = left_[band], right = right_[band];
        // An unmarked band closes the open rectangle, so no rectangle spans a gap of unpainted
        // bands.
        if (left > right) {
            if (isOpen)
                rects.push_back(open);
            isOpen = false;
            continue;
        }
        // Marks are reset as they are read, so the next call reports only later painting.
        left_[band] = std::numeric_limits<int32_t>::max();
        right_[band] = -1;
        const int top = band * bandHeight_;
        const int bottom = std::min(top + bandHeight_, height_) - 1;
        // Example with bands 5 high: an open rectangle over columns 10 to 20 takes a next band
        // spanning 24 to 30, since 24 <= 20 + 5. It becomes columns 10 to 30, down to that band's
        // bottom.
        if (isOpen && left <= open.right + bandHeight_ && right >= open.left - bandHeight_) {
            open.left = std::min(open.left, left);
            open.right = std::max(open.right, right);
            open.bottom = bottom;
            continue;
        }
        if (isOpen)
            rects.push_back(open);
        open = PictureRect{left, top, right, bottom};
        isOpen = true;
    }
    if (isOpen)
        rects.push_back(open);
    return rects;
}

namespace {

// Little-endian helpers for the bitmap format; put16 keeps only the low 16 bits of v.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Big-endian, as PNG lengths and CRCs are written.
void put32BE(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
// There are no bounds checks, so callers must first make sure the bytes exist.
uint32_t get16(const std::vector<uint8_t>& b, std::size_t at) { return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8); }
uint32_t get32(const std::vector<uint8_t>& b, std::size_t at) { return get16(b, at) | (get16(b, at + 2) << 16); }

uint32_t crc32(const uint8_t* data, std::size_t size, uint32_t crc = 0)
{
    // The lookup table is built once, on first use.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The value is inverted before and after the loop, so passing an earlier result as crc
    // continues that checksum over more bytes.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put32BE(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the chunk type and data but not the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32BE(out, crc32(out.data() + start, out.size() - start));
}

} // namespace

std::vector<uint8_t> EncodeBmp(const Picture& picture)
{
    const int w = picture.Width(), h = picture.Height();
    // Each row is padded to a multiple of four bytes: 781 pixels take 2343 bytes, rounded up to
    // 2344.
    const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(h);
    std::vector<uint8_t> out;
    // The 54 bytes are the 14-byte file header and the 40-byte info header.
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + imageBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(w));
    put32(out, static_cast<uint32_t>(h)); // positive: rows bottom up
    put16(out, 1);
    put16(out, 24);
    put32(out, 0); // no compression
    put32(out, imageBytes);
    put32(out, 3780); // 96 dots per inch
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    // Rows go bottom up to match the positive height written in the header.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t word = picture.Word(x, y);
            out.push_back(static_cast<uint8_t>(word));       // blue
            out.push_back(static_cast<uint8_t>(word >> 8));  // green
            out.push_back(static_cast<uint8_t>(word >> 16)); // red
        }
        for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> EncodePng(const Picture& picture)
{
    const int w = picture.Width(), h = picture.Height();
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32BE(header, static_cast<uint32_t>(w));
    put32BE(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    pngChunk(out, "IHDR", header);

    // The image data as a zlib stream of stored (uncompressed) blocks.
    std::vector<uint8_t> raw;
    // Each row is a filter byte followed by red, green and blue per pixel, top to bottom: 781
    // pixels make 2344 bytes a row.
    raw.reserve(static_cast<std::size_t>(h) * (static_cast<std::size_t>(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < w; ++x) {
            const uint32_t word = picture.Word(x, y);
            raw.push_back(static_cast<uint8_t>(word >> 16));
            raw.push_back(static_cast<uint8_t>(word >> 8));
            raw.push_back(static_cast<uint8_t>(word));
        }
    }
    // The two-byte zlib header, then stored blocks of at most 65535 bytes each. A block is a byte
    // that is 1 only on the last block, the length, its ones' complement, then the bytes. The
    // do-while writes one empty final block when the picture has no rows.
    std::vector<uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + len == raw.size();
        z.push_back(last ? 1 : 0);
        put16(z, static_cast<uint32_t>(len));
        put16(z, static_cast<uint32_t>(~len & 0xFFFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + len));
        at += len;
    } while (at < raw.size());
    // The stream ends with the Adler-32 checksum of the uncompressed bytes, b in the high half,
    // written big-endian.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32BE(z, (b << 16) | a);
    pngChunk(out, "IDAT", z);
    pngChunk(out, "IEND", {});
    return out;
}

std::optional<Picture> DecodeBmp(const std::vector<uint8_t>& b, int clipWidth, int clipHeight)
{
    // 26 bytes reach the core header's fields; the longer header is checked for 54 bytes below.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return std::nullopt;
    const uint32_t dataOffset = get32(b, 10);
    const uint32_t infoSize = get32(b, 14);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0, coloursUsed = 0;
    std::size_t paletteEntry = 4;
    // A 12-byte header gives 16-bit signed sizes and palette entries of three bytes instead of
    // four.
    if (infoSize == 12) { // the old core header
        width = static_cast<int16_t>(get16(b, 18));
        height = static_cast<int16_t>(get16(b, 20));
        bits = get16(b, 24);
        paletteEntry = 3;
    } else if (infoSize >= 40 && b.size() >= 54) {
        width = static_cast<int32_t>(get32(b, 18));
        height = static_cast<int32_t>(get32(b, 22));
        bits = get16(b, 28);
        compression = get32(b, 30);
        coloursUsed = get32(b, 46);
    } else {
        return std::nullopt;
    }
    // A negative height means rows are stored top down; its magnitude is the height.
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    // Bit fields are accepted only in the plain 8-8-8 layout most writers use.
    if (compression == 3 && bits == 32 && infoSize >= 52 && b.size() >= 14 + 52) {
        // The three masks sit right after the 40-byte info header, from byte 54 of the file.
        if (get32(b, 54) != 0x00FF0000u || get32(b, 58) != 0x0000FF00u || get32(b, 62) != 0x000000FFu)
            return std::nullopt;
    } else if (compression != 0) {
        return std::nullopt;
    }
    // Sizes over 32768 are refused, which bounds the row arithmetic below.
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return std::nullopt;

    std::vector<uint32_t> palette;
    if (bits <= 8) {
        // A zero used-colour count means the full 2^bits palette, and a larger count is capped at
        // 256. The palette starts right after the info header, each entry stored blue, green, red.
        const std::size_t count = coloursUsed ? std::min<std::size_t>(coloursUsed, 256) : (1u << bits);
        const std::size_t at = 14 + infoSize;
        if (at + count * paletteEntry > b.size())
            return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t e = at + i * paletteEntry;
            palette.push_back(0xFF000000u | (uint32_t{b[e + 2]} << 16) | (uint32_t{b[e + 1]} << 8) | b[e]);
        }
    }
    // Rows are padded to 32 bits: a 1-bit row 39 pixels wide takes (39 + 31) / 32 * 4 = 8 bytes.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // Checking dataOffset first keeps the subtraction from wrapping; together the two tests ensure
    // every row lies inside the bytes.
    if (dataOffset > b.size() || rowBytes * static_cast<std::size_t>(height) > b.size() - dataOffset)
        return std::nullopt;

    // A clip below 1 still keeps one pixel; pixels past the clip are neither stored nor read.
    const int keptWidth = static_cast<int>(std::min<int64_t>(width, std::max(clipWidth, 1)));
    const int keptHeight = static_cast<int>(std::min<int64_t>(height, std::max(clipHeight, 1)));
    Picture picture(keptWidth, keptHeight, Black);
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* line = b.data() + dataOffset + static_cast<std::size_t>(row) * rowBytes;
        // Bottom-up files count picture rows from the last file row.
        const int y = static_cast<int>(topDown ? row : height - 1 - row);
        if (y >= keptHeight)
            continue;
        for (int x = 0; x < keptWidth; ++x) {
            uint32_t word;
            // For 24 and 32 bits the bytes are blue, green, red, and any fourth byte is ignored;
            // alpha is always set opaque.
            if (bits >= 24) {
                const uint8_t* p = line + static_cast<std::size_t>(x) * (bits / 8);
                word = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            } else {
                // Packed pixels are read from the high bits of each byte first. Example with 4
                // bits at x = 3: bit 12, byte 1, shift 8 - 4 - 4 = 0, so the low nibble. An index
                // past the palette reads as opaque black.
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const unsigned shift = 8 - bits - (bit % 8);
                const unsigned index = (line[bit / 8] >> shift) & ((1u << bits) - 1);
                word = index < palette.size() ? palette[index] : 0xFF000000u;
            }
            picture.SetWord(x, y, word);
        }
    }
    return picture;
}

bool SavePicture(const std::string& path, const Picture& picture, std::string* error)
{
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only a name ending in ".png", in any case, selects PNG; any other name, with or without an
    // extension, is written as a bitmap.
    const bool png = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".png") == 0;
    const std::vector<uint8_t> bytes = png ? EncodePng(picture) : EncodeBmp(picture);
    return platform::writeFileAtomic(path, std::span<const uint8_t>(bytes), error);
}

std::optional<Picture> LoadBmpFile(const std::string& path, std::string* problem, int clipWidth, int clipHeight)
{
    // The largest bitmap the decoder accepts, 32768 x 32768 at 32 bits, and its headers.
    constexpr std::size_t Limit = std::size_t{32768} * 32768 * 4 + 4096;
    // A failed read reports the platform's description of the problem, and a failed decode reports
    // a fixed message; the clip is passed on to the decoder.
    const platform::FileBytes file = platform::readRegularFile(path, Limit);
    if (!file.ok()) {
        if (problem)
            *problem = platform::describeReadProblem(file.problem);
        return std::nullopt;
    }
    auto picture = DecodeBmp(file.bytes, clipWidth, clipHeight);
    if (!picture && problem)
        *problem = "not a bitmap picture this program can read";
    return picture;
}

} // namespace ca2d
