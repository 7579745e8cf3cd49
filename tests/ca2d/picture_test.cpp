/*
 * Tests Picture and its file formats. It covers the bitmap round trip with row padding, decoding
 * of a paletted top-down bitmap with clipping, and refusal of junk or truncated bytes. It also
 * checks that SavePicture picks PNG or BMP by extension, and that the colour file stores four
 * 32-bit colours in 16 bytes.
 */
#include "ca2d/colour_file.h"
#include "ca2d/picture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ca2d;

namespace {

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file into a byte vector, empty if it cannot be opened.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(Picture, BitmapRoundTripKeepsEveryPixel)
{
    Picture picture(5, 3, White); // an odd width: rows are padded
    picture.Set(0, 0, 0x0000FF);
    picture.Set(4, 2, 0x123456);
    picture.FillRect(1, 1, 2, 1, 0x00FF00);
    const auto bytes = EncodeBmp(picture);
    // A 54-byte header plus three rows: 5 pixels × 3 bytes is 15, padded to 16 so each row is a
    // multiple of four bytes.
    EXPECT_EQ(bytes.size(), 54u + 3 * 16);
    const auto back = DecodeBmp(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Width(), 5);
    ASSERT_EQ(back->Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back->At(x, y), picture.At(x, y)) << x << "," << y;
}

TEST(Picture, DecodesPalettedAndTopDownBitmapsAndRefusesJunk)
{
    // A 2 x 2 top-down 8-bit bitmap with a two-colour palette.
    std::vector<uint8_t> b(54 + 8 + 8, 0);
    // Writes a 32-bit little-endian value at a byte offset, as the bitmap headers store them.
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 62);
    put32(14, 40);
    put32(18, 2);
    // A negative height (−2) marks a top-down bitmap, so row 0 of the data is the picture's top
    // row.
    put32(22, static_cast<uint32_t>(-2));
    b[26] = 1;
    b[28] = 8;
    put32(46, 2);
    put32(54, 0x000000); // palette 0: black (blue, green, red, 0)
    put32(58, 0xFF0000); // palette 1: red
    // Rows pad to four bytes, so the top row starts at 62 and the bottom row at 66.
    b[62] = 1;           // top row: red, black
    b[66 + 1] = 1;       // bottom row: black, red
    const auto picture = DecodeBmp(b);
    ASSERT_TRUE(picture);
    // Palette entry 1 has only its red byte set and reads back as 0x0000FF, so picture colours
    // keep red in the low byte.
    EXPECT_EQ(picture->At(0, 0), 0x0000FFu);
    EXPECT_EQ(picture->At(1, 0), 0u);
    EXPECT_EQ(picture->At(1, 1), 0x0000FFu);

    // Clipped to its top-left corner.
    const auto corner = DecodeBmp(b, 1, 1);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->Width(), 1);
    EXPECT_EQ(corner->Height(), 1);
    EXPECT_EQ(corner->At(0, 0), 0x0000FFu);

    for (auto junk : {std::vector<uint8_t>{'B', 'M'}, std::vector<uint8_t>(100, 0)})
        EXPECT_FALSE(DecodeBmp(junk));
    auto truncated = EncodeBmp(Picture(10, 10));
    truncated.resize(truncated.size() - 1);
    // Dropping a single byte from a valid bitmap is enough for it to be refused.
    EXPECT_FALSE(DecodeBmp(truncated));
}

class PictureFiles : public testing_support::TempFolderTest {};

TEST_F(PictureFiles, SaveChoosesTheFormatByExtension)
{
    Picture picture(4, 4, 0x00FF00);
    const std::string png = (dir / "p.PNG").string(), bmp = (dir / "p.bmp").string();
    ASSERT_TRUE(SavePicture(png, picture));
    ASSERT_TRUE(SavePicture(bmp, picture));
    const auto pngBytes = ReadAll(png);
    ASSERT_GE(pngBytes.size(), 8u);
    // The first eight bytes must be the standard PNG signature.
    EXPECT_EQ(std::vector<uint8_t>(pngBytes.begin(), pngBytes.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(LoadBmpFile(bmp)->At(3, 3), 0x00FF00u);
    std::string problem;
    EXPECT_FALSE(LoadBmpFile(png, &problem));
    EXPECT_EQ(problem, "not a bitmap picture this program can read");
}

TEST_F(PictureFiles, ColourFileDefaultsBytesAndShortFiles)
{
    const std::string path = (dir / ColourFileName).string();
    ASSERT_TRUE(WriteColourFile(path, DefaultCellColours));
    // Four colours of four bytes each, low byte first.
    EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{0xC0, 0xC0, 0xC0, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x00,
                                                   0x00, 0xFF, 0x00, 0x00, 0x00}));
    const CellColours odd{1, 2, 0x80000003u, 4};
    ASSERT_TRUE(WriteColourFile(path, odd));
    // The high byte of 0x80000003 survives the round trip.
    EXPECT_EQ(ReadColourFile(path), odd);

    EXPECT_FALSE(ReadColourFile(write("short.clr", std::vector<uint8_t>(15, 1))));
    EXPECT_FALSE(ReadColourFile((dir / "missing.clr").string()));
    std::vector<uint8_t> longer(20, 0);
    longer[12] = 9;
    // A file longer than 16 bytes is read from its first 16, and bytes 12 to 15 hold the
    // overpopulated colour.
    EXPECT_EQ(ReadColourFile(write("long.clr", longer))->Overpopulated, 9u);
}
