#pragma once

#include <optional>
#include <string>

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace lumo::testing {

// Small media made for a test: stills written with Qt, clips made by the ffmpeg tool.

// A picture of two halves side by side, `left` and `right`, each `half` pixels square.
QImage twoHalves(const QColor& left, const QColor& right, int half = 64);

bool writeImage(const QString& path, const QImage& image, const char* format, int quality = 90);

// A JPEG of `image` that carries an EXIF orientation tag (1 to 8).
bool writeJpegWithOrientation(const QString& path, const QImage& image, int orientation);

// Runs the ffmpeg tool with `arguments` after its quiet, overwriting options; false, with its
// error output in the test log, when it fails.
bool runFfmpeg(const QStringList& arguments);

// The lavfi source of a red-left, blue-right clip of 128 by 64 pixels and `seconds` length,
// for ffmpeg's -f lavfi -i; with a black lead of `blackSeconds` first when asked.
QString twoHalvesSource(double seconds, double blackSeconds = 0.0);

// A clip of twoHalvesSource encoded with `codecArguments` (for example "-c:v libx264").
bool writeClip(const QString& path, const QStringList& codecArguments, double seconds = 1.0,
               double blackSeconds = 0.0);

// What ffprobe says of the first video stream and the container.
struct ProbedFacts {
    std::string codec;
    int width = 0;
    int height = 0;
    // Counter-clockwise degrees of the display matrix, as ffprobe prints them.
    int rotation = 0;
    // Seconds; empty when ffprobe gives none.
    std::optional<double> duration;
};
std::optional<ProbedFacts> ffprobe(const QString& path);

// A PNG whose header claims `width` by `height` pixels, with no picture data after it.
bool writePngHeaderOnly(const QString& path, quint32 width, quint32 height);

// Copies the first `bytes` bytes of a file to another.
bool writeTruncated(const QString& from, const QString& to, qint64 bytes);

}  // namespace lumo::testing
