/*
 * Writes a run's pictures either as an MP4 film or as numbered PNG files in a folder, chosen by
 * the path's ending. FilmWriter::Open checks the path and size, builds an Mp4Writer or a
 * PngFolderWriter, and calls its Start. Each Add converts one picture through a Converter into the
 * writer's own frame and encodes it, and Close finishes the output. After the first failed encode
 * or write, a writer keeps the reason in failure_, and every later Add or Close reports it.
 */
#include "film/film_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace film {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string AvError(int code)
{
    // AV_ERROR_MAX_STRING_SIZE is the buffer size the library provides for its error texts.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The libraries talk on stderr at every film; only their errors are wanted.
void QuietLibraries()
{
    // A function-local static is initialised once, so the log level is set at the first Open and
    // never again.
    static const bool once = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)once;
}

AVPixelFormat SourceFormat(PixelFormat format)
{
    // Any format other than Rgb24 is read as 32-bit pixels with one unused byte, the library's
    // 0RGB32 layout.
    return format == PixelFormat::Rgb24 ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_0RGB32;
}

bool FrameUsable(const Frame& frame, std::string& error)
{
    const int bytes = frame.format == PixelFormat::Rgb24 ? 3 : 4;
    // The stride must hold a whole row: a 100-pixel Rgb24 picture needs at least 300 bytes per
    // row, and a four-byte one needs 400.
    if (!frame.data || frame.width < 1 || frame.height < 1 || frame.stride < frame.width * bytes) {
        error = "the picture to film is empty or its rows are too short";
        return false;
    }
    return true;
}

// Converts (and scales) pictures into an AVFrame of the film's size and format.
class Converter {
public:
    ~Converter()
    {
        sws_freeContext(context_);
        av_frame_free(&source_);
    }

    bool Convert(const Frame& frame, AVFrame* target, std::string& error)
    {
        // The cached context is reused while sizes and formats stay the same and is rebuilt when
        // they change. SWS_POINT scales by nearest pixel, so single cells keep hard edges.
        context_ = sws_getCachedContext(context_, frame.width, frame.height, SourceFormat(frame.format), target->width,
                                        target->height, static_cast<AVPixelFormat>(target->format), SWS_POINT, nullptr,
                                        nullptr, nullptr);
        if (!context_) {
            error = "the picture cannot be converted for the film";
            return false;
        }
        // The scaler's vector code may read a little past a row's end: the
        // picture goes through a padded copy first, never read in place.
        const AVPixelFormat format = SourceFormat(frame.format);
        // The padded copy is reallocated only when the picture's size or format changes. An
        // allocation failure returns false with error left empty, which both Add methods report as
        // out of memory.
        if (!source_ || source_->width != frame.width || source_->height != frame.height || source_->format != format) {
            av_frame_free(&source_);
            source_ = av_frame_alloc();
            if (!source_)
                return false;
            source_->width = frame.width;
            source_->height = frame.height;
            source_->format = format;
            if (av_frame_get_buffer(source_, 64) < 0) {
                av_frame_free(&source_);
                return false;
            }
        }
        const int rowBytes = frame.width * (frame.format == PixelFormat::Rgb24 ? 3 : 4);
        // Copies rowBytes of each row from the caller's stride into the padded rows, then scales
        // into the target.
        av_image_copy_plane(source_->data[0], source_->linesize[0], frame.data, frame.stride, rowBytes, frame.height);
        sws_scale(context_, source_->data, source_->linesize, 0, frame.height, target->data, target->linesize);
        return true;
    }

private:
    SwsContext* context_ = nullptr;
    AVFrame* source_ = nullptr;
};

AVFrame* NewFrame(int width, int height, AVPixelFormat format)
{
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return nullptr;
    frame->width = width;
    frame->height = height;
    frame->format = format;
    // On failure av_frame_free also sets frame to null, so the caller gets nullptr.
    if (av_frame_get_buffer(frame, 0) < 0)
        av_frame_free(&frame);
    return frame;
}

class Mp4Writer final : public FilmWriter {
public:
    Mp4Writer(std::string path, FilmSize size) : FilmWriter(std::move(path), size) {}
    // Close first finishes a film still open. Release then frees what Start allocated, which also
    // covers a Start that failed part way.
    ~Mp4Writer() override
    {
        std::string ignored;
        Close(ignored);
        Release();
    }

    bool Start(std::string& error)
    {
        const std::string where = "cannot write the film " + path_ + ": ";
        // The MP4 muxer is chosen by name, not guessed from the path.
        if (avformat_alloc_output_context2(&format_, nullptr, "mp4", path_.c_str()) < 0 || !format_) {
            error = where + "the MP4 container is not available";
            return false;
        }
        // H.264 is preferred, with MPEG-4 as the fallback when no H.264 encoder is present.
        codec_ = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!codec_)
            codec_ = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!codec_) {
            error = where + "no H.264 or MPEG-4 encoder is available";
            return false;
        }
        stream_ = avformat_new_stream(format_, nullptr);
        encoder_ = avcodec_alloc_context3(codec_);
        packet_ = av_packet_alloc();
        picture_ = NewFrame(size_.width, size_.height, AV_PIX_FMT_YUV420P);
        if (!stream_ || !encoder_ || !packet_ || !picture_) {
            error = where + "out of memory";
            return false;
        }
        encoder_->width = size_.width;
        encoder_->height = size_.height;
        encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
        // With a time base of one frame, a picture's pts is simply its index. gop_size gives one
        // key frame per FramesPerSecond pictures, that is one per second of film.
        encoder_->time_base = AVRational{1, FramesPerSecond};
        encoder_->framerate = AVRational{FramesPerSecond, 1};
        encoder_->gop_size = FramesPerSecond;
        if (codec_->id == AV_CODEC_ID_H264) {
            // Fast enough to keep up with a window, sharp enough for single cells.
            av_opt_set(encoder_->priv_data, "preset", "veryfast", 0);
            av_opt_set(encoder_->priv_data, "crf", "18", 0);
        } else {
            // MPEG-4 uses a fixed quantiser of 3 instead of a rate target.
            encoder_->flags |= AV_CODEC_FLAG_QSCALE;
            encoder_->global_quality = FF_QP2LAMBDA * 3;
        }
        // Containers that ask for global headers get the codec headers in the stream's extradata
        // rather than in each key frame.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int code = avcodec_open2(encoder_, codec_, nullptr);
        if (code < 0) {
            error = where + "the encoder does not start (" + AvError(code) + ")";
            return false;
        }
        // The stream copies the encoder's parameters only after avcodec_open2 has filled them in.
        stream_->time_base = encoder_->time_base;
        avcodec_parameters_from_context(stream_->codecpar, encoder_);
        code = avio_open(&format_->pb, path_.c_str(), AVIO_FLAG_WRITE);
        if (code < 0) {
            error = where + AvError(code);
            return false;
        }
        // Writing the header may change the stream's time base, which is why Encode rescales every
        // packet. If the header fails, the output is closed and the file at path_ is removed.
        code = avformat_write_header(format_, nullptr);
        if (code < 0) {
            error = where + AvError(code);
            avio_closep(&format_->pb);
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
            return false;
        }
        open_ = true;
        return true;
    }

    bool Add(const Frame& frame, std::string& error) override
    {
        // Usable fails with the stored failure, or with a "closed" message after Close or a failed
        // Start.
        if (!Usable(error) || !FrameUsable(frame, error))
            return false;
        // The encoder may still hold a reference to the previous picture's buffer.
        // av_frame_make_writable then gives picture_ a buffer of its own, so the conversion never
        // overwrites a frame not yet encoded.
        if (av_frame_make_writable(picture_) < 0 || !converter_.Convert(frame, picture_, error))
            return Fail(error.empty() ? "out of memory" : error, error);
        picture_->pts = frames_;
        if (!Encode(picture_, error))
            return false;
        // frames_ counts only pictures that were encoded and written, so a failed Add leaves the
        // next pts unchanged.
        ++frames_;
        return true;
    }

    bool Close(std::string& error) override
    {
        // When not open, Close returns true unless a failure is stored, which is then returned as
        // the error. A second Close, such as the destructor's, therefore does nothing more.
        if (!open_)
            return failure_.empty() || (error = failure_, false);
        // After a failure the encoder is not flushed, but the trailer is still written and the
        // file closed. Only the first error met here is reported, and if none was, the stored
        // failure is.
        bool ok = failure_.empty() && Encode(nullptr, error);
        const int code = av_write_trailer(format_);
        if (code < 0 && ok) {
            error = "cannot finish the film " + path_ + ": " + AvError(code);
            ok = false;
        }
        if (avio_closep(&format_->pb) < 0 && ok) {
            error = "cannot finish the film " + path_;
            ok = false;
        }
        open_ = false;
        if (!ok && error.empty())
            error = failure_;
        return ok;
    }

    std::string CodecName() const override { return codec_ && codec_->id == AV_CODEC_ID_H264 ? "h264" : "mpeg4"; }

private:
    bool Usable(std::string& error) const
    {
        if (!failure_.empty())
            error = failure_;
        else if (!open_)
            error = "the film " + path_ + " is closed";
        return failure_.empty() && open_;
    }

    bool Fail(const std::string& why, std::string& error)
    {
        failure_ = why;
        error = why;
        return false;
    }

    // Sends a picture (null: the end) and writes every packet the encoder has ready.
    bool Encode(AVFrame* picture, std::string& error)
    {
        // A null picture starts draining: receive_packet then hands out the remaining packets and
        // returns EOF once none are left.
        int code = avcodec_send_frame(encoder_, picture);
        if (code < 0)
            return Fail("cannot encode the film " + path_ + ": " + AvError(code), error);
        for (;;) {
            code = avcodec_receive_packet(encoder_, packet_);
            // EAGAIN means the encoder needs more pictures before it yields a packet, and EOF
            // means draining is complete.
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return true;
            if (code < 0)
                return Fail("cannot encode the film " + path_ + ": " + AvError(code), error);
            // Every picture lasts one frame: without it the film's length (and
            // the edit list players follow) would leave out the last picture.
            if (packet_->duration <= 0)
                packet_->duration = 1;
            // Packets carry times in the encoder's 1/FramesPerSecond base, but the muxer needs
            // them in the stream's own time base.
            av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            // av_interleaved_write_frame takes over the packet's data and leaves packet_ blank for
            // the next receive.
            code = av_interleaved_write_frame(format_, packet_);
            if (code < 0)
                return Fail("cannot write the film " + path_ + ": " + AvError(code), error);
        }
    }

    void Release()
    {
        if (format_ && format_->pb)
            avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
        avcodec_free_context(&encoder_);
        av_packet_free(&packet_);
        av_frame_free(&picture_);
    }

    AVFormatContext* format_ = nullptr;
    const AVCodec* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* picture_ = nullptr;
    Converter converter_;
    bool open_ = false;
    std::string failure_;
};

class PngFolderWriter final : public FilmWriter {
public:
    PngFolderWriter(std::string path, FilmSize size) : FilmWriter(std::move(path), size) {}
    ~PngFolderWriter() override
    {
        avcodec_free_context(&encoder_);
        av_packet_free(&packet_);
        av_frame_free(&picture_);
    }

    bool Start(std::string& error)
    {
        namespace fs = std::filesystem;
        const std::string where = "cannot write pictures into " + path_ + ": ";
        std::error_code ec;
        // create_directories also makes missing parents. Success is judged by is_directory
        // afterwards, and ec only supplies the message.
        fs::create_directories(path_, ec);
        if (!fs::is_directory(path_)) {
            error = where + (fs::exists(path_) ? std::string("it is a file, not a folder")
                                               : (ec ? ec.message() : std::string("the folder cannot be made")));
            return false;
        }
        // The folder needs write and search permission before picture files can be created inside
        // it.
        if (::access(path_.c_str(), W_OK | X_OK) != 0) {
            error = where + "the folder is not writable";
            return false;
        }
        // A folder that already holds frame000001.png is refused, since Add would overwrite those
        // pictures one by one.
        if (fs::exists(fs::path(path_) / PictureName(1))) {
            error = where + "it already holds the pictures of a film (" + PictureName(1) +
                    "); choose an empty or new folder";
            return false;
        }
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
        if (!codec) {
            error = where + "no PNG encoder is available";
            return false;
        }
        encoder_ = avcodec_alloc_context3(codec);
        packet_ = av_packet_alloc();
        picture_ = NewFrame(size_.width, size_.height, AV_PIX_FMT_RGB24);
        if (!encoder_ || !packet_ || !picture_) {
            error = where + "out of memory";
            return false;
        }
        encoder_->width = size_.width;
        encoder_->height = size_.height;
        encoder_->pix_fmt = AV_PIX_FMT_RGB24;
        encoder_->time_base = AVRational{1, FramesPerSecond};
        const int code = avcodec_open2(encoder_, codec, nullptr);
        if (code < 0) {
            error = where + "the PNG encoder does not start (" + AvError(code) + ")";
            return false;
        }
        open_ = true;
        return true;
    }

    bool Add(const Frame& frame, std::string& error) override
    {
        if (!failure_.empty() || !open_) {
            error = failure_.empty() ? "the picture folder " + path_ + " is closed" : failure_;
            return false;
        }
        if (!FrameUsable(frame, error))
            return false;
        if (av_frame_make_writable(picture_) < 0 || !converter_.Convert(frame, picture_, error))
            return Fail(error.empty() ? "out of memory" : error, error);
        picture_->pts = frames_;
        // The PNG encoder yields one packet per picture, so one send and one receive make a whole
        // file. Any negative code, EAGAIN included, fails the picture.
        int code = avcodec_send_frame(encoder_, picture_);
        if (code >= 0)
            code = avcodec_receive_packet(encoder_, packet_);
        if (code < 0)
            return Fail("cannot encode a picture for " + path_ + ": " + AvError(code), error);
        // Files are numbered from 1, so the first picture is frame000001.png.
        const std::string name = (std::filesystem::path(path_) / PictureName(frames_ + 1)).string();
        std::FILE* file = std::fopen(name.c_str(), "wb");
        bool written = file && std::fwrite(packet_->data, 1, static_cast<std::size_t>(packet_->size), file) ==
                                   static_cast<std::size_t>(packet_->size);
        // fclose is checked as well, since buffered data may only fail to reach the disk when the
        // file is closed.
        if (file)
            written = std::fclose(file) == 0 && written;
        av_packet_unref(packet_);
        if (!written)
            return Fail("cannot write " + name, error);
        ++frames_;
        return true;
    }

    bool Close(std::string& error) override
    {
        // Every picture is already a finished file, so closing only stops further Adds and reports
        // a stored failure.
        open_ = false;
        if (!failure_.empty()) {
            error = failure_;
            return false;
        }
        return true;
    }

    std::string CodecName() const override { return "png"; }

private:
    bool Fail(const std::string& why, std::string& error)
    {
        failure_ = why;
        error = why;
        return false;
    }

    AVCodecContext* encoder_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* picture_ = nullptr;
    Converter converter_;
    bool open_ = false;
    std::string failure_;
};

} // namespace

// The test is case-insensitive, so clip.MP4 is a film too. Any other ending names a picture
// folder.
FilmKind KindOf(const std::string& path) { return EndsWith(Lower(path), ".mp4") ? FilmKind::Mp4 : FilmKind::PngFolder; }

bool ParseFilmSize(const std::string& text, FilmSize& size, int lowest, int highest)
{
    const std::size_t x = text.find('x');
    // Accepts digits with one x between them and at most five digits on each side, so stoi cannot
    // overflow. 640x480 passes; x480, 640x, 640x480x2 and 123456x1 fail.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 || text.size() - x - 1 > 5 ||
        text.find_first_not_of("0123456789x") != std::string::npos || text.find('x', x + 1) != std::string::npos)
        return false;
    const int width = std::stoi(text.substr(0, x)), height = std::stoi(text.substr(x + 1));
    if (width < lowest || height < lowest || width > highest || height > highest)
        return false;
    size = {width, height};
    return true;
}

std::string PictureName(int64_t n)
{
    char name[32];
    // Zero-padded six-digit numbers keep the files in order when their names are sorted: picture
    // 12 is frame000012.png.
    std::snprintf(name, sizeof name, "frame%06lld.png", static_cast<long long>(n));
    return name;
}

bool CanWrite(const std::string& path, std::string& error)
{
    // For a folder, a real 16x16 writer is opened and dropped at once, so the folder is created
    // and goes through the same checks as for a film.
    if (KindOf(path) == FilmKind::PngFolder)
        return FilmWriter::Open(path, {16, 16}, error) != nullptr;
    namespace fs = std::filesystem;
    const bool existed = fs::exists(path);
    if (existed && fs::is_directory(path)) {
        error = "cannot write the film " + path + ": it is a folder";
        return false;
    }
    // Append mode tests writing without truncating an existing file. A file created only for this
    // test is removed again.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        error = "cannot write the film " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    if (!existed) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    return true;
}

FilmWriter::~FilmWriter() = default;

std::unique_ptr<FilmWriter> FilmWriter::Open(const std::string& path, FilmSize size, std::string& error)
{
    QuietLibraries();
    if (path.empty()) {
        error = "no film name given";
        return nullptr;
    }
    if (size.width < 1 || size.height < 1 || size.width > 16384 || size.height > 16384) {
        error = "cannot film " + path + ": the picture size " + std::to_string(size.width) + "x" +
                std::to_string(size.height) + " is outside 1 to 16384";
        return nullptr;
    }
    if (KindOf(path) == FilmKind::Mp4) {
        // The colour format of a playable film halves the colour resolution:
        // its sides must be even.
        size.width += size.width % 2;
        size.height += size.height % 2;
        auto writer = std::make_unique<Mp4Writer>(path, size);
        if (!writer->Start(error))
            return nullptr;
        return writer;
    }
    // Other common film or picture endings are refused rather than made into a folder of that
    // name.
    for (const char* other : {".avi", ".mkv", ".mov", ".webm", ".gif", ".m4v", ".mpg", ".png"})
        if (EndsWith(Lower(path), other)) {
            error = "cannot film " + path + ": a film is a .mp4 file or a folder for numbered PNG pictures";
            return nullptr;
        }
    auto writer = std::make_unique<PngFolderWriter>(path, size);
    if (!writer->Start(error))
        return nullptr;
    return writer;
}

} // namespace film
