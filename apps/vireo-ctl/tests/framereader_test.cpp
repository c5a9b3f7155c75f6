// Frame encoding and the stream cutter that reassembles frames split or coalesced by TCP.

#include <gtest/gtest.h>

#include "testsupport.h"
#include "vireoctl/frame.h"
#include "vireoctl/requests.h"

namespace vireo::ctl::test {
namespace {

// Each case is a whole frame in hex: 366 is 0x016E, so the type bytes are 6e 01, the length 4
// follows as 04 00, then the payload. Type 260 with no payload gives only the four header bytes.
TEST(EncodeFrame, HeaderIsLittleEndianTypeThenLength) {
    struct Case {
        std::uint16_t type;
        Bytes payload;
        std::string hex;
    };
    const std::vector<Case> cases = {
        {366, {5, 0, 0, 0}, "6e01040005000000"},
        {260, {}, "04010000"},
        {0xABCD, {0x7F}, "cdab01007f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toHex(encodeFrame(c.type, c.payload)), c.hex) << "type " << c.type;
    }
}

// Bytes 2 and 3 are the length field, so both being 0xFF means the largest payload's length reads
// 0xFFFF. One byte more cannot be encoded, and encodeFrame returns an empty buffer instead of a
// frame.
TEST(EncodeFrame, LargestPayloadFitsAndOneMoreIsRefused) {
    const Bytes largest = encodeFrame(1, Bytes(wire::kMaxPayloadSize, 0xAA));
    ASSERT_EQ(largest.size(), wire::kHeaderSize + wire::kMaxPayloadSize);
    EXPECT_EQ(largest[2], 0xFF);
    EXPECT_EQ(largest[3], 0xFF);
    EXPECT_TRUE(encodeFrame(1, Bytes(wire::kMaxPayloadSize + 1, 0)).empty());
}

// Frames of different sizes, a header-only one among them.
std::vector<std::pair<std::uint16_t, Bytes>> sampleFrames() {
    // The program payload is three 32-bit fields, a 128-byte name area and one flag byte, 141
    // bytes in all, so its frame is 145 bytes with the header.
    Bytes program = le32(0) + le32(1) + le32(1) + padded("Opening", 128) + Bytes{1};
    return {{129, program}, {260, {}}, {95, Bytes{1} + le32(-1)}, {300, Bytes(1000, 0x5A)}};
}

// Frames are laid end to end with nothing between them, 145 + 4 + 9 + 1004 = 1162 bytes.
Bytes sampleStream() {
    Bytes stream;
    for (const auto& [type, payload] : sampleFrames()) {
        stream = stream + frameBytes(type, payload);
    }
    return stream;
}

void expectSampleFrames(const std::vector<Frame>& frames, const std::string& context) {
    const auto expected = sampleFrames();
    ASSERT_EQ(frames.size(), expected.size()) << context;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(frames[i].type, expected[i].first) << context << " frame " << i;
        EXPECT_EQ(frames[i].payload, expected[i].second) << context << " frame " << i;
    }
}

TEST(FrameReader, CoalescedFramesComeOutInOrder) {
    FrameReader reader;
    reader.feed(sampleStream());
    std::vector<Frame> frames;
    // next() is called until it yields nothing, so all four frames must come out of one feed with
    // no bytes left buffered.
    while (auto frame = reader.next()) {
        frames.push_back(*frame);
    }
    expectSampleFrames(frames, "one block");
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST(FrameReader, FramesSplitAtEveryPieceSizeAreReassembled) {
    const Bytes stream = sampleStream();
    // Sizes 1 to 5 and 7 cut headers at each offset, 144 stops one byte short of the 145-byte
    // first frame, 145 ends exactly on it, and 999 splits the 1000-byte payload of the last frame.
    for (std::size_t piece : {1u, 2u, 3u, 4u, 5u, 7u, 144u, 145u, 999u}) {
        FrameReader reader;
        std::vector<Frame> frames;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            // The last piece is whatever remains; with 999 the second feed carries 1162 - 999 =
            // 163 bytes.
            const std::size_t size = std::min(piece, stream.size() - at);
            reader.feed(stream.data() + at, size);
            while (auto frame = reader.next()) {
                frames.push_back(*frame);
            }
        }
        expectSampleFrames(frames, "pieces of " + std::to_string(piece));
        EXPECT_EQ(reader.buffered(), 0u);
    }
}

// A stage picture between frames comes out whole, from its own head, whatever the pieces.
TEST(FrameReader, AStagePictureBetweenFramesIsCutByItsHead) {
    const Bytes jpeg{0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
    // The stage picture is not a typed frame: a six-byte head, a 16-byte area holding jpg, a
    // 32-bit length of 6 and the picture itself, 32 bytes in all. The reader must find its end
    // from that length.
    const Bytes stage = Bytes{0xFF, 0x66, 0xFF, 0x66, 0x00, 0x01} + padded("jpg", 16) +
                        le32(static_cast<std::uint32_t>(jpeg.size())) + jpeg;
    const Bytes stream = frameBytes(95, Bytes{1, 0, 0, 0, 0}) + stage + frameBytes(29, Bytes{});
    // The stream is 9 + 32 + 4 = 45 bytes; piece 5 cuts one byte into the stage head, 26 cuts
    // inside its name area, and 1000 feeds everything at once.
    for (std::size_t piece : {1u, 5u, 26u, 1000u}) {
        FrameReader reader;
        std::vector<Frame> frames;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.feed(stream.data() + at, std::min(piece, stream.size() - at));
            while (auto frame = reader.next()) {
                frames.push_back(*frame);
            }
        }
        ASSERT_EQ(frames.size(), 3u) << piece;
        EXPECT_FALSE(frames[0].stagePicture);
        // Only the picture bytes become the payload; the head, name area and length are dropped.
        EXPECT_TRUE(frames[1].stagePicture);
        EXPECT_EQ(frames[1].payload, jpeg);
        EXPECT_EQ(frames[2].type, 29);
        EXPECT_EQ(reader.buffered(), 0u);
    }
}

TEST(FrameReader, IncompleteFrameWaitsForItsRest) {
    // The payload is 1 + 4 + 4 = 9 bytes, so the frame is 13 and a first part of 12 leaves one
    // payload byte missing.
    const Bytes whole = frameBytes(29, Bytes{1} + le32(3) + le32(0));
    struct Case {
        std::size_t firstPart;
        const char* what;
    };
    for (const Case& c :
         {Case{2, "half a header"}, Case{4, "header only"}, Case{12, "short payload"}}) {
        FrameReader reader;
        reader.feed(whole.data(), c.firstPart);
        EXPECT_FALSE(reader.next()) << c.what;
        EXPECT_EQ(reader.buffered(), c.firstPart) << c.what;
        reader.feed(whole.data() + c.firstPart, whole.size() - c.firstPart);
        const auto frame = reader.next();
        ASSERT_TRUE(frame) << c.what;
        EXPECT_EQ(frame->type, 29) << c.what;
        EXPECT_EQ(frame->payload.size(), 9u) << c.what;
    }
}

TEST(FrameReader, ClearDropsAPartialFrame) {
    FrameReader reader;
    const Bytes whole = frameBytes(95, Bytes{1} + le32(-1));
    reader.feed(whole.data(), 3);
    // Without this the three stale header bytes would stay in front of the new frame, and the next
    // header would be read from them.
    reader.clear();
    reader.feed(whole);
    const auto frame = reader.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, 95);
}

}  // namespace
}  // namespace vireo::ctl::test
