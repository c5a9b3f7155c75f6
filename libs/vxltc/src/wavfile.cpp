/*
 * Reads the start of a RIFF/WAVE file into a QAudioFormat plus the offset and declared length of
 * its sample data. parseWavHeader checks the 12-byte RIFF header, then steps chunk by chunk
 * through the bytes it was given, builds the format from the "fmt " chunk, and stops at the first
 * "data" chunk after it. Every failure goes through fail, which stores the reason when the caller
 * asked for one.
 */
#include "wavfile.h"

namespace vx::ltc {
namespace {

// "RIFF", a 32-bit size, then "WAVE"; chunks start right after.
constexpr int kRiffHeaderSize = 12;
constexpr int kChunkHeaderSize = 8;
constexpr int kFmtMinimumSize = 16;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// In an extensible header the real format code opens the sub-format GUID at this offset.
constexpr int kExtensibleSubFormatOffset = 24;

// Little-endian read; callers keep at + 4 inside head, as the loop bound and the format-size check
// guarantee.
std::uint32_t le32(const QByteArray& bytes, int at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t le16(const QByteArray& bytes, int at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::optional<WavLayout> fail(std::string* error, const std::string& reason) {
    if (error) {
        *error = reason;
    }
    return std::nullopt;
}

}  // namespace

std::optional<WavLayout> parseWavHeader(const QByteArray& head, std::string* error) {
    if (head.size() < kRiffHeaderSize || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") {
        return fail(error, "not a RIFF/WAVE file");
    }
    std::optional<QAudioFormat> format;
    // The walk stops once fewer than 8 bytes remain, so a data chunk beyond the bytes read reports
    // "no sample data".
    for (int at = kRiffHeaderSize; at + kChunkHeaderSize <= head.size();) {
        const QByteArray id = head.mid(at, 4);
        const std::uint32_t size = le32(head, at + 4);
        const int body = at + kChunkHeaderSize;
        if (id == "fmt ") {
            // Both the declared size and the bytes actually present must cover the 16 fixed
            // fields, whose last one, the bit depth, sits at offset 14.
            if (size < kFmtMinimumSize || body + kFmtMinimumSize > head.size()) {
                return fail(error, "format chunk too short");
            }
            std::uint16_t code = le16(head, body);
            // The sub-format code is read only when both the chunk size and head reach it;
            // otherwise the code stays extensible and is refused below.
            if (code == kFormatExtensible && size >= kExtensibleSubFormatOffset + 2 &&
                body + kExtensibleSubFormatOffset + 2 <= head.size()) {
                code = le16(head, body + kExtensibleSubFormatOffset);
            }
            const int bits = le16(head, body + 14);
            // Any integer bit depth passes here; sizes such as 12 are refused later by
            // sampleLayoutOf, and the reader then discards their bytes.
            if (code != kFormatPcm && !(code == kFormatFloat && bits == 32)) {
                return fail(error, "samples are neither integer PCM nor 32-bit float");
            }
            QAudioFormat f;
            f.setCodec(QStringLiteral("audio/pcm"));
            f.setByteOrder(QAudioFormat::LittleEndian);
            f.setChannelCount(le16(head, body + 2));
            f.setSampleRate(static_cast<int>(le32(head, body + 4)));
            f.setSampleSize(bits);
            // By WAVE convention 8-bit samples are unsigned and wider ones signed.
            f.setSampleType(code == kFormatFloat ? QAudioFormat::Float
                            : bits == 8          ? QAudioFormat::UnSignedInt
                                                 : QAudioFormat::SignedInt);
            if (f.channelCount() < 1 || f.sampleRate() < 1) {
                return fail(error, "no channels or no sample rate");
            }
            format = f;
        } else if (id == "data") {
            if (!format) {
                return fail(error, "samples before the format chunk");
            }
            // The size is as declared and may exceed the file; decodeWavRecording stops at the
            // first empty read.
            return WavLayout{*format, body, size};
        }
        // Chunks are padded to an even size.
        at = body + static_cast<int>(size + (size & 1));
    }
    return fail(error, "no sample data");
}

}  // namespace vx::ltc
