/*
 * Tests that each wire layout encodes to exactly its fixed size, decodes back to the same bytes
 * and is rejected at any other size. They also pin the byte offsets controllers read, how
 * over-long texts are cut to their areas, decoding a record at the head of a longer payload, and
 * how short replace-media payloads are read. expectRoundTrip carries the size check for every
 * layout, and the other tests read single fields out of encoded bytes.
 */
#include <string>

#include <gtest/gtest.h>

#include <orlacentralcontrolwire/layers.h>
#include <orlacentralcontrolwire/notices.h>
#include <orlacentralcontrolwire/output.h>
#include <orlacentralcontrolwire/patches.h>
#include <orlacentralcontrolwire/presentation.h>
#include <orlacentralcontrolwire/records.h>
#include <orlacentralcontrolwire/resources.h>

#include "bytesof.h"

namespace orla::centralcontrol::wire {
namespace {

using testing::bytesOf;

// Field-wise equality through the encoder: two records are the same when their bytes are.
template <typename Record>
void expectRoundTrip(const Record& record, std::size_t size) {
    // Equality is judged on bytes, so a decoded record passes when it re-encodes identically. This
    // needs no operator== on the records.
    const char* name = Layout<Record>::name;
    const std::string bytes = encode(record);
    // Both the encoder's output and the compile-time kSizeOf must agree with the size the test
    // states, so a layout change that shifts one but not the other fails here.
    ASSERT_EQ(bytes.size(), size) << name;
    ASSERT_EQ(kSizeOf<Record>, size) << name;
    const auto decoded = decode<Record>(ByteView(bytes));
    ASSERT_TRUE(decoded.has_value()) << name;
    EXPECT_EQ(encode(*decoded), bytes) << name;
    // Any other size is not this layout.
    EXPECT_FALSE(decode<Record>(ByteView(bytes + '\0')).has_value()) << name;
    // One byte short is cut with sub, whose optional is unwrapped with value(); sub succeeds
    // because the length stays within the bytes.
    EXPECT_FALSE(decode<Record>(ByteView(bytes).sub(0, bytes.size() - 1).value()).has_value())
        << name;
}

// Every layout at the size the protocol gives it.
TEST(Records, EveryLayoutRoundTripsAtItsSizeOnly) {
    // Sizes are the sums of the field widths. For example, ProgramRecord is three i32 (12), a
    // 128-byte name and a one-byte hasMedia, giving 141. Identity is 64 + 16 + 32 + 32 = 144, and
    // Presence adds its 4-byte trailer to reach 148.
    expectRoundTrip(FlagNumber{1, -1}, 5);
    expectRoundTrip(FlagTwoNumbers{1, 4, 2}, 9);
    expectRoundTrip(FlagLayer{1, 3}, 3);
    expectRoundTrip(FlagLayerNumber{1, 3, 1}, 7);
    expectRoundTrip(FlagLayerTwoNumbers{1, 3, 50, 60}, 11);
    expectRoundTrip(ProgramRecord{1, 2, 3, "Opening", true}, 141);
    expectRoundTrip(Identity{"127.0.0.1", "Vireo DU4 Max", "4.0.0"}, 144);
    expectRoundTrip(Presence{"10.0.0.2", "Vireo DU4 Max", "2.3.0"}, 148);
    expectRoundTrip(LayerEntry{2, "top"}, 36);
    expectRoundTrip(EditingModeAnswer{1, true}, 2);
    expectRoundTrip(StageScaleAnswer{std::string(36, '\x07'), 100}, 38);
    expectRoundTrip(TernSwitchRequest{"ZELK"}, 68);
    expectRoundTrip(SystemRestore{"127.0.0.1", 19978}, 20);
    expectRoundTrip(TargetedNumber{"DIRuzidi", 7}, 40);
    expectRoundTrip(TargetedShort{"", 3}, 38);
    expectRoundTrip(TargetedSize{"DIRuzidi", 800, 400}, 44);
    expectRoundTrip(GlobalVolumeNotice{44, true}, 38);
    expectRoundTrip(LayerAudioNotice{1, true, false}, 40);
    expectRoundTrip(ServerNameNotice{"DIruzidi"}, 36);
    expectRoundTrip(ProgramLockNotice{1, 5, true}, 6);
    expectRoundTrip(ProgramRemovedNotice{9}, 4);
    expectRoundTrip(ChangeLayerRequest{"name", 2, 10, 20, 300, 400, 90}, 56);
    expectRoundTrip(RotateLayerRequest{2, 90}, 40);
    expectRoundTrip(SeekLayerRequest{30, 2}, 46);
    expectRoundTrip(LayerVolumeRequest{2, 80}, 39);
    expectRoundTrip(ReplaceMediaRequest{2, 7, 8, true, "1234"}, 97);
    expectRoundTrip(ReplaceMediaResult{true, false, 2}, 4);
    expectRoundTrip(LayerVolumeAnswer{1, 2, true, 80}, 5);
    expectRoundTrip(ProgramDetailsHeader{true, 2, 0, "Opening", 1}, 41);
    expectRoundTrip(LayerDetail{"1001", "Clip", 0, 1, 2, 3, 4, 90, 2}, 360);
    expectRoundTrip(ListHeader{true, 2, 0}, 7);
    expectRoundTrip(IndexFlag{3, true}, 5);
    expectRoundTrip(GeometryRecord{"Clip", 1, 1, 2, 3, 4, 90, 2, 255}, 59);
    expectRoundTrip(AspectRatioRecord{1, 0, 2, true, 1.5f}, 14);
    expectRoundTrip(LayerLockRecord{2, 0, 1, true}, 174);
    expectRoundTrip(ProgramLayerRequest{0, 2}, 8);
    expectRoundTrip(CurrentVolumeAnswer{1, 44, true}, 3);
    expectRoundTrip(BrightnessStepRequest{1, 5}, 2);
    expectRoundTrip(PageTurnRequest{2, 1}, 3);
    expectRoundTrip(JumpPageRequest{5, 2}, 6);
    // ResourceRecord is 300 + 1 + 38 + 38 + 4 + 4 + 2 = 387. NetMediaEntry is 256 + 256 + 4 + 4 +
    // 16 reserved = 536.
    expectRoundTrip(ResourceRecord{"Intro", 1, "8001", "Films", 1920, 1080, 3}, 387);
    expectRoundTrip(ResourceBatchHeader{1, 250, 100}, 5);
    expectRoundTrip(ThumbnailChunkHeader{1, 2, 1}, 9);
    expectRoundTrip(StageImageHeader{}, 26);
    expectRoundTrip(ResourcePresentNotice{"8001", "Intro"}, 374);
    expectRoundTrip(ResourceGoneHead{}, 2);
    expectRoundTrip(ResourceGoneId{"8001"}, 78);
    expectRoundTrip(NetMediaHeader{"Panel 3", "http://media.local/show/"}, 384);
    expectRoundTrip(NetMediaEntry{"intro.mp4", "Intro", kNetMediaToTimeline, 40}, 536);
}

// A leading record reads its bytes from the start of a longer payload, never past a shorter one.
// The media library's frames have the sizes controllers expect, and a stage picture starts
// with its magic bytes.
TEST(Records, MediaLibraryFramesHaveTheirFixedSizes) {
    // The batch is the 5-byte header plus 100 slots of 387 bytes, which is 38705. The thumbnail
    // chunks are 9 + 960 followed by the 38-byte identifier (1007) or a 4-byte program number
    // (973).
    EXPECT_EQ(kResourceBatchSize, 38705u);
    EXPECT_EQ(kResourceThumbnailChunkSize, 1007u);
    EXPECT_EQ(kProgramThumbnailChunkSize, 973u);
    const std::string stage = encode(StageImageHeader{0x66FF66FF, 256, "jpg", 1234});
    // The magic 0x66FF66FF goes out little-endian as FF 66 FF 66, and version 256 as 00 01. The
    // format text starts at offset 6.
    EXPECT_EQ(stage.substr(0, 9), bytesOf({0xFF, 0x66, 0xFF, 0x66, 0x00, 0x01, 'j', 'p', 'g'}));
    // The length sits at 6 + 16 = 22, and 1234 = 0x04D2 gives D2 04 00 00.
    EXPECT_EQ(stage.substr(22), bytesOf({0xD2, 0x04, 0x00, 0x00}));
}

// The first two bytes give layer 2 and the third gives direction 1. The trailing AA BB are
// ignored, while two bytes are too few for the 3-byte layout.
TEST(Records, LeadingRecordIgnoresWhatFollows) {
    const std::string bytes = bytesOf({2, 0, 1, 0xAA, 0xBB});
    const auto turn = decodeLeading<PageTurnRequest>(ByteView(bytes));
    ASSERT_TRUE(turn.has_value());
    EXPECT_EQ(turn->layer, 2);
    EXPECT_EQ(turn->direction, 1);
    EXPECT_FALSE(decodeLeading<PageTurnRequest>(ByteView(bytes).sub(0, 2).value()).has_value());
}

// The 200-character name is cut to 127 characters plus a terminator so it fits its 128-byte area.
// hasMedia then lands at 12 + 128 = 140.
TEST(Records, ProgramRecordBytes) {
    const std::string bytes = encode(ProgramRecord{1, 2, 3, std::string(200, 'n'), true});
    EXPECT_EQ(bytes.substr(0, 12), std::string("\1\0\0\0\2\0\0\0\3\0\0\0", 12));
    EXPECT_EQ(bytes.substr(12, 128), std::string(127, 'n') + '\0');
    EXPECT_EQ(bytes[140], 1);
}

// A 16-character address keeps 15 characters and a zero, and the 40-character display name keeps
// 31. The version starts at 64 + 16 + 32 = 112 and the trailer at 112 + 32 = 144.
TEST(Records, IdentityKeepsItsTextsInTheirAreas) {
    const std::string bytes = encode(Presence{"255.255.255.255x", std::string(40, 'a'), "2.3.0"});
    EXPECT_EQ(bytes.substr(0, 64), std::string(64, '\0'));
    EXPECT_EQ(bytes.substr(64, 16), "255.255.255.255" + std::string(1, '\0'));
    EXPECT_EQ(bytes.substr(80, 32), std::string(31, 'a') + '\0');
    EXPECT_EQ(bytes.substr(112, 6), std::string("2.3.0\0", 6));
    EXPECT_EQ(bytes.substr(144), std::string("\x00\x65\x00\x00", 4));
}

// Offsets of the fields a controller reads, byte by byte.
TEST(Records, FieldsStandWhereControllersReadThem) {
    // Distinct byte values in each field make a swapped order or a wrong offset show up in the
    // expected bytes.
    const std::string change = encode(ChangeLayerRequest{"n", 0x0102, 3, 4, 5, 6, 0x0708});
    // The fields start after the 36-byte leading area, with the u16 at 36 and the first i32 at 38.
    // The last u16 ends the 56-byte record at 54.
    EXPECT_EQ(change.substr(36, 2), bytesOf({0x02, 0x01}));
    EXPECT_EQ(change.substr(38, 4), bytesOf({3, 0, 0, 0}));
    EXPECT_EQ(change.substr(54, 2), bytesOf({0x08, 0x07}));

    const std::string seek = encode(SeekLayerRequest{0x0A0B0C0D, 0x0102});
    EXPECT_EQ(seek.substr(36, 4), bytesOf({0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(seek.substr(44, 2), bytesOf({0x02, 0x01}));

    const std::string replace = encode(ReplaceMediaRequest{1, 2, 3, true, "77"});
    EXPECT_EQ(replace[58], 1);
    EXPECT_EQ(replace.substr(59, 3), std::string("77\0", 3));

    const std::string detail = encode(LayerDetail{"9", "n", 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(detail.substr(338, 2), bytesOf({1, 0}));
    EXPECT_EQ(detail.substr(340, 4), bytesOf({2, 0, 0, 0}));
    EXPECT_EQ(detail.substr(356, 4), bytesOf({6, 0, 7, 0}));

    // Two i32 and two flag bytes follow the leading area, and the remaining 128 bytes stay zero
    // (36 + 10 + 128 = 174).
    const std::string lock = encode(LayerLockRecord{2, 5, 1, true});
    EXPECT_EQ(lock.substr(36, 10), bytesOf({2, 0, 0, 0, 5, 0, 0, 0, 1, 1}));
    EXPECT_EQ(lock.substr(46), std::string(128, '\0'));

    // 1.0f is written as its IEEE bits 0x3F800000 in little-endian order, which gives 00 00 80 3F
    // at the end.
    EXPECT_EQ(encode(AspectRatioRecord{1, 0, 2, true, 1.0f}),
              bytesOf({1, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0x80, 0x3F}));
    // A short text is zero-padded to the 36-byte area, and the u16 follows at 36.
    EXPECT_EQ(encode(TargetedShort{"DIRuzidi", 100}),
              std::string("DIRuzidi") + std::string(28, '\0') + bytesOf({100, 0}));
}

// The texts of a layer detail fill their areas whole, with no terminator, when they are as long
// as the areas, and read back whole.
TEST(Records, LayerDetailTextsMayFillTheirAreas) {
    // Texts of exactly 38 and 300 characters fill their areas with no zero. The next field still
    // starts at 338, and decoding reads the full text back.
    const LayerDetail full{std::string(38, '7'), std::string(300, 'n'), 1, 2, 3, 4, 5, 6, 7};
    const std::string bytes = encode(full);
    EXPECT_EQ(bytes.substr(0, 338), std::string(38, '7') + std::string(300, 'n'));
    EXPECT_EQ(bytes.substr(338, 2), bytesOf({1, 0}));
    expectRoundTrip(full, 360);
}

// The full payload round-trips through decodeReplaceMedia. A 10-byte prefix still decodes its
// leading numbers, with newLayer and resource read as zero and empty, but a payload one byte
// longer than full is refused.
TEST(Records, ShortReplaceRequestsReadTheirMissingTailAsZeros) {
    const std::string full = encode(ReplaceMediaRequest{2, 7, 8, true, "1234"});
    EXPECT_EQ(encode(*decodeReplaceMedia(ByteView(full))), full);
    const auto tenBytes = decodeReplaceMedia(ByteView(full).sub(0, 10).value());
    ASSERT_TRUE(tenBytes.has_value());
    EXPECT_EQ(tenBytes->layer, 2);
    EXPECT_EQ(tenBytes->argB, 8);
    EXPECT_FALSE(tenBytes->newLayer);
    EXPECT_EQ(tenBytes->resource, "");
    EXPECT_FALSE(decodeReplaceMedia(ByteView(full + '\0')).has_value());
}

}  // namespace
}  // namespace orla::centralcontrol::wire
