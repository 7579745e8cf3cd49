#pragma once

// Films of what a world shows: frames of one fixed size, written either as an
// MP4 film (H.264 where the FFmpeg libraries have an encoder for it, MPEG-4
// Part 2 otherwise) or as a folder of numbered PNG pictures. Qt-free: frames
// come in as bytes, so the windows, vyre-cli and the tests share one writer.
//
//   std::string error;
//   auto writer = film::FilmWriter::Open("run.mp4", {640, 480}, error);
//   if (!writer) report(error);                 // nothing written, no frame taken
//   writer->Add(film::Frame{...}, error);       // once per picture
//   writer->Close(error);                       // the film is complete and plays
//
// Frames whose size differs from the film's are scaled to it (nearest
// neighbour, so a cell stays a crisp block). An MP4 film has even sides (the
// colour format asks for them): an odd side is rounded up by one.

#include <cstdint>
#include <memory>
#include <string>

namespace film {

enum class PixelFormat {
    Rgb24, // three bytes a pixel: red, green, blue
    Rgb32, // one 32-bit word a pixel, 0xAARRGGBB in the machine's byte order (alpha ignored)
};

// One picture, borrowed for the length of the call that takes it.
struct Frame {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from the start of one row to the next
    PixelFormat format = PixelFormat::Rgb24;
};

struct FilmSize {
    int width = 0;
    int height = 0;
};

enum class FilmKind { Mp4, PngFolder };

// The kind a path asks for: a name ending ".mp4" (in any case) is a film,
// anything else a folder of pictures.
FilmKind KindOf(const std::string& path);

// Reads "WxH" (sides from `lowest` to `highest`); false when it is not.
bool ParseFilmSize(const std::string& text, FilmSize& size, int lowest = 16, int highest = 8192);

// Whether Open would succeed for `path` now, without leaving anything behind
// (a picture folder it had to make stays); false with `error` set when not.
// For a film chosen before the size of its pictures is known.
bool CanWrite(const std::string& path, std::string& error);

// Frames per second of the films written (the rate a player shows them at).
inline constexpr int FramesPerSecond = 25;

class FilmWriter {
public:
    // Creates the film file or the picture folder at once, so a path that
    // cannot be written is known before any frame is drawn. Returns null and
    // sets `error` (one line naming the path and the reason) when it cannot.
    // A folder that already holds pictures of an earlier film is refused
    // rather than mixed with it.
    static std::unique_ptr<FilmWriter> Open(const std::string& path, FilmSize size, std::string& error);

    // Finishes the film if Close was not called (errors are lost then).
    virtual ~FilmWriter();

    // Adds one picture. False with `error` set when it cannot be encoded or
    // written; the writer takes no more frames after a failure.
    virtual bool Add(const Frame& frame, std::string& error) = 0;

    // Writes what the encoder still holds and the film's index, and closes
    // the file: the film then plays. Calling it again does nothing.
    virtual bool Close(std::string& error) = 0;

    // Frames taken so far.
    int64_t Frames() const { return frames_; }
    // The size of the pictures in the film (an MP4's even sides).
    FilmSize Size() const { return size_; }
    const std::string& Path() const { return path_; }
    // "h264", "mpeg4" or "png".
    virtual std::string CodecName() const = 0;

protected:
    FilmWriter(std::string path, FilmSize size) : path_(std::move(path)), size_(size) {}
    std::string path_;
    FilmSize size_;
    int64_t frames_ = 0;
};

// The name of the n-th picture (from 1) in a picture folder: "frame000001.png".
std::string PictureName(int64_t n);

} // namespace film
