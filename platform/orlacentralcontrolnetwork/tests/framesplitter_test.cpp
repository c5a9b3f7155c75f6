/*
 * Tests the frame splitter and the frame assembler against byte streams made of plain frames and
 * of prefixed units, where a prefixed unit is a 68-byte prefix block followed by one frame. The
 * splitter test feeds each case to two functions: wire::unitSize, which measures the first unit,
 * and completeUnitsLength, which measures the run of whole units at the front. The assembler tests
 * push a stream in slices of many sizes. They check that only whole units come out and that the
 * buffer stays bounded and ends empty.
 */
#include <cstddef>
#include <string>

#include <gtest/gtest.h>
#include <orlacentralcontrolwire/frame.h>

#include "frameassembler.h"
#include "framesplitter.h"
#include "testsupport.h"

namespace {

using namespace orla::centralcontrolnetwork::detail;
using ocn_test::frame;
using ocn_test::pattern;
using ocn_test::prefixedFrame;
using orla::centralcontrol::wire::kHeaderSize;
using orla::centralcontrol::wire::kMaxPayloadSize;
using orla::centralcontrol::wire::kMaxUnitSize;

// One splitter case: the input bytes, the size unitSize should give for the first unit, and the
// length of all whole leading units. Zero in either size means no whole unit is at the front.
struct SplitCase {
    const char* name;
    std::string bytes;
    std::size_t expectedFirstUnit;
    std::size_t expectedComplete;
};

// Builds a raw four-byte header byte by byte, so a case can set the high byte of the type or of
// the length on its own.
std::string header(unsigned char typeLo, unsigned char typeHi, unsigned char lenLo,
                   unsigned char lenHi) {
    return {static_cast<char>(typeLo), static_cast<char>(typeHi), static_cast<char>(lenLo),
            static_cast<char>(lenHi)};
}

TEST(FrameSplitter, FindsCompleteUnitsAtTheFront) {
    const std::string small = frame(7, "abc");                    // 7 bytes
    const std::string empty = frame(1, "");                       // 4 bytes
    const std::string prefixed = prefixedFrame('p', 2, "hello");  // 68 + 4 + 5
    const std::string longest = frame(9, pattern(kMaxPayloadSize, 1));
    const std::string longestPrefixed = prefixedFrame('q', 9, pattern(kMaxPayloadSize, 2));
    // Worked example for the little-endian case: header(1, 0, 2, 1) has length bytes 0x02 then
    // 0x01, which is 0x0102 = 258 payload bytes, so the unit is 4 + 258 = 262 = 0x0106 bytes. A
    // type of 0xFF00 (high byte 255) is still a plain frame, so only a low-byte 255 type marks a
    // prefix block. Cuts at 40, 70 and 72 fall inside the prefix block, inside the following
    // header and right after that header.
    const SplitCase cases[] = {
        {"empty", "", 0, 0},
        {"partial header", small.substr(0, 3), 0, 0},
        {"header of a zero-length frame", empty, 4, 4},
        {"header without its payload", small.substr(0, 4), 0, 0},
        {"payload one byte short", small.substr(0, small.size() - 1), 0, 0},
        {"one frame", small, small.size(), small.size()},
        {"two coalesced frames", small + empty, small.size(), small.size() + 4},
        {"two frames and part of a third", small + empty + small.substr(0, 5), small.size(),
         small.size() + 4},
        {"length is little-endian", header(1, 0, 2, 1) + std::string(0x0102, 'x'), 0x0106, 0x0106},
        {"type 255 in the high byte is a frame", header(0, 255, 1, 0) + "x", 5, 5},
        {"prefix block + frame", prefixed, prefixed.size(), prefixed.size()},
        {"prefix block incomplete", prefixed.substr(0, 40), 0, 0},
        {"prefix block without the frame header", prefixed.substr(0, 70), 0, 0},
        {"prefix block + frame header, payload missing", prefixed.substr(0, 72), 0, 0},
        {"prefix block + frame + frame", prefixed + small, prefixed.size(),
         prefixed.size() + small.size()},
        {"frame after a prefix block is one even if typed 255", prefixedFrame('r', 255, "zz"), 74,
         74},
        {"max-length frame", longest, kHeaderSize + kMaxPayloadSize, kHeaderSize + kMaxPayloadSize},
        {"max-length frame one byte short", longest.substr(0, longest.size() - 1), 0, 0},
        {"max-length prefixed unit", longestPrefixed, kMaxUnitSize, kMaxUnitSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        namespace wire = orla::centralcontrol::wire;
        // value_or(0) turns the "no whole unit yet" result into 0, so it compares with
        // expectedFirstUnit.
        EXPECT_EQ(wire::unitSize(wire::ByteView(c.bytes)).value_or(0), c.expectedFirstUnit);
        EXPECT_EQ(completeUnitsLength(c.bytes), c.expectedComplete);
    }
}

// A stream of mixed units cut at every possible piece size comes out as the same stream, in
// whole units, with no more than one unit and one piece ever buffered.
TEST(FrameAssembler, RebuildsUnitsWhateverTheCuts) {
    // The stream records where each unit ends, and piecesAreWholeUnits later checks every output
    // chunk against those ends.
    ocn_test::UnitStream stream;
    stream.add(frame(1, "a"));
    stream.add(frame(2, ""));
    stream.add(prefixedFrame('x', 3, pattern(300, 3)));
    stream.add(frame(4, pattern(5000, 4)));
    stream.add(prefixedFrame('y', 5, ""));
    stream.add(frame(6, pattern(1, 6)));
    // Piece sizes 67 to 73 straddle the 68-byte prefix block and its 4-byte frame header. The
    // 100000 piece holds the whole stream in one push.
    for (const std::size_t piece :
         {1u, 2u, 3u, 4u, 5u, 67u, 68u, 69u, 71u, 72u, 73u, 1000u, 6000u, 100000u}) {
        SCOPED_TRACE(piece);
        FrameAssembler assembler;
        std::vector<std::string> out;
        for (std::size_t at = 0; at < stream.bytes.size(); at += piece) {
            std::string units = assembler.push(std::string_view(stream.bytes).substr(at, piece));
            // At most one unfinished unit (up to kMaxUnitSize) plus the newest piece may be held
            // between pushes.
            EXPECT_LE(assembler.pendingBytes(), kMaxUnitSize + piece);
            if (!units.empty()) {
                out.push_back(std::move(units));
            }
        }
        EXPECT_TRUE(ocn_test::piecesAreWholeUnits(out, stream));
        // The stream ends on a unit boundary, so nothing may stay buffered after the last push.
        EXPECT_EQ(assembler.pendingBytes(), 0u);
    }
}

TEST(FrameAssembler, ClearDropsAPartialUnit) {
    FrameAssembler assembler;
    // frame(1, "abcdef") is 10 bytes, and its first 6 are the header plus "ab", which is not a
    // whole unit.
    EXPECT_EQ(assembler.push(frame(1, "abcdef").substr(0, 6)), "");
    EXPECT_EQ(assembler.pendingBytes(), 6u);
    assembler.clear();
    EXPECT_EQ(assembler.pendingBytes(), 0u);
    // After clear the next frame comes out alone, with none of the dropped bytes in front of it.
    EXPECT_EQ(assembler.push(frame(2, "x")), frame(2, "x"));
}

}  // namespace
