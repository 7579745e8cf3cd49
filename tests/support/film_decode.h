#pragma once

// Reads a film or a picture back through FFmpeg's own demuxers and decoders:
// how the film tests see what the film writer wrote. Header-only, so only the
// test programs that decode films link the FFmpeg libraries.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct DecodedRgb {
    int r, g, b;
};

struct DecodedFilm {
    bool opened = false;
    std::string codec;
    int width = 0, height = 0;
    int frames = 0;
    std::vector<DecodedRgb> middles; // the middle pixel of every frame, in order
    std::vector<uint8_t> lastRgb;    // the last frame, three bytes a pixel
};

inline DecodedFilm DecodeFilm(const std::string& path)
{
    DecodedFilm out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return out;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&format);
        return out;
    }
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, parameters);
    avcodec_open2(decoder, codec, nullptr);
    out.opened = true;
    out.codec = codec->name;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            ++out.frames;
            out.width = frame->width;
            out.height = frame->height;
            SwsContext* sws =
                sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                               frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
            // The scaler may write a little past a row's end: rows of a padded
            // stride, packed afterwards.
            const int row = frame->width * 3, padded = (row + 63) / 64 * 64;
            std::vector<uint8_t> rows(static_cast<std::size_t>(padded * (frame->height + 1)), 0);
            uint8_t* planes[1] = {rows.data()};
            int strides[1] = {padded};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
            sws_freeContext(sws);
            out.lastRgb.resize(static_cast<std::size_t>(row * frame->height));
            for (int y = 0; y < frame->height; ++y)
                std::copy_n(rows.data() + std::size_t(y) * std::size_t(padded), row,
                            out.lastRgb.data() + std::size_t(y) * std::size_t(row));
            const std::size_t at =
                static_cast<std::size_t>(((frame->height / 2) * frame->width + frame->width / 2) * 3);
            out.middles.push_back({out.lastRgb[at], out.lastRgb[at + 1], out.lastRgb[at + 2]});
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            // A decoder with pictures waiting takes the packet once they are out.
            while (avcodec_send_packet(decoder, packet) == AVERROR(EAGAIN))
                drain();
            drain();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return out;
}

} // namespace testing_support
