#include <string>

#include <gtest/gtest.h>

#include <orlacentralcontrolwire/notices.h>
#include <orlacentralcontrolwire/records.h>

namespace orla::centralcontrol::wire {
namespace {

// Field-wise equality through the encoder: two records are the same when their bytes are.
template <typename Record>
void expectRoundTrip(const Record& record, const char* name) {
    const std::string bytes = record.encode();
    ASSERT_EQ(bytes.size(), Record::kSize) << name;
    const auto decoded = Record::decode(ByteView(bytes));
    ASSERT_TRUE(decoded.has_value()) << name;
    EXPECT_EQ(decoded->encode(), bytes) << name;
    // Any other size is not this layout.
    EXPECT_FALSE(Record::decode(ByteView(bytes + '\0')).has_value()) << name;
    EXPECT_FALSE(Record::decode(ByteView(bytes).sub(0, bytes.size() - 1).value()).has_value())
        << name;
}

TEST(Records, EveryLayoutRoundTripsAtItsSizeOnly) {
    expectRoundTrip(ProgramRecord{1, 2, 3, "Opening", true}, "program");
    expectRoundTrip(Identity{"127.0.0.1", "Vireo DU4 Max", "4.0.0"}, "identity");
    expectRoundTrip(Presence{{"10.0.0.2", "Vireo DU4 Max", "2.3.0"}}, "presence");
    expectRoundTrip(LayerEntry{2, "top"}, "layer entry");
    expectRoundTrip(StageProgramAnswer{1, 4, 2}, "stage program");
    expectRoundTrip(StatusAnswer{}, "status");
    expectRoundTrip(EditingModeAnswer{1, true}, "editing mode");
    expectRoundTrip(StageScaleAnswer{std::string(36, '\x07'), 100}, "stage scale");
    expectRoundTrip(TernSwitchRequest{"ZELK"}, "tern switch");
    expectRoundTrip(SystemRestore{"127.0.0.1", 19978}, "system restore");
    expectRoundTrip(TargetedNumber{"DIRuzidi", 7}, "targeted number");
    expectRoundTrip(TargetedLayer{3}, "targeted layer");
    expectRoundTrip(GlobalVolumeNotice{44, true}, "global volume");
    expectRoundTrip(LayerAudioNotice{1, true, false}, "layer audio");
    expectRoundTrip(ServerNameNotice{"DIruzidi"}, "server name");
    expectRoundTrip(ProgramLockNotice{1, 5, true}, "program lock");
    expectRoundTrip(ProgramRemovedNotice{9}, "program removed");
}

TEST(Records, ProgramRecordBytes) {
    const std::string bytes = ProgramRecord{1, 2, 3, std::string(200, 'n'), true}.encode();
    EXPECT_EQ(bytes.substr(0, 12), std::string("\1\0\0\0\2\0\0\0\3\0\0\0", 12));
    EXPECT_EQ(bytes.substr(12, 128), std::string(127, 'n') + '\0');
    EXPECT_EQ(bytes[140], 1);
}

TEST(Records, IdentityKeepsItsTextsInTheirAreas) {
    const std::string bytes =
        Presence{{"255.255.255.255x", std::string(40, 'a'), "2.3.0"}}.encode();
    EXPECT_EQ(bytes.substr(0, 64), std::string(64, '\0'));
    EXPECT_EQ(bytes.substr(64, 16), "255.255.255.255" + std::string(1, '\0'));
    EXPECT_EQ(bytes.substr(80, 32), std::string(31, 'a') + '\0');
    EXPECT_EQ(bytes.substr(112, 6), std::string("2.3.0\0", 6));
    EXPECT_EQ(bytes.substr(144), std::string("\x00\x65\x00\x00", 4));
}

}  // namespace
}  // namespace orla::centralcontrol::wire
