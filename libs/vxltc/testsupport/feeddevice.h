#pragma once

#include <QByteArray>
#include <QIODevice>

namespace vx::ltc::testing {

// Stands in for an audio stream device: bytes handed to feed() become readable at once and
// readyRead is emitted, as an audio input does when a period has been captured.
class FeedDevice final : public QIODevice {
public:
    FeedDevice();

    void feed(const QByteArray& bytes);
    // Feeds `bytes` in pieces of `chunkBytes`, one readyRead per piece.
    void feedInChunks(const QByteArray& bytes, int chunkBytes);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray _buffer;
};

}  // namespace vx::ltc::testing
