#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QAudioFormat>
#include <QByteArray>

namespace vx::ltc {

// Where the samples of a RIFF/WAVE file lie and what they look like.
struct WavLayout {
    QAudioFormat format;
    std::int64_t dataOffset = 0;
    std::int64_t dataSize = 0;
};

// Reads the chunks in front of the samples (`head` holds the file's first bytes). Nothing,
// with the reason in *error, for anything but a PCM or float WAVE file.
std::optional<WavLayout> parseWavHeader(const QByteArray& head, std::string* error);

}  // namespace vx::ltc
