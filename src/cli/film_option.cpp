/*
 * CommandFilm reads the film options when it is built. A command then calls Open once with its
 * natural picture size, Offer after each generation and Finish at the end. Without --film, writer_
 * stays empty and every later call does nothing. last_ holds the last generation written, so Due
 * and Finish never add the same one twice. FilmColours and CellFrame help commands build frames
 * from cell colours.
 */
#include "cli/film_option.h"

namespace cli {

OptionParser& AddFilmOptions(OptionParser& parser, const FilmHelp& help)
{
    return parser
        .Text("--film", "FILE.mp4|DIR",
              std::string("film what the window would show: an MP4 film, or numbered PNG pictures in DIR") +
                  (help.display ? " (needs a display)" : ""))
        .Integer("--film-every", "N", std::string("film every N-th ") + help.step + " (default 1)", 1)
        .Text("--film-size", "WxH", std::string("the film's picture size (default: ") + help.size + ")");
}

CommandFilm::CommandFilm(const ParsedOptions& options)
{
    path_ = options.Text("--film");
    // This check runs before the --film-size parse, so a stray size is refused for its missing
    // --film first.
    if (!path_ && (options.Has("--film-every") || options.Has("--film-size")))
        throw UsageError("--film-every and --film-size go with --film");
    if (path_ && path_->empty())
        throw UsageError("--film needs a file name ending .mp4 or a folder");
    // Due keeps generations where n % every_ is 0: with 3 these are 0, 3, 6 and so on.
    every_ = options.Integer("--film-every").value_or(1);
    // The same reading of WxH as the windows' film size.
    if (const auto text = options.Text("--film-size")) {
        film::FilmSize size;
        if (!film::ParseFilmSize(*text, size, MinFilmSide, MaxFilmSide))
            throw UsageError("--film-size: '" + *text + "' is not WxH with sides from " + std::to_string(MinFilmSide) +
                             " to " + std::to_string(MaxFilmSide));
        size_ = size;
    }
}

CommandFilm::~CommandFilm() = default;

void CommandFilm::Open(film::FilmSize natural)
{
    if (!path_)
        return;
    std::string error;
    // A --film-size value always wins over the command's natural size.
    writer_ = film::FilmWriter::Open(*path_, size_.value_or(natural), error);
    if (!writer_)
        throw UsageError("--film: " + error);
}

void CommandFilm::Offer(int64_t n, const std::function<film::Frame()>& draw)
{
    if (Due(n))
        Add(n, draw());
}

void CommandFilm::Finish(int64_t n, const std::function<film::Frame()>& draw)
{
    if (!writer_)
        return;
    // With every_ 10 and a run ending at 25, last_ is 20, so 25 is drawn and added. Ending at 30,
    // it is in already.
    if (n != last_)
        Add(n, draw());
    std::string error;
    const bool closed = writer_->Close(error);
    // The writer is dropped before any error is thrown, so later Offer and Finish calls find no
    // writer and do nothing.
    writer_.reset();
    if (!closed)
        throw UsageError("--film: " + error);
}

void CommandFilm::Add(int64_t n, const film::Frame& frame)
{
    std::string error;
    if (!writer_->Add(frame, error))
        throw UsageError("--film: " + error);
    // last_ moves only after a successful add.
    last_ = n;
}

const app::Settings& FilmColours()
{
    // Built once, on the first call, from the defaults a fresh options file holds.
    static const app::Settings settings = [] {
        app::Settings s;
        app::SetDefaults(s);
        return s;
    }();
    return settings;
}

film::Frame CellFrame(const std::vector<uint32_t>& cells, int width, int height)
{
    // The row stride is width * 4 because every cell is one 4-byte word.
    return film::Frame{reinterpret_cast<const uint8_t*>(cells.data()), width, height, width * 4,
                       film::PixelFormat::Rgb32};
}

} // namespace cli
