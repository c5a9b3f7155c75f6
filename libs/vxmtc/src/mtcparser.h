#pragma once

// Assembles MIDI time code from quarter-frame messages (0xF1, then one data byte: piece number
// in the high nibble, value in the low one). Not thread-safe: one message at a time.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vx::mtc {

struct MtcTime {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
    int32_t frameRate = 0;
};

class MtcParser {
public:
    static constexpr std::size_t kHistorySize = 24;

    // Parses one received message. True when it completed a cycle of the eight pieces in
    // ascending order; the bytes after the completing piece are not examined.
    bool parse(const uint8_t* data, std::size_t size);

    // The time the pieces carry so far, with the frame rate of the rate code.
    MtcTime time() const;
    int expectedPiece() const { return _expectedPiece; }

private:
    void applyPiece(uint8_t piece, uint8_t value);

    int _expectedPiece = 0;
    std::array<uint8_t, kHistorySize> _history{};
    std::size_t _writeIndex = 0;
    // Indexed by MtcField: the low nibbles seen so far and the assembled fields.
    std::array<int32_t, 4> _lowNibbles{};
    std::array<int32_t, 4> _fields{};
    int _rateCode = 0;
};

}  // namespace vx::mtc
