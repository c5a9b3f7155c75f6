#pragma once

#include <memory>
#include <string>

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "request.h"

namespace lumo {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;

// Opens the file and reads its stream headers; every blocking read inside gives up when the
// budget is spent (the budget must outlive the context). Null, logged, on failure.
FormatPtr openMedia(const QString& path, const Budget& budget);

// FFmpeg's words for an error code.
std::string errorText(int error);

// Clockwise degrees (0, 90, 180, 270) the stream's stored display matrix turns it by.
int streamRotation(const AVStream& stream);

}  // namespace lumo
