/*
 * Makes the media the tests use and reads facts back with ffprobe. Pictures are drawn with Qt;
 * JPEGs get a hand-built EXIF orientation segment spliced in after the start marker; clips come
 * from ffmpeg's lavfi colour sources; a PNG of header chunks alone is assembled with its own CRC;
 * truncated copies cut files short. runTool backs both runFfmpeg and ffprobe, and any tool failure
 * prints the tool's error output and turns into false or nothing.
 */
#include "mediafiles.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>

#include <iostream>

namespace lumo::testing {

namespace {

// Each tool run may take up to a minute.
constexpr int kToolTimeoutMs = 60000;

// Runs a tool; its standard output, or nothing when it fails.
std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments) {
    // When the program is missing or never finishes, waitForFinished returns false and the run
    // counts as failed.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::cerr << program.toStdString()
                  << " failed: " << process.readAllStandardError().toStdString() << '\n';
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Writes the low `bytes` bytes of value, most significant first. Example: 0x0112 with 2 bytes
// gives 0x01, 0x12; 8 with 4 bytes gives 00 00 00 08.
void appendBigEndian(QByteArray& out, quint32 value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        out.append(static_cast<char>((value >> shift) & 0xFF));
    }
}

// An APP1 segment holding one EXIF entry: the orientation.
QByteArray exifOrientationSegment(int orientation) {
    // A big-endian TIFF block: the 8-byte header, one directory at offset 8 right after it, its
    // single entry, then a zero next-directory offset.
    QByteArray tiff("MM\0*", 4);
    appendBigEndian(tiff, 8, 4);            // offset of the first directory
    appendBigEndian(tiff, 1, 2);            // one entry
    appendBigEndian(tiff, 0x0112, 2);       // orientation
    appendBigEndian(tiff, 3, 2);            // SHORT
    appendBigEndian(tiff, 1, 4);            // one value
    // A SHORT fills the first two bytes of the entry's four-byte value field, so two zero bytes
    // follow.
    appendBigEndian(tiff, orientation, 2);  // the value, left-aligned in four bytes
    appendBigEndian(tiff, 0, 2);
    appendBigEndian(tiff, 0, 4);  // no next directory
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The length counts its own two bytes and the body but not the marker. Example: the block is
    // 26 bytes, the body 32, so the length is 34.
    appendBigEndian(segment, body.size() + 2, 2);
    return segment + body;
}

// Bitwise reflected CRC-32 with the polynomial PNG uses. 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied only then.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A PNG chunk: length, type, data, CRC of type and data.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk;
    appendBigEndian(chunk, data.size(), 4);
    // The type comes from a C string, so only its four characters are taken.
    const QByteArray typed = QByteArray(type) + data;
    chunk += typed;
    appendBigEndian(chunk, crc32(typed), 4);
    return chunk;
}

// Three fixed decimals keep filter-graph durations such as 1.000 free of exponent notation.
QString number(double value) {
    return QString::number(value, 'f', 3);
}

}  // namespace

// The picture is 2 * half wide and half high, left colour on the left half.
QImage twoHalves(const QColor& left, const QColor& right, int half) {
    QImage image(2 * half, half, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, half, half, left);
    painter.fillRect(half, 0, half, half, right);
    return image;
}

bool writeImage(const QString& path, const QImage& image, const char* format, int quality) {
    return image.save(path, format, quality);
}

// Qt writes the JPEG without EXIF; the segment goes right after the two-byte start-of-image
// marker, which is checked first so the insert lands there.
bool writeJpegWithOrientation(const QString& path, const QImage& image, int orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 95) || !jpeg.startsWith("\xFF\xD8")) {
        return false;
    }
    jpeg.insert(2, exifOrientationSegment(orientation));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

bool runFfmpeg(const QStringList& arguments) {
    // Errors only on the console, no reading from standard input, and existing output overwritten
    // without asking.
    return runTool("ffmpeg", QStringList{"-v", "error", "-nostdin", "-y"} + arguments).has_value();
}

// Two 64x64 sources at 25 frames a second side by side make a 128x64 picture; with black, a 128x64
// black source is concatenated in front. Example: seconds 1 and black 1 give a 2 s clip whose
// first 25 frames are black.
QString twoHalvesSource(double seconds, double blackSeconds) {
    const QString halves =
        QString(
            "color=c=red:s=64x64:r=25:d=%1 [a]; color=c=blue:s=64x64:r=25:d=%1 [b]; "
            "[a][b] hstack")
            .arg(number(seconds));
    if (blackSeconds <= 0) {
        return halves + " [out0]";
    }
    return QString("color=c=black:s=128x64:r=25:d=%1 [k]; %2 [c]; [k][c] concat=n=2 [out0]")
        .arg(number(blackSeconds), halves);
}

bool writeClip(const QString& path, const QStringList& codecArguments, double seconds,
               double blackSeconds) {
    // The graph is given as lavfi input; the codec arguments and then the output path follow it.
    return runFfmpeg(QStringList{"-f", "lavfi", "-i", twoHalvesSource(seconds, blackSeconds)} +
                     codecArguments + QStringList{path});
}

// Probes only the first video stream and asks for JSON; nothing when the tool fails or lists no
// such stream.
std::optional<ProbedFacts> ffprobe(const QString& path) {
    const auto json = runTool(
        "ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                    "stream=codec_name,width,height:stream_side_data=rotation:format=duration",
                    "-of", "json", path});
    if (!json) {
        return std::nullopt;
    }
    const QJsonObject root = QJsonDocument::fromJson(*json).object();
    const QJsonArray streams = root.value("streams").toArray();
    if (streams.isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject stream = streams.first().toObject();
    ProbedFacts facts;
    facts.codec = stream.value("codec_name").toString().toStdString();
    facts.width = stream.value("width").toInt();
    facts.height = stream.value("height").toInt();
    // The last side-data entry with a rotation wins; entries without one keep the value found so
    // far.
    for (const QJsonValue sideData : stream.value("side_data_list").toArray()) {
        facts.rotation = sideData.toObject().value("rotation").toInt(facts.rotation);
    }
    const QJsonValue duration = root.value("format").toObject().value("duration");
    // ffprobe prints the duration as a string; when it is missing, duration stays empty.
    if (duration.isString()) {
        facts.duration = duration.toString().toDouble();
    }
    return facts;
}

// Signature, an IHDR chunk with the given size and an IEND chunk, but no image data, so only the
// size can be read from it.
bool writePngHeaderOnly(const QString& path, quint32 width, quint32 height) {
    QByteArray header;
    appendBigEndian(header, width, 4);
    appendBigEndian(header, height, 4);
    header.append("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, deflate, no interlace
    const QByteArray png =
        QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IEND", {});
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

// Copies the first `bytes` bytes of from into to; true whenever both files open and the write does
// not fail.
bool writeTruncated(const QString& from, const QString& to, qint64 bytes) {
    QFile source(from);
    QFile target(to);
    return source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly) &&
           target.write(source.read(bytes)) >= 0;
}

}  // namespace lumo::testing
