/*
 * Builders of the raw MIDI Time Code bytes the tests send, and a recorder of what a reader's
 * signalTimeCode publishes, so a test can send a time and compare the results as Published values.
 * The recorder may be written from the MIDI thread while the test reads it, so both sides go
 * through its mutex.
 */
#pragma once

#include <cstdint>
#include <mutex>
#include <tuple>
#include <vector>

#include "vxmtc/mtccomm.h"

namespace vx::mtc::testing {

using Bytes = std::vector<unsigned char>;

// One publication flattened to plain fields; operator== and operator<< let gtest compare and print
// it, for example 1:2:3.4@25.
struct Published {
    int32_t hours, minutes, seconds, frames;
    int frameRate;
    bool operator==(const Published& o) const {
        return std::tie(hours, minutes, seconds, frames, frameRate) ==
               std::tie(o.hours, o.minutes, o.seconds, o.frames, o.frameRate);
    }
};

inline std::ostream& operator<<(std::ostream& out, const Published& p) {
    return out << p.hours << ':' << p.minutes << ':' << p.seconds << '.' << p.frames << '@'
               << p.frameRate;
}

// The eight quarter-frame messages (F1, piece << 4 | nibble) of one time, pieces 0 to 7.
inline std::vector<Bytes> quarterFrames(int hours, int minutes, int seconds, int frames,
                                        int rateCode) {
    // Low nibble first for each field: for quarterFrames(1, 2, 3, 4, 1) piece 0 carries 4 and
    // piece 7 carries ((1 >> 4) & 1) | 1 << 1 = 2, giving the bytes F1 04 first and F1 72 last.
    const int nibbles[8] = {
        frames & 0x0F,  frames >> 4,  seconds & 0x0F, seconds >> 4,
        minutes & 0x0F, minutes >> 4, hours & 0x0F,   ((hours >> 4) & 0x01) | (rateCode << 1)};
    std::vector<Bytes> messages;
    for (int piece = 0; piece < 8; ++piece) {
        messages.push_back({0xF1, static_cast<unsigned char>(piece << 4 | nibbles[piece])});
    }
    return messages;
}

// System-exclusive full-frame message: F0 7F <device> 01 01 hr mn sc fr F7.
inline Bytes fullFrame(int hours, int minutes, int seconds, int frames, int rateCode) {
    // fullFrame(1, 2, 3, 4, 1) gives the hours byte 1 << 5 | 1 = 0x21; the third byte is always
    // 0x7F here.
    return {0xF0,
            0x7F,
            0x7F,
            0x01,
            0x01,
            static_cast<unsigned char>(rateCode << 5 | hours),
            static_cast<unsigned char>(minutes),
            static_cast<unsigned char>(seconds),
            static_cast<unsigned char>(frames),
            0xF7};
}

// Records what signalTimeCode publishes, from whichever thread.
class PublishedRecorder {
public:
    explicit PublishedRecorder(MTCComm& reader)
        : _connection(reader.signalTimeCode.connect([this](SMTCTimeCodeInfo t, int rate) {
              // The slot may run on the MIDI thread, so appends take the same mutex as
              // published().
              std::lock_guard lock(_mutex);
              _published.push_back({t.hours, t.minutes, t.seconds, t.frames, rate});
          })) {}
    std::vector<Published> published() {
        std::lock_guard lock(_mutex);
        // Returns a copy made under the lock, so the caller can inspect it while publications keep
        // arriving.
        return _published;
    }

private:
    std::mutex _mutex;
    std::vector<Published> _published;
    // Declared last so it is destroyed first: the slot is disconnected before the mutex and vector
    // it uses go away.
    sigslot::scoped_connection _connection;
};

}  // namespace vx::mtc::testing
