/*
 * Tests the film writer, which records a run of frames either as an .mp4 file or as a folder of
 * numbered PNG pictures; the case of the path's extension does not matter, and a path without an
 * extension means a folder. Each test opens a writer in the temporary folder, hands it one-colour
 * frames built by Picture, closes it and reads the result back with DecodeFilm. The writer must be
 * used in order: Open, then Add, then Close. A writer dropped without Close still finishes its
 * film, Add after Close is refused, and a second Close succeeds. Paths, frames and size texts that
 * cannot be used are refused with an error text before anything is written.
 */
#include "film/film_writer.h"
#include "support/film_decode.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using film::FilmSize;
using film::FilmWriter;
using film::Frame;
using film::PixelFormat;

using Rgb = testing_support::DecodedRgb;
using Decoded = testing_support::DecodedFilm;

Decoded Decode(const std::string& path) { return testing_support::DecodeFilm(path); }

// A picture of one colour in either pixel layout.
struct Picture {
    std::vector<uint8_t> bytes;
    Frame frame;
    // Rgb24 writes three bytes per pixel in r, g, b order. Rgb32 copies the word 0xff, r, g, b in
    // the machine's own byte order, so on a little-endian machine memory holds b, g, r, 0xff.
    Picture(int width, int height, PixelFormat format, Rgb colour)
    {
        const int size = format == PixelFormat::Rgb24 ? 3 : 4;
        bytes.resize(static_cast<std::size_t>(width * height * size));
        for (int i = 0; i < width * height; ++i) {
            uint8_t* p = bytes.data() + i * size;
            if (format == PixelFormat::Rgb24) {
                p[0] = uint8_t(colour.r), p[1] = uint8_t(colour.g), p[2] = uint8_t(colour.b);
            } else {
                const uint32_t word =
                    0xff000000u | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | uint32_t(colour.b);
                std::memcpy(p, &word, 4);
            }
        }
        // The frame points into bytes, so it is valid only while this Picture lives. Its stride is
        // one row of bytes: for a 64-pixel-wide Rgb24 picture that is 64 * 3 = 192.
        frame = Frame{bytes.data(), width, height, width * size, format};
    }
};

// Frame i takes Colours[i / 10], so thirty frames make three runs of ten frames each: red, then
// green, then blue.
constexpr std::array<Rgb, 3> Colours{{{220, 20, 20}, {20, 200, 30}, {30, 40, 210}}};

// The slack allows for a lossy codec shifting colours. A slack of 0 demands the exact bytes, as a
// PNG picture must give.
void ExpectNear(const Rgb& seen, const Rgb& meant, int slack)
{
    EXPECT_NEAR(seen.r, meant.r, slack);
    EXPECT_NEAR(seen.g, meant.g, slack);
    EXPECT_NEAR(seen.b, meant.b, slack);
}

class FilmWriterTest : public testing_support::TempFolderTest {};

struct FilmCase {
    const char* name;
    PixelFormat format;
    int frameWidth, frameHeight; // the pictures handed over
    FilmSize size;               // the film asked for
    int expectWidth, expectHeight;
};

TEST_F(FilmWriterTest, Mp4DecodesToItsFramesSizeAndColours)
{
    // The mp4 film rounds each odd side up to the next even number, so 33x17 becomes 34x18.
    // Pictures of another size are scaled to the film, so 20x10 pictures fill an 80x40 film.
    const FilmCase cases[] = {
        {"rgb24", PixelFormat::Rgb24, 64, 48, {64, 48}, 64, 48},
        {"rgb32", PixelFormat::Rgb32, 64, 48, {64, 48}, 64, 48},
        {"odd sides round up", PixelFormat::Rgb32, 33, 17, {33, 17}, 34, 18},
        {"pictures scaled to the film", PixelFormat::Rgb24, 20, 10, {80, 40}, 80, 40},
    };
    for (const FilmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / (std::string(c.name) + ".mp4")).string();
        std::string error;
        auto writer = FilmWriter::Open(path, c.size, error);
        ASSERT_TRUE(writer) << error;
        EXPECT_EQ(writer->Size().width, c.expectWidth);
        const int frames = 30; // more than the encoder holds back before it writes
        for (int i = 0; i < frames; ++i) {
            Picture picture(c.frameWidth, c.frameHeight, c.format, Colours[std::size_t(i / 10)]);
            ASSERT_TRUE(writer->Add(picture.frame, error)) << error;
        }
        ASSERT_TRUE(writer->Close(error)) << error;
        EXPECT_EQ(writer->Frames(), frames);

        const Decoded film = Decode(path);
        ASSERT_TRUE(film.opened);
        // Either codec is accepted, as long as the decoded film matches the name the writer
        // reports.
        EXPECT_EQ(film.codec, writer->CodecName() == "h264" ? "h264" : "mpeg4");
        EXPECT_EQ(film.frames, frames);
        EXPECT_EQ(film.width, c.expectWidth);
        EXPECT_EQ(film.height, c.expectHeight);
        ASSERT_EQ(film.middles.size(), std::size_t(frames));
        // This checks frames 0, 9, 18 and 27, whose colours are Colours[0], [0], [1] and [2].
        for (int i = 0; i < frames; i += 9)
            ExpectNear(film.middles[std::size_t(i)], Colours[std::size_t(i / 10)], 16);
    }
}

// Leaving the scope destroys the writer without a Close, yet all five frames can still be decoded
// afterwards.
TEST_F(FilmWriterTest, AFilmLeftWithoutCloseIsFinishedWhenTheWriterGoes)
{
    const std::string path = (dir / "dropped.mp4").string();
    std::string error;
    {
        auto writer = FilmWriter::Open(path, {32, 32}, error);
        ASSERT_TRUE(writer) << error;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(writer->Add(Picture(32, 32, PixelFormat::Rgb24, Colours[0]).frame, error));
    }
    EXPECT_EQ(Decode(path).frames, 5);
}

TEST_F(FilmWriterTest, PngFolderHoldsNumberedPicturesOfExactColour)
{
    const std::string path = (dir / "frames").string();
    std::string error;
    auto writer = FilmWriter::Open(path, {24, 16}, error);
    ASSERT_TRUE(writer) << error;
    EXPECT_EQ(writer->CodecName(), "png");
    // The middle frame is Rgb32, so the folder's pictures must come out the same whichever layout
    // each frame came in.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer->Add(
            Picture(24, 16, i == 1 ? PixelFormat::Rgb32 : PixelFormat::Rgb24, Colours[std::size_t(i)]).frame, error))
            << error;
    ASSERT_TRUE(writer->Close(error)) << error;

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 3);
    for (int i = 0; i < 3; ++i) {
        // Picture names count from 1, so the first frame is saved as frame000001.png.
        const Decoded picture = Decode((std::filesystem::path(path) / film::PictureName(i + 1)).string());
        ASSERT_TRUE(picture.opened) << film::PictureName(i + 1);
        EXPECT_EQ(picture.width, 24);
        EXPECT_EQ(picture.height, 16);
        ExpectNear(picture.middles.at(0), Colours[std::size_t(i)], 0);
    }
    EXPECT_EQ(film::PictureName(1), "frame000001.png");
}

TEST_F(FilmWriterTest, PathsThatCannotBeWrittenAreRefusedBeforeAnyFrame)
{
    const std::string file = write("plain.txt", {'x'});
    const std::string oldFilm = (dir / "old").string();
    std::filesystem::create_directories(oldFilm);
    // A folder that already holds a picture named like a film's first frame counts as an earlier
    // film, and it is refused.
    write("old/" + film::PictureName(1), {'p'});
    struct Case {
        std::string path;
        std::string says;
    } cases[] = {
        {file + "/film.mp4", file + "/film.mp4"},          // a folder that is a file
        {file + "/frames", "cannot write pictures into"},  // the same for a picture folder
        {file, "it is a file, not a folder"},              // a picture folder that is a file
        {oldFilm, "already holds the pictures of a film"}, // never mixed with an earlier film
        {(dir / "film.avi").string(), "a film is a .mp4 file or a folder"},
        {"", "no film name given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(FilmWriter::Open(c.path, {32, 32}, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    // A zero side is refused, and the file is not even created.
    EXPECT_FALSE(FilmWriter::Open((dir / "zero.mp4").string(), {0, 32}, error));
    EXPECT_FALSE(std::filesystem::exists(dir / "zero.mp4"));
}

TEST_F(FilmWriterTest, BadPicturesAreRefusedAndAClosedFilmTakesNoMore)
{
    std::string error;
    auto writer = FilmWriter::Open((dir / "a.mp4").string(), {32, 32}, error);
    ASSERT_TRUE(writer) << error;
    // Null pixel data is refused. Further down, a stride of 10 is shorter than one row of 32 Rgb24
    // pixels, which needs 96 bytes, and it is refused too.
    EXPECT_FALSE(writer->Add(Frame{nullptr, 32, 32, 96, PixelFormat::Rgb24}, error));
    Picture picture(32, 32, PixelFormat::Rgb24, Colours[0]);
    Frame shortRows = picture.frame;
    shortRows.stride = 10;
    EXPECT_FALSE(writer->Add(shortRows, error));
    // The refused frames are not counted: the decoded film holds only this one.
    EXPECT_TRUE(writer->Add(picture.frame, error)) << error;
    EXPECT_TRUE(writer->Close(error)) << error;
    EXPECT_FALSE(writer->Add(picture.frame, error));
    EXPECT_TRUE(writer->Close(error)); // twice is harmless
    EXPECT_EQ(Decode((dir / "a.mp4").string()).frames, 1);
}

TEST(FilmSizeText, ReadsWidthByHeight)
{
    struct Case {
        const char* text;
        bool ok;
        int width, height;
    } cases[] = {
        {"640x480", true, 640, 480}, {"16x16", true, 16, 16}, {"8192x16", true, 8192, 16},    {"15x100", false, 0, 0},
        {"8193x100", false, 0, 0},   {"640", false, 0, 0},    {"x480", false, 0, 0},          {"640x", false, 0, 0},
        {"64x48x2", false, 0, 0},    {"-64x48", false, 0, 0}, {"99999999999x4", false, 0, 0},
    };
    for (const Case& c : cases) {
        film::FilmSize size;
        EXPECT_EQ(film::ParseFilmSize(c.text, size), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(size.width, c.width) << c.text;
            EXPECT_EQ(size.height, c.height) << c.text;
        }
    }
    // The extension is matched without regard to case.
    EXPECT_EQ(film::KindOf("a/b.MP4"), film::FilmKind::Mp4);
    EXPECT_EQ(film::KindOf("a/b"), film::FilmKind::PngFolder);
}

} // namespace
