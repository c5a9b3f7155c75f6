/*
 * Gathers an LPMediaInfo for one file without decoding a picture: FFmpeg's headers first, Qt's
 * image readers when FFmpeg cannot open the file or finds no video stream, then size and name from
 * the file system.
 */
#include "mediainfo.h"

#include <cstring>

#include <QFileInfo>
#include <QImageReader>

#include "ffmpegsupport.h"
#include "stilldecoder.h"

namespace lumo {

namespace {

// Copies UTF-8 text into a fixed field, cut between characters, always terminated.
template <std::size_t N>
void copyText(char (&field)[N], const QByteArray& text) {
    // With N = 3 and the bytes 61 C3 A9, length starts at 2, text[2] is a continuation byte, so
    // length drops to 1 and only the first character is kept; text that fits whole is never
    // shortened.
    std::size_t length = std::min<std::size_t>(text.size(), N - 1);
    // Step back over continuation bytes so no character is cut in half.
    while (length > 0 && length < static_cast<std::size_t>(text.size()) &&
           (static_cast<unsigned char>(text[static_cast<int>(length)]) & 0xC0) == 0x80) {
        --length;
    }
    // Clearing the whole field first terminates the copy and leaves no stale bytes after it.
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), length);
}

// Single pictures come in through FFmpeg's image demuxers.
bool isImageDemuxer(const AVInputFormat& format) {
    const std::string_view name = format.name;
    // Matches image2 and any name ending in _pipe that is longer than the suffix itself.
    return name == "image2" || (name.size() > 5 && name.substr(name.size() - 5) == "_pipe");
}

std::optional<LPMediaInfo> probeWithFfmpeg(const QString& path, const Budget& budget) {
    const FormatPtr format = openMedia(path, budget);
    if (!format) {
        return std::nullopt;
    }
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A file with no video stream, such as audio alone, gives nothing here, so probeMedia falls
    // back to Qt.
    if (index < 0) {
        return std::nullopt;
    }
    const AVStream& stream = *format->streams[index];
    LPMediaInfo info{};
    const bool image = isImageDemuxer(*format->iformat);
    info.kind = image ? LP_MEDIA_KIND_IMAGE : LP_MEDIA_KIND_VIDEO;
    info.width = stream.codecpar->width;
    info.height = stream.codecpar->height;
    info.rotation = image ? stillRotation(path) : streamRotation(stream);
    // format->duration counts AV_TIME_BASE units, so 2500000 gives 2.5 seconds; an unknown
    // duration and any still stay 0.
    info.durationSeconds =
        !image && format->duration != AV_NOPTS_VALUE ? format->duration / double(AV_TIME_BASE) : 0;
    copyText(info.codec, avcodec_get_name(stream.codecpar->codec_id));
    return info;
}

// A still FFmpeg does not know, as Qt's readers see it.
std::optional<LPMediaInfo> probeWithQt(const QString& path) {
    QImageReader reader(path);
    // The format is decided by content, not extension; size() reads only the header, and an
    // invalid size means Qt cannot read the file.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid()) {
        return std::nullopt;
    }
    LPMediaInfo info{};
    info.kind = LP_MEDIA_KIND_IMAGE;
    info.width = size.width();
    info.height = size.height();
    info.rotation = stillRotation(path);
    copyText(info.codec, reader.format());
    return info;
}

}  // namespace

std::optional<LPMediaInfo> probeMedia(const QString& path, const Budget& budget) {
    std::optional<LPMediaInfo> info = probeWithFfmpeg(path, budget);
    if (!info) {
        info = probeWithQt(path);
    }
    if (info) {
        const QFileInfo file(path);
        // Size and name come from the file system for either reader; the name is the last path
        // component.
        info->fileSize = file.size();
        copyText(info->fileName, file.fileName().toUtf8());
    }
    return info;
}

}  // namespace lumo
