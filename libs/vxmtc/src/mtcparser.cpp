#include "mtcparser.h"

namespace vx::mtc {

namespace {

constexpr uint8_t kQuarterFrame = 0xF1;
constexpr uint8_t kSysExStart = 0xF0;
constexpr int kPiecesPerCycle = 8;

enum class MtcField : uint8_t { kHours, kMinutes, kSeconds, kFrames };

// What each quarter-frame piece carries: the low or the high part of one field. The high parts
// are taken whole (no range check) except the hours', which hold one bit besides the rate code.
struct PieceRule {
    MtcField field;
    bool highPart;
    uint8_t highMask;
};

constexpr std::array<PieceRule, kPiecesPerCycle> kPieceTable{{
    {MtcField::kFrames, false, 0x0F},
    {MtcField::kFrames, true, 0x0F},
    {MtcField::kSeconds, false, 0x0F},
    {MtcField::kSeconds, true, 0x0F},
    {MtcField::kMinutes, false, 0x0F},
    {MtcField::kMinutes, true, 0x0F},
    {MtcField::kHours, false, 0x0F},
    {MtcField::kHours, true, 0x01},
}};
constexpr uint8_t kRatePiece = 7;

// Rate code (bits 1-2 of piece 7) to frames per second; 29.97 drop-frame is published as 30.
constexpr std::array<int32_t, 4> kFrameRates{24, 25, 30, 30};

}  // namespace

bool MtcParser::parse(const uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        const uint8_t previous = _history[(_writeIndex + kHistorySize - 1) % kHistorySize];
        const bool quarterFrameData = previous == kQuarterFrame;
        // 0xF0 and 0x00 carry nothing for the counting and are skipped, except a 0x00 that
        // is a quarter frame's data byte: piece 0 with value 0 (frames 0, 16, ...), without which
        // every cycle starting on such a frame would be lost.
        if (byte == kSysExStart || (byte == 0x00 && !quarterFrameData)) {
            continue;
        }
        _history[_writeIndex] = byte;
        if (quarterFrameData) {
            applyPiece(byte >> 4, byte & 0x0F);
        }
        _writeIndex = (_writeIndex + 1) % kHistorySize;
        if (byte == kQuarterFrame) {
            continue;
        }
        if ((byte >> 4) == _expectedPiece) {
            if (++_expectedPiece == kPiecesPerCycle) {
                _expectedPiece = 0;
                return true;
            }
        } else {
            _expectedPiece = 0;
        }
    }
    return false;
}

void MtcParser::applyPiece(uint8_t piece, uint8_t value) {
    if (piece >= kPiecesPerCycle) {
        return;
    }
    const PieceRule& rule = kPieceTable[piece];
    const auto field = static_cast<std::size_t>(rule.field);
    if (rule.highPart) {
        _fields[field] = (value & rule.highMask) * 16 + _lowNibbles[field];
    } else {
        _lowNibbles[field] = value;
    }
    if (piece == kRatePiece) {
        _rateCode = (value >> 1) & 0x03;
    }
}

MtcTime MtcParser::time() const {
    return {_fields[static_cast<std::size_t>(MtcField::kHours)],
            _fields[static_cast<std::size_t>(MtcField::kMinutes)],
            _fields[static_cast<std::size_t>(MtcField::kSeconds)],
            _fields[static_cast<std::size_t>(MtcField::kFrames)],
            kFrameRates[static_cast<std::size_t>(_rateCode)]};
}

}  // namespace vx::mtc
