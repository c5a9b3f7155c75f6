/*
 * Implements the in-memory stream device: feed appends to a buffer and emits readyRead, readData
 * hands out bytes from the front and removes them, and writes are refused.
 */
#include "feeddevice.h"

#include <algorithm>
#include <cstring>

namespace vx::ltc::testing {

FeedDevice::FeedDevice() {
    // Unbuffered, so QIODevice keeps no read buffer of its own and every read goes straight to
    // readData.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void FeedDevice::feed(const QByteArray& bytes) {
    _buffer.append(bytes);
    Q_EMIT readyRead();
}

void FeedDevice::feedInChunks(const QByteArray& bytes, int chunkBytes) {
    for (int offset = 0; offset < bytes.size(); offset += chunkBytes) {
        feed(bytes.mid(offset, chunkBytes));
    }
}

qint64 FeedDevice::bytesAvailable() const {
    return _buffer.size() + QIODevice::bytesAvailable();
}

qint64 FeedDevice::readData(char* data, qint64 maxSize) {
    const auto count = static_cast<int>(std::min<qint64>(maxSize, _buffer.size()));
    std::memcpy(data, _buffer.constData(), static_cast<std::size_t>(count));
    _buffer.remove(0, count);
    return count;
}

qint64 FeedDevice::writeData(const char* /*data*/, qint64 /*maxSize*/) {
    return -1;
}

}  // namespace vx::ltc::testing
