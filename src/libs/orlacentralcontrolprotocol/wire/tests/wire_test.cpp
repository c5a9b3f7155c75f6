/*
 * Tests the byte-level pieces of the wire code: bounded little-endian reads and text reads on
 * ByteView, fixed-area writes on ByteWriter, framing with its payload limit, and unitSize for
 * splitting a byte stream into whole units. They also check the request catalogue row by row
 * against a reference file, that lookup returns the table's own entries, and how payload lengths
 * are judged per entry.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <orlacentralcontrolwire/bytes.h>
#include <orlacentralcontrolwire/catalogue.h>
#include <orlacentralcontrolwire/frame.h>

#include "bytesof.h"

namespace orla::centralcontrol::wire {
namespace {

using testing::bytesOf;

// Reads are little-endian, so u32 at 1 takes bytes 1..4 as 0x05040302. Any read or sub that would
// need a byte past the end yields nullopt.
TEST(ByteView, ReadsLittleEndianAndNothingPastTheEnd) {
    const std::string bytes = bytesOf({0x01, 0x02, 0x03, 0x04, 0x05});
    const ByteView view(bytes);
    EXPECT_EQ(view.u8(4), 0x05);
    EXPECT_EQ(view.u16(0), 0x0201);
    EXPECT_EQ(view.u32(1), 0x05040302u);
    EXPECT_EQ(view.i32(0), 0x04030201);
    EXPECT_EQ(view.u8(5), std::nullopt);
    EXPECT_EQ(view.u16(4), std::nullopt);
    EXPECT_EQ(view.u32(2), std::nullopt);
    EXPECT_EQ(view.u64(0), std::nullopt);
    // The offset near SIZE_MAX would wrap to a small number if offset + width were summed, so this
    // catches a check written that way.
    EXPECT_EQ(view.u32(SIZE_MAX - 1), std::nullopt);  // no overflow in the bounds check
    EXPECT_EQ(view.sub(3, 3), std::nullopt);
    EXPECT_EQ(view.sub(3, 2)->bytes(), bytesOf({0x04, 0x05}));
    EXPECT_EQ(ByteView().u8(0), std::nullopt);
}

// text(offset, size) needs the whole area inside the view. text(4, 5) would end at byte 9 of an
// 8-byte view, so it is refused.
TEST(ByteView, TextsStopAtTheFirstZeroOrTheAreaEnd) {
    const std::string bytes = std::string("ab\0cd", 5) + "xyz";
    const ByteView view(bytes);
    EXPECT_EQ(view.text(0, 5), "ab");
    EXPECT_EQ(view.text(3, 5), "cdxyz");  // no zero: the whole area
    EXPECT_EQ(view.text(4, 5), std::nullopt);
    EXPECT_EQ(view.leadingText(), "ab");
    EXPECT_EQ(ByteView(std::string_view("xyz")).leadingText(), "xyz");
}

TEST(ByteWriter, FixedAreasAndLittleEndianFields) {
    ByteWriter out;
    // Calls chain. text cuts "abcdef" to three characters plus a terminator in a 4-byte area, and
    // unterminated pads the 8-character text to 10 bytes with zeros.
    out.u8(1).u16(0x0302).i32(-1).text("abcdef", 4).unterminated("DIRuzidi", 10).f32(1.0f);
    EXPECT_EQ(out.bytes(), bytesOf({1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF}) + std::string("abc\0", 4) +
                               std::string("DIRuzidi\0\0", 10) + bytesOf({0, 0, 0x80, 0x3F}));
}

// A frame is a 4-byte header of code and payload length, both u16 little-endian, followed by the
// payload. Here 6E 01 is code 366 and 04 00 is length 4.
TEST(Frame, PlayProgramFiveIsHeaderThenPayload) {
    EXPECT_EQ(encodeFrame(requests::kPlayProgram, bytesOf({5, 0, 0, 0})),
              bytesOf({0x6E, 0x01, 0x04, 0x00, 5, 0, 0, 0}));
    EXPECT_EQ(encodeFrame(answers::kBlockScreenOn, ""), bytesOf({0x04, 0x01, 0, 0}));
    // A payload of exactly kMaxPayloadSize is framed, and one byte more gives nullopt.
    EXPECT_EQ(encodeFrame(7, std::string(kMaxPayloadSize, 'x'))->size(),
              kMaxPayloadSize + kHeaderSize);
    EXPECT_EQ(encodeFrame(7, std::string(kMaxPayloadSize + 1, 'x')), std::nullopt);
}

// The prefix block has FF 00 then length 0x0040 = 64 and 64 bytes of data. A prefix plus a frame
// is therefore 4 + 64 + 8 = 76, and a prefix alone waits for the frame after it.
TEST(Frame, UnitSizeCoversPrefixBlocksAndWaitsForWholeUnits) {
    const std::string frame = *encodeFrame(366, bytesOf({1, 2, 3, 4}));
    const std::string prefix = bytesOf({0xFF, 0x00, 0x40, 0x00}) + std::string(64, '\x11');
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::size_t> size;
    };
    // In the last case the second prefix is read as a frame header of code 0x00FF with a 64-byte
    // payload, giving 68 + 68 = 136.
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"partial header", frame.substr(0, 3), std::nullopt},
        {"partial payload", frame.substr(0, 7), std::nullopt},
        {"one frame", frame, 8},
        {"first of two", frame + frame, 8},
        {"prefix and frame", prefix + frame, 76},
        {"prefix alone", prefix, std::nullopt},
        {"header after a prefix is read whatever its type", prefix + prefix, 136},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unitSize(ByteView(c.bytes)), c.size) << c.name;
    }
}

// Formats an entry the way the reference file writes its rows. Range rows print the minimum and
// the maximum.
std::string describe(const CatalogueEntry& entry) {
    std::ostringstream out;
    out << entry.code << ' ' << entry.name << ' ';
    switch (entry.rule) {
        case PayloadRule::Exact:
            out << "exact " << entry.length;
            break;
        case PayloadRule::Range:
            out << "range " << entry.minLength << '-' << entry.length;
            break;
        case PayloadRule::ReadAt:
            out << "readAt " << entry.length;
            break;
        case PayloadRule::NotRead:
            out << "notRead";
            break;
        case PayloadRule::HandlerDefined:
            out << "handlerDefined";
            break;
    }
    return out.str();
}

// The reference file is the protocol's code table as controllers' programmers read it.
TEST(Catalogue, RowsMatchTheReferenceFile) {
    // Blank lines and lines starting with '#' are skipped, and an unreadable file gives no lines
    // at all. The rows must match in count and in order.
    std::ifstream in(CATALOGUE_REFERENCE_FILE);
    std::vector<std::string> reference;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            reference.push_back(line);
        }
    }
    std::vector<std::string> rows;
    for (const auto& entry : kCatalogue) {
        rows.push_back(describe(entry));
    }
    ASSERT_EQ(reference.size(), kRequestCodeCount);
    EXPECT_EQ(rows, reference);
}

// Lookup must return the table's own entry, by address, for every code, and nullptr for codes
// outside the table.
TEST(Catalogue, FindsEveryCodeAndNothingElse) {
    for (const auto& entry : kCatalogue) {
        ASSERT_EQ(findCatalogueEntry(entry.code), &entry) << entry.code;
    }
    for (uint16_t unknown : {0, 1, 127, 134, 255, 268, 9999, 10001, 65535}) {
        EXPECT_EQ(findCatalogueEntry(unknown), nullptr) << unknown;
    }
}

// These cases show the rules at work. Code 316 accepts only 39 bytes, and 284 accepts 1 to 97
// bytes. Code 366 accepts 4 or more bytes but calls 0 too short.
TEST(Catalogue, JudgesPayloadLengthsByRule) {
    struct Case {
        uint16_t code;
        std::size_t length;
        PayloadVerdict verdict;
    };
    const Case cases[] = {
        {316, 39, PayloadVerdict::Accept},      {316, 38, PayloadVerdict::WrongLength},
        {310, 37, PayloadVerdict::WrongLength}, {128, 12, PayloadVerdict::Accept},
        {284, 0, PayloadVerdict::WrongLength},  {284, 1, PayloadVerdict::Accept},
        {284, 97, PayloadVerdict::Accept},      {284, 98, PayloadVerdict::WrongLength},
        {366, 4, PayloadVerdict::Accept},       {366, 9, PayloadVerdict::Accept},
        {366, 0, PayloadVerdict::TooShort},     {131, 2, PayloadVerdict::TooShort},
        {387, 0, PayloadVerdict::TooShort},     {391, 1, PayloadVerdict::TooShort},
        {129, 500, PayloadVerdict::Accept},     {306, 9, PayloadVerdict::Accept},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(judgePayload(*findCatalogueEntry(c.code), c.length), c.verdict)
            << c.code << '/' << c.length;
    }
    // Warning names are compared exactly, including the trailing underscore on 322.
    EXPECT_EQ(findCatalogueEntry(322)->warningName(), "responseLayerVolumeAndMute_");
    EXPECT_EQ(findCatalogueEntry(316)->warningName(), "layerVolumeChanged");
}

}  // namespace
}  // namespace orla::centralcontrol::wire
