/*
 * Encodes RGBA pixels as JPEG by having Qt's QImage save into an in-memory QByteArray through a
 * QBuffer. The first encodeJpeg wraps the caller's owned, packed pixels, and falls back to a
 * placeholder image file scaled to 128 by 128 when the pixels are too few. The second encodeJpeg
 * wraps rows the caller keeps, with any stride. chunksOf then cuts the JPEG bytes into equal,
 * zero-padded pieces for sending.
 */
#include "resources/jpegencoding.h"

#include <QBuffer>
#include <QImage>
#include <QString>

#include <tkspdlog/tklog.h>

namespace orla::centralcontrol {

namespace {

constexpr int kPlaceholderSize = 128;

QImage placeholder(const std::string& path) {
    QImage image(QString::fromStdString(path));
    if (image.isNull()) {
        TK_WARN("placeholder image '{}' cannot be read", path);
        return image;
    }
    // The placeholder is stretched to exactly 128 by 128 whatever its shape, with the fast,
    // unsmoothed transform.
    return image.scaled(kPlaceholderSize, kPlaceholderSize, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

std::string jpegOf(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A failed save gives the same empty string as a null image, so callers can tell the two apart
    // only by the log.
    if (!image.save(&buffer, "JPG")) {
        TK_WARN("JPEG encoding of a {}x{} picture failed", image.width(), image.height());
        return {};
    }
    return jpeg.toStdString();
}

}  // namespace

std::string encodeJpeg(const RgbaPixels& pixels, const std::string& placeholderPath) {
    // The QImage borrows pixels.bytes without copying, and is encoded before the call returns.
    // Bytes per line is width * 4 because RgbaPixels rows are packed.
    return jpegOf(pixels.empty() ? placeholder(placeholderPath)
                                 : QImage(pixels.bytes.data(), pixels.width, pixels.height,
                                          pixels.width * 4, QImage::Format_RGBA8888));
}

std::string encodeJpeg(const RgbaRows& rows) {
    // A stride below width * 4 would make rows overlap, so it is refused, as are null data and a
    // non-positive size; each gives an empty string.
    if (!rows.first || rows.width <= 0 || rows.height <= 0 || rows.stride < rows.width * 4) {
        return {};
    }
    return jpegOf(
        QImage(rows.first, rows.width, rows.height, rows.stride, QImage::Format_RGBA8888));
}

std::vector<std::string> chunksOf(const std::string& jpeg, std::size_t chunkSize) {
    std::vector<std::string> chunks;
    // An empty JPEG gives no chunks. For example, 2500 bytes with a chunkSize of 1000 give three
    // chunks, the last one holding 500 bytes and 500 zeros.
    for (std::size_t at = 0; at < jpeg.size(); at += chunkSize) {
        std::string chunk = jpeg.substr(at, chunkSize);
        chunk.resize(chunkSize, '\0');
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

}  // namespace orla::centralcontrol
