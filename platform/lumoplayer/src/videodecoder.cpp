/*
 * Decodes the first frame of a file's video that shows real content, sized for the request and
 * turned upright. decodeVideo opens the media under the caller's budget. VideoStream::open picks
 * the best video stream, opens its decoder and seeks to the requested position. firstContentFrame
 * then feeds packets and drains frames until consider accepts one. Every decoded frame goes
 * through convert, which scales it with a reused swscale context to the fitted RGBA size and then
 * rotates it; early or black frames are kept as a single fallback, returned when the search, the
 * stream or the budget ends.
 */
#include "videodecoder.h"

#include <QImage>
#include <QTransform>

#include <tkspdlog/tklog.h>

#include "ffmpegsupport.h"

namespace lumo {

namespace {

// A picture whose channels average below this is taken for black, as the frames a video
// fades in from.
constexpr int kBlackLevel = 16;
// How far into the video black frames are passed over before the first frame is used after
// all.
constexpr double kBlackSearchSeconds = 10.0;
// The search ends at whichever limit comes first; at 25 frames a second, ten seconds past the
// start is 250 frames, before the 300 are reached.
constexpr int kBlackSearchFrames = 300;

// Averages red, green and blue over every pixel and ignores alpha; sum < 16 * channels tests an
// average below 16 without a division. Example: two pixels of grey 10 and grey 20 sum to 90 over 6
// channels, and 90 < 96, so the picture is black. An empty picture counts as black.
bool looksBlack(const Picture& picture) {
    uint64_t sum = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        sum += picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2];
    }
    const uint64_t channels = picture.rgba.size() / 4 * 3;
    return channels == 0 || sum < kBlackLevel * channels;
}

// Turns an RGBA picture clockwise by a multiple of 90 degrees.
void rotate(Picture& picture, int clockwise) {
    // Zero leaves the buffer untouched and makes no copy.
    if (clockwise == 0) {
        return;
    }
    // The QImage wraps the picture's own bytes without copying them, so it is only read here, and
    // rgba is replaced only after the turned copy exists.
    const QImage view(picture.rgba.data(), picture.width, picture.height, picture.stride(),
                      QImage::Format_RGBA8888);
    // Qt's y axis points down, so a positive angle turns clockwise on screen; for 90 and 270 width
    // and height swap, which is why they are read back before the new buffer is sized.
    const QImage turned = view.transformed(QTransform().rotate(clockwise));
    picture.width = turned.width();
    picture.height = turned.height();
    // The turned rows are copied one by one into a fresh buffer of width * 4 bytes per row, the
    // packed layout Picture describes.
    std::vector<uint8_t> rgba(static_cast<std::size_t>(picture.stride()) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const uchar* row = turned.constScanLine(y);
        std::copy(row, row + picture.stride(), rgba.begin() + y * picture.stride());
    }
    picture.rgba = std::move(rgba);
}

// One video stream being decoded into pictures of the requested size.
class VideoStream {
public:
    // Only references are kept: the format context, request and budget must outlive the stream.
    VideoStream(AVFormatContext& format, const PictureRequest& request, const Budget& budget)
        : _format(format), _request(request), _budget(budget) {}

    // Must succeed before firstContentFrame, which uses the decoder context, stream and start set
    // here; false when there is no video stream, no decoder for it, or the decoder does not open.
    bool open() {
        const AVCodec* codec = nullptr;
        _index = av_find_best_stream(&_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (_index < 0 || !codec) {
            return false;
        }
        _stream = _format.streams[_index];
        _codec.reset(avcodec_alloc_context3(codec));
        if (!_codec || avcodec_parameters_to_context(_codec.get(), _stream->codecpar) < 0) {
            return false;
        }
        // Zero leaves the thread count to FFmpeg; a negative request is clamped to that.
        _codec->thread_count = std::max(0, _request.decodeThreads);
        if (avcodec_open2(_codec.get(), codec, nullptr) < 0) {
            return false;
        }
        // Used below as clockwise degrees: only 90 and 270 swap width and height in convert.
        _rotation = streamRotation(*_stream);
        // _from is in the stream's time base. Example: a position of 2.5 s with a 1/12800 time
        // base adds 32000 ticks to the start time.
        _from = _stream->start_time != AV_NOPTS_VALUE ? _stream->start_time : 0;
        if (_request.positionSeconds > 0) {
            _from += static_cast<int64_t>(_request.positionSeconds / av_q2d(_stream->time_base));
            // Seeking backward lands on a keyframe at or before _from, so frames before it decode
            // first and are marked early; the result is not checked, so a failed seek leaves
            // decoding where the file stands.
            av_seek_frame(&_format, _index, _from, AVSEEK_FLAG_BACKWARD);
        }
        return true;
    }

    // Alternates between sending one packet and receiving every frame it yields, checking the
    // budget once per turn; returns the first accepted frame, otherwise the fallback, which may be
    // nothing.
    std::optional<Picture> firstContentFrame() {
        const PacketPtr packet(av_packet_alloc());
        const FramePtr frame(av_frame_alloc());
        if (!packet || !frame) {
            return std::nullopt;
        }
        // Once reading fails, at end of file or on error, a null packet flushes the decoder so the
        // frames it still holds come out.
        bool draining = false;
        while (!_budget.exhausted()) {
            if (!draining) {
                const int read = av_read_frame(&_format, packet.get());
                if (read < 0) {
                    draining = true;
                    avcodec_send_packet(_codec.get(), nullptr);
                } else {
                    // Packets of other streams are released and skipped without reaching the
                    // decoder.
                    const bool ours = packet->stream_index == _index;
                    // Every frame is taken out after each packet, so a send is never refused
                    // for a full queue; a damaged packet is passed over.
                    const int sent = ours ? avcodec_send_packet(_codec.get(), packet.get()) : 0;
                    av_packet_unref(packet.get());
                    if (!ours || sent < 0) {
                        continue;
                    }
                }
            }
            // Drains every frame ready now; a negative result that is not end of file, while not
            // draining, means the decoder needs more input.
            for (;;) {
                const int received = avcodec_receive_frame(_codec.get(), frame.get());
                // While draining no further input can come, so any error ends the search just as
                // end of file does.
                if (received == AVERROR_EOF || (draining && received < 0)) {
                    return takeFallback();
                }
                if (received < 0) {
                    break;
                }
                std::optional<Picture> picture = consider(*frame);
                av_frame_unref(frame.get());
                if (picture) {
                    return picture;
                }
                // When neither 300 frames nor ten seconds brought content, the best frame kept so
                // far is used.
                if (_searchOver) {
                    return takeFallback();
                }
            }
        }
        // Reached only when the time ran out or the caller's callback asked to stop.
        TK_DEBUG("no video frame in time");
        return takeFallback();
    }

private:
    // The frame's picture when it is the one to show; otherwise it may become the fallback.
    std::optional<Picture> consider(const AVFrame& frame) {
        const int64_t stamp = frame.best_effort_timestamp;
        // Frames without a timestamp are never counted as early.
        const bool early = stamp != AV_NOPTS_VALUE && stamp < _from;
        // Early and black frames are converted too, since either may become the fallback.
        std::optional<Picture> picture = convert(frame);
        if (!picture) {
            return std::nullopt;
        }
        // Only frames that converted count toward the 300-frame limit.
        ++_framesSeen;
        const double secondsIn =
            stamp == AV_NOPTS_VALUE ? 0.0 : (stamp - _from) * av_q2d(_stream->time_base);
        _searchOver = _framesSeen >= kBlackSearchFrames || secondsIn >= kBlackSearchSeconds;
        if (!early && !looksBlack(*picture)) {
            return picture;
        }
        // The first frame in the stream's time is the best fallback; an early one only when
        // nothing else comes.
        if (!_haveFallback || (_fallbackEarly && !early)) {
            _fallback = std::move(*picture);
            _haveFallback = true;
            _fallbackEarly = early;
        }
        return std::nullopt;
    }

    // Hands the fallback out once; clearing the flag makes a later call return nothing.
    std::optional<Picture> takeFallback() {
        if (!_haveFallback) {
            return std::nullopt;
        }
        _haveFallback = false;
        return std::move(_fallback);
    }

    std::optional<Picture> convert(const AVFrame& frame) {
        if (frame.width <= 0 || frame.height <= 0) {
            return std::nullopt;
        }
        const QSize decoded(frame.width, frame.height);
        const bool sideways = _rotation == 90 || _rotation == 270;
        const QSize shown = sideways ? decoded.transposed() : decoded;
        // Fit the turned size, then scale to its transpose so the rotation that follows gives the
        // fitted size. Example: a 128x64 frame rotated 90 shows as 64x128; a 32x32 box gives
        // 16x32, so it scales to 32x16 and turns to 16x32.
        const QSize target = fittedSize(shown, _request);
        const QSize scaled = sideways ? target.transposed() : target;
        // The cached context goes in through release and comes back through reset; swscale reuses
        // it while source size, format and target stay the same and makes a new one otherwise.
        _scaler.reset(sws_getCachedContext(_scaler.release(), frame.width, frame.height,
                                           static_cast<AVPixelFormat>(frame.format), scaled.width(),
                                           scaled.height(), AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                           nullptr, nullptr));
        if (!_scaler) {
            return std::nullopt;
        }
        Picture picture;
        picture.width = scaled.width();
        picture.height = scaled.height();
        picture.source = shown;
        picture.rgba.resize(static_cast<std::size_t>(picture.stride()) * picture.height);
        // RGBA is a single packed plane; the other entries stay null and zero.
        uint8_t* planes[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {picture.stride(), 0, 0, 0};
        // sws_scale returns the height of the output it wrote; anything short of the full picture
        // counts as failure.
        if (sws_scale(_scaler.get(), frame.data, frame.linesize, 0, frame.height, planes,
                      strides) != picture.height) {
            return std::nullopt;
        }
        // Turning after scaling works on the smaller picture.
        rotate(picture, _rotation);
        return picture;
    }

    AVFormatContext& _format;
    const PictureRequest& _request;
    const Budget& _budget;
    // Stays -1 until open finds a stream.
    int _index = -1;
    AVStream* _stream = nullptr;
    CodecPtr _codec;
    ScalerPtr _scaler;
    int _rotation = 0;
    // Frames stamped before this are not the video's content yet.
    int64_t _from = 0;
    int _framesSeen = 0;
    bool _searchOver = false;
    // A frame to show when none better comes: black or early.
    Picture _fallback;
    // _fallback holds a picture only while this is true; _fallbackEarly tells whether it was
    // stamped before _from.
    bool _haveFallback = false;
    bool _fallbackEarly = false;
};

}  // namespace

// Nothing when the media does not open or has no decodable video; otherwise whatever
// firstContentFrame finds, which can also be nothing.
std::optional<Picture> decodeVideo(const QString& path, const PictureRequest& request,
                                   const Budget& budget) {
    const FormatPtr format = openMedia(path, budget);
    if (!format) {
        return std::nullopt;
    }
    VideoStream stream(*format, request, budget);
    if (!stream.open()) {
        TK_DEBUG("no decodable video in {}", path.toStdString());
        return std::nullopt;
    }
    return stream.firstContentFrame();
}

}  // namespace lumo
