/*
 * Shared FFmpeg plumbing: opening a file with its blocking reads tied to a Budget, turning error
 * codes into text, reading a stream's rotation, and sending FFmpeg's own log to the debug log from
 * the first open on.
 */
#include "ffmpegsupport.h"

#include <cmath>
#include <mutex>

extern "C" {
#include <libavutil/display.h>
}

#include <tkspdlog/tklog.h>

namespace lumo {

namespace {

// FFmpeg's complaints about a broken file are expected here: they go to the debug log
// instead of stderr.
void forwardLog(void* object, int level, const char* format, va_list arguments) {
    // FFmpeg levels grow with verbosity, so only warnings and worse pass; info, verbose and debug
    // output is dropped.
    if (level > AV_LOG_WARNING) {
        return;
    }
    char line[512];
    int printPrefix = 1;
    // Formats into a fixed 512-byte buffer, so a longer line is cut; printPrefix asks for the
    // context prefix.
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    std::string_view text(line);
    while (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    TK_DEBUG("ffmpeg: {}", text);
}

int interrupted(void* opaque) {
    // FFmpeg polls this during blocking I/O; a nonzero answer makes the pending read fail.
    return static_cast<const Budget*>(opaque)->exhausted() ? 1 : 0;
}

}  // namespace

std::string errorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

FormatPtr openMedia(const QString& path, const Budget& budget) {
    static std::once_flag logOnce;
    // The log callback is process-wide; call_once installs it once even when several threads open
    // files at the same time.
    std::call_once(logOnce, [] { av_log_set_callback(forwardLog); });

    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        return nullptr;
    }
    // Set before avformat_open_input so that opening itself can already be interrupted.
    raw->interrupt_callback.callback = interrupted;
    raw->interrupt_callback.opaque = const_cast<Budget*>(&budget);
    const QByteArray name = path.toUtf8();
    // On failure avformat_open_input frees the context itself.
    if (const int error = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
        error < 0) {
        TK_DEBUG("cannot open {}: {}", name.constData(), errorText(error));
        return nullptr;
    }
    // From here the closer owns the context, so the early return below still closes it.
    FormatPtr format(raw);
    if (const int error = avformat_find_stream_info(format.get(), nullptr); error < 0) {
        TK_DEBUG("no stream information in {}: {}", name.constData(), errorText(error));
        return nullptr;
    }
    return format;
}

int streamRotation(const AVStream& stream) {
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) {
        return 0;
    }
    // The matrix turns counter-clockwise; a NaN (degenerate matrix) counts as no turn.
    const double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise)) {
        return 0;
    }
    // Negating gives clockwise degrees, rounded to a quarter turn: 90 counter-clockwise gives -1,
    // and ((-1 % 4) + 4) % 4 * 90 = 270; an angle such as 44 rounds to 0.
    const int quarterTurns = static_cast<int>(std::lround(-counterClockwise / 90.0));
    return ((quarterTurns % 4) + 4) % 4 * 90;
}

}  // namespace lumo
