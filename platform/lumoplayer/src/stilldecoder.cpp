#include "stilldecoder.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <tkspdlog/tklog.h>

namespace lumo {

namespace {

// Qt's JPEG reader makes a grey picture of a file cut short and only warns: a JPEG must end
// with its end-of-image marker (trailing bytes some cameras add are allowed).
bool jpegIsWhole(const QString& path, const QByteArray& format) {
    if (format != "jpeg") {
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    constexpr qint64 kTailBytes = 4096;
    file.seek(std::max<qint64>(0, file.size() - kTailBytes));
    return file.readAll().contains("\xFF\xD9");
}

// Readers that cannot scale while decoding hold the whole picture first: a header claiming
// more than this many pixels (a decompression bomb, or a panorama too large to show) is
// refused rather than allowed to take gigabytes and seconds.
constexpr qint64 kMaxStillPixels = 100'000'000;

bool turnsSideways(QImageIOHandler::Transformations transformation) {
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

}  // namespace

bool isStill(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

std::optional<Picture> decodeStill(const QString& path, const PictureRequest& request) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || !jpegIsWhole(path, reader.format())) {
        TK_DEBUG("not a whole still: {}", path.toStdString());
        return std::nullopt;
    }
    if (qint64(stored.width()) * stored.height() > kMaxStillPixels &&
        !reader.supportsOption(QImageIOHandler::ScaledSize)) {
        TK_DEBUG("still of {}x{} pixels too large: {}", stored.width(), stored.height(),
                 path.toStdString());
        return std::nullopt;
    }
    // The orientation is applied after the reader scales: scale to the turned size's
    // transpose so that the turned picture has the size asked for.
    const bool sideways = turnsSideways(reader.transformation());
    const QSize shown = sideways ? stored.transposed() : stored;
    const QSize target = fittedSize(shown, request);
    reader.setScaledSize(sideways ? target.transposed() : target);
    QImage image = reader.read();
    if (image.isNull()) {
        TK_DEBUG("cannot read {}: {}", path.toStdString(), reader.errorString().toStdString());
        return std::nullopt;
    }
    if (image.size() != target) {
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image = image.convertToFormat(QImage::Format_RGBA8888);

    Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.source = shown;
    picture.rgba.resize(static_cast<std::size_t>(picture.stride()) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const uchar* row = image.constScanLine(y);
        std::copy(row, row + picture.stride(), picture.rgba.begin() + y * picture.stride());
    }
    return picture;
}

int stillRotation(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImageIOHandler::Transformations transformation = reader.transformation();
    const bool turned180 = transformation.testFlag(QImageIOHandler::TransformationMirror) &&
                           transformation.testFlag(QImageIOHandler::TransformationFlip);
    if (turnsSideways(transformation)) {
        return turned180 ? 270 : 90;
    }
    return turned180 ? 180 : 0;
}

}  // namespace lumo
