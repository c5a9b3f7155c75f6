#include "vxltc/ltcrecording.h"

#include <QBuffer>
#include <QFile>

#include "timecodereader.h"
#include "wavfile.h"

namespace vx::ltc {
namespace {

// Enough for the header chunks of any ordinary recording.
constexpr qint64 kHeaderReadSize = 64 * 1024;
// Read in whole frames, so no sample is split between two pieces.
constexpr qint64 kFramesPerPiece = 16 * 1024;

}  // namespace

bool decodeWavRecording(const std::string& path,
                        const std::function<void(const SLTCTimeCodeInfo&, int)>& onTime,
                        std::string* error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString().toStdString();
        }
        return false;
    }
    const auto layout = parseWavHeader(file.read(kHeaderReadSize), error);
    if (!layout || !file.seek(layout->dataOffset)) {
        return false;
    }

    TimecodeReader::TimeSignal times;
    times.connect(onTime);
    TimecodeReader reader(times);
    const qint64 pieceSize = kFramesPerPiece * layout->format.bytesPerFrame();
    for (qint64 left = layout->dataSize; left > 0;) {
        QByteArray piece = file.read(std::min(left, pieceSize));
        if (piece.isEmpty()) {
            break;  // a recording cut short still gives what it holds
        }
        left -= piece.size();
        QBuffer buffer(&piece);
        buffer.open(QIODevice::ReadOnly);
        reader.attach(&buffer, layout->format);
        reader.readAvailable();
        reader.detach();
    }
    return true;
}

}  // namespace vx::ltc
