#pragma once

// --film FILE.mp4|DIR [--film-every N] [--film-size WxH]: a film of what a
// command's world shows, drawn as its window draws it. The film holds the
// start (where the world has one), every N-th generation or frame and the
// last one; a path that cannot be written is refused before the run starts.

#include "app/settings.h"
#include "cli/option_parser.h"
#include "film/film_writer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// The sides --film-size takes.
inline constexpr int MinFilmSide = 16, MaxFilmSide = 8192;

// How a command's --help tells its film options.
struct FilmHelp {
    const char* step = "generation";           // what --film-every counts
    const char* size = "the window's picture"; // the pictures' size without --film-size
    bool display = false;                      // drawn through OpenGL: a display is needed
};

// Adds the three film options to a command.
OptionParser& AddFilmOptions(OptionParser& parser, const FilmHelp& help = {});

class CommandFilm {
public:
    // Reads the options; --film-every or --film-size without --film, or a
    // size that is not WxH, is a UsageError.
    explicit CommandFilm(const ParsedOptions& options);
    ~CommandFilm();

    bool Wanted() const { return path_.has_value(); }
    // The size --film-size asks for, for commands that draw at any size.
    const std::optional<film::FilmSize>& Size() const { return size_; }

    // Creates the film for pictures of `natural` size (--film-size replaces
    // it); throws UsageError when it cannot be written.
    void Open(film::FilmSize natural);

    // Whether generation `n` (0: the start) goes into the film.
    bool Due(int64_t n) const { return writer_ && n % every_ == 0 && n != last_; }
    // Adds the picture of generation `n` when it is due; `draw` is asked for
    // it only then. Throws UsageError when it cannot be written.
    void Offer(int64_t n, const std::function<film::Frame()>& draw);
    // Adds generation `n` unless it is in already, and closes the film.
    void Finish(int64_t n, const std::function<film::Frame()>& draw);

private:
    void Add(int64_t n, const film::Frame& frame);

    std::optional<std::string> path_;
    std::optional<film::FilmSize> size_;
    int64_t every_ = 1;
    int64_t last_ = -1;
    std::unique_ptr<film::FilmWriter> writer_;
};

// The settings a fresh options file holds: the colours the windows paint with.
const app::Settings& FilmColours();

// A picture of one 32-bit word (0xFFRRGGBB) a cell, row-major.
film::Frame CellFrame(const std::vector<uint32_t>& cells, int width, int height);

// A colour of the settings (0x00BBGGRR) as such a word.
constexpr uint32_t CellWord(uint32_t colour)
{
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

} // namespace cli
