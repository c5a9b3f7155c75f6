/*
 * Tests the program-control commands against a SmallShow with three programs, p1 and p2 in group 0
 * and p3 in group 1. ServiceFixture supplies request(), which feeds one framed command into the
 * proxy, along with recording tcp and udp channels and a log capture. ProgramControlTest::SetUp
 * connects the proxy to the show's program dispatcher and output layout manager before each test.
 * Commands that address programs by number only resolve after a program list (type 129) has
 * numbered them, so tests call list() first. MissingServicesTest starts the service without these
 * connections, to check the warning each handler logs and that no reply goes out.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <orlacentralcontrolwire/records.h>

#include "doubles/servicefixture.h"
#include "doubles/smallshow.h"

namespace orla::centralcontrol {
namespace {

using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kStageMode;
using testing::bytesOf;
using testing::ServiceFixture;
using testing::SmallShow;
using testing::u32;
using namespace std::string_literals;

using testing::kProgramPaused;
using testing::kProgramPlaying;
using testing::kProgramStopped;

// Reads a little-endian 32-bit value at an offset counted from the start of the whole frame,
// header included, so with the 4-byte header an offset of 4 is the first payload byte.
int32_t i32At(const std::string& bytes, std::size_t offset) {
    return wire::ByteView(bytes).i32(offset).value();
}

// Holds a plain copy of the decoded wire record's fields so that gtest can compare vectors of them
// and print a mismatch.
struct ProgramRecord {
    int32_t group, position, number;
    std::string name;
    bool hasMedia;

    friend bool operator==(const ProgramRecord& a, const ProgramRecord& b) {
        return a.group == b.group && a.position == b.position && a.number == b.number &&
               a.name == b.name && a.hasMedia == b.hasMedia;
    }
    friend std::ostream& operator<<(std::ostream& out, const ProgramRecord& r) {
        return out << '{' << r.group << ',' << r.position << ',' << r.number << ',' << r.name << ','
                   << r.hasMedia << '}';
    }
};

// Skips the frame header and decodes the rest as a program record. On a decode failure it records
// a test failure and returns a value-initialized record, so the caller's comparison also fails
// instead of the test reading an empty optional.
ProgramRecord parseRecord(const std::string& frame) {
    const auto record = wire::decode<wire::ProgramRecord>(
        wire::ByteView(frame).sub(wire::kHeaderSize, frame.size() - wire::kHeaderSize).value());
    EXPECT_TRUE(record.has_value());
    if (!record) {
        return {};
    }
    return {record->group, record->position, record->number, record->name, record->hasMedia};
}

// Each test runs against its own fresh SmallShow, which is connected in SetUp, so play states
// never carry over between tests.
class ProgramControlTest : public ServiceFixture {
protected:
    void SetUp() override {
        start();
        proxy->setProgramDispatch(show.engine.programDispatch());
        proxy->setMediaOutputLayoutMgr(show.engine.outputLayoutMgr());
    }

    // Returns the bytes of every logged call with the given operation name, in call order. The
    // default "send" holds answers to the requester, while "broadcastSendData" holds UDP
    // broadcasts.
    static std::vector<std::string> sent(
        const std::shared_ptr<testing::RecordingNetworkChannel>& channel,
        const char* operation = "send") {
        std::vector<std::string> frames;
        for (const auto& call : channel->log.calls(operation)) {
            frames.push_back(call.bytes);
        }
        return frames;
    }
    // Numbers the programs with a list request and then clears the channel logs, so that later
    // assertions see only the output of the command under test.
    void list() {
        request(129, "");
        clearChannelLogs();
    }

    SmallShow show;
};

// Numbers run across groups: group 0 positions 0 and 1 get 0 and 1, and group 1 position 0 gets 2.
// Every frame starts with type 129 (0x81,0x00) and a payload length of 141. A list asked over TCP
// broadcasts nothing on UDP.
TEST_F(ProgramControlTest, ListNumbersProgramsInGroupOrder) {
    request(129, "");

    const std::vector<ProgramRecord> expected{
        {0, 0, 0, "p1", true}, {0, 1, 1, "p2", true}, {1, 0, 2, "p3", false}};
    std::vector<ProgramRecord> records;
    for (const auto& frame : sent(tcp)) {
        EXPECT_EQ(frame.substr(0, 4), bytesOf({0x81, 0x00, 141, 0}));
        records.push_back(parseRecord(frame));
    }
    EXPECT_EQ(records, expected);
    EXPECT_TRUE(sent(udp, "broadcastSendData").empty());

    // The numbers address the programs from now on.
    request(131, u32(2));
    EXPECT_EQ(show.playStateOf(show.p3), kProgramPlaying);
}

// Over UDP, each of the three records is answered to the controller port and also broadcast. The
// broadcast copy's first two bytes, the type field, read 5,0, and its remaining bytes match the
// answer exactly.
TEST_F(ProgramControlTest, ListOverUdpAlsoAnnouncesEveryProgram) {
    request(129, "", ChannelType::Udp);

    const auto announcements = sent(udp, "broadcastSendData");
    const auto answers = udp->log.calls("send");
    ASSERT_EQ(announcements.size(), 3u);
    ASSERT_EQ(answers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(announcements[i].substr(0, 2), bytesOf({5, 0}));
        EXPECT_EQ(announcements[i].substr(2), answers[i].bytes.substr(2));
        EXPECT_EQ(answers[i].port, wire::kControllerUdpPort);
    }
}

TEST_F(ProgramControlTest, CompatibilityNumberingSwapsPositionAndNumber) {
    // The process id in the file name keeps parallel test processes from sharing one file. The
    // file is removed right after setSettingPath, so the setting must be read during that call for
    // the list below to change.
    const auto file = std::filesystem::temp_directory_path() /
                      ("occp_compat_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(file) << "[CentralInfo]\nCompatibilityOldR5=1\n";
    proxy->setSettingPath(file.string());
    std::filesystem::remove(file);

    request(129, "");
    const auto frames = sent(tcp);
    ASSERT_EQ(frames.size(), 3u);
    // With the compatibility setting, p2 is unchanged because its position and number are both 1,
    // while p3 goes from {1,0,2} to {1,2,0}.
    EXPECT_EQ(parseRecord(frames[1]), (ProgramRecord{0, 1, 1, "p2", true}));
    EXPECT_EQ(parseRecord(frames[2]), (ProgramRecord{1, 2, 0, "p3", false}));
}

// Commands 366, 365 and 367 play, pause and stop by index within the current group, group 0, so
// index 1 is p2. The index 0xFFFFFFFF targets whichever program is on stage. None of these logs a
// warning.
TEST_F(ProgramControlTest, IndexCommandsActOnTheCurrentGroup) {
    request(366, u32(1));
    EXPECT_EQ(show.playStateOf(show.p2), kProgramPlaying);
    EXPECT_EQ(show.onStage(), show.p2);
    request(365, u32(1));
    EXPECT_EQ(show.playStateOf(show.p2), kProgramPaused);
    request(366, u32(0xFFFFFFFF));  // the program on stage
    EXPECT_EQ(show.playStateOf(show.p2), kProgramPlaying);
    request(367, u32(0xFFFFFFFF));
    EXPECT_EQ(show.playStateOf(show.p2), kProgramStopped);
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

TEST_F(ProgramControlTest, NumberCommandsFollowTheLastList) {
    // Command 131 is sent here before any list has numbered the programs.
    request(131, u32(1));  // never numbered: nothing happens
    EXPECT_EQ(show.playStateOf(show.p2), kProgramStopped);
    list();

    struct Step {
        uint16_t type;
        uint32_t number;
        // A pointer to a SmallShow member lets the table name p2 or p3. The member is read from
        // this test's show inside the loop.
        uint64_t SmallShow::*program;
        int32_t state;
    };
    // With number 1 (p2), command 132 plays, 133 pauses, 271 plays and 272 stops. Command 131 with
    // 2 plays p3. Number 7 names no program, so p3 keeps the playing state left by the step
    // before.
    const Step steps[] = {
        {132, 1, &SmallShow::p2, kProgramPlaying}, {133, 1, &SmallShow::p2, kProgramPaused},
        {271, 1, &SmallShow::p2, kProgramPlaying}, {272, 1, &SmallShow::p2, kProgramStopped},
        {131, 2, &SmallShow::p3, kProgramPlaying}, {131, 7, &SmallShow::p3, kProgramPlaying},
    };
    for (const auto& step : steps) {
        request(step.type, u32(step.number));
        EXPECT_EQ(show.playStateOf(show.*step.program), step.state)
            << step.type << '/' << step.number;
    }
    const auto infos = log.messages(spdlog::level::info);
    // Pins how many info lines each wording gets across the number-1 commands of this test.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "program progId = 1"), 3);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "program index = 1"), 2);

    // Command 130 with number 0 puts p1 on stage.
    request(130, u32(0));
    EXPECT_EQ(show.onStage(), show.p1);
}

// A payload byte of 1 moves to the next program in the group and 0 to the previous one. The step
// to p2 also starts it playing. Moving past either end logs a warning and leaves the stage as it
// is. A value of 2 changes nothing and logs no warning, which the final warning list and stage
// check confirm.
TEST_F(ProgramControlTest, NextAndPreviousStopAtTheEndsOfTheGroup) {
    request(388, bytesOf({1}));
    EXPECT_EQ(show.onStage(), show.p2);
    EXPECT_EQ(show.playStateOf(show.p2), kProgramPlaying);
    request(388, bytesOf({1}));
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"nextProgram is null"});
    request(388, bytesOf({0}));
    EXPECT_EQ(show.onStage(), show.p1);
    request(388, bytesOf({0}));
    request(388, bytesOf({2}));
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"nextProgram is null", "previousProgram is null"}));
    EXPECT_EQ(show.onStage(), show.p1);
}

// Command 387 sets the global state: 0 plays, 1 pauses, 2 stops. A value of 3 leaves p1 paused
// from the step before, and the steps must run in this order.
TEST_F(ProgramControlTest, GlobalPlayState) {
    const struct {
        uint8_t value;
        int32_t p1State;
    } steps[] = {{0, kProgramPlaying},
                 {1, kProgramPaused},
                 {3, kProgramPaused},
                 {0, kProgramPlaying},
                 {2, kProgramStopped}};
    for (const auto& step : steps) {
        request(387, bytesOf({step.value}));
        EXPECT_EQ(show.playStateOf(show.p1), step.p1State) << int(step.value);
    }
}

TEST_F(ProgramControlTest, StageProgramReport) {
    // Clears the TCP log before each request so that exactly one answer frame is expected each
    // time.
    const auto answer = [&] {
        tcp->log.clear();
        request(294, "");
        const auto frames = sent(tcp);
        EXPECT_EQ(frames.size(), 1u);
        return frames.empty() ? std::string() : frames.back();
    };
    // Before any list, the answer is a 9-byte payload: 1, then number 0xFFFFFFFF and state 0.
    EXPECT_EQ(answer(), bytesOf({29, 0, 9, 0, 1}) + u32(0xFFFFFFFF) + u32(0));

    list();
    const struct {
        uint16_t type;
        uint32_t controllerState;
    } steps[] = {{367, 2}, {366, 0}, {365, 1}};
    for (const auto& step : steps) {
        request(step.type, u32(0));
        EXPECT_EQ(answer(), bytesOf({29, 0, 9, 0, 1}) + u32(0) + u32(step.controllerState))
            << step.type;
    }
}

// Command 275 answers by UDP broadcast only. The frame's type bytes are 0x13,0x01 (275) and its
// length is 72, made of two 36-byte entries, each an i32 followed by a NUL-terminated name. Entry
// 0 at offset 4 is "p1 bottom" and entry 1 at offset 40 is "p1 top".
TEST_F(ProgramControlTest, LayerListGoesOnlyToUdpControllers) {
    request(275, "");
    EXPECT_TRUE(tcp->log.calls().empty());
    const auto broadcasts = sent(udp, "broadcastSendData");
    ASSERT_EQ(broadcasts.size(), 1u);
    const std::string& frame = broadcasts[0];
    ASSERT_EQ(frame.size(), wire::kHeaderSize + 72);
    EXPECT_EQ(frame.substr(0, 4), bytesOf({0x13, 0x01, 72, 0}));
    EXPECT_EQ(i32At(frame, 4), 0);
    EXPECT_EQ(frame.substr(8, 10), "p1 bottom\0"s);
    EXPECT_EQ(i32At(frame, 40), 1);
    EXPECT_EQ(frame.substr(44, 7), "p1 top\0"s);

    // With the UDP option turned off, the same request broadcasts nothing.
    settings.changeUdp({wire::kDefaultUdpPort, false});
    udp->log.clear();
    request(275, "");
    EXPECT_TRUE(udp->log.calls("broadcastSendData").empty());
}

TEST_F(ProgramControlTest, EditingModeQueryAndSwitch) {
    // The steps depend on each other's order. Query 307 answers type 0x0133 with payload {1,
    // mode}, where the mode byte is 0 on stage and 1 in preview. Command 290 switches to preview
    // and 289 back to stage, and each answers with payload {1}.
    const struct {
        uint16_t type;
        std::string answer;
        int32_t mode;
    } steps[] = {
        {307, bytesOf({0x33, 0x01, 2, 0, 1, 0}), kStageMode},
        {290, bytesOf({0x22, 0x01, 1, 0, 1}), kPreviewMode},
        {307, bytesOf({0x33, 0x01, 2, 0, 1, 1}), kPreviewMode},
        {289, bytesOf({0x21, 0x01, 1, 0, 1}), kStageMode},
    };
    for (const auto& step : steps) {
        tcp->log.clear();
        request(step.type, "");
        EXPECT_EQ(sent(tcp), std::vector<std::string>{step.answer}) << step.type;
        EXPECT_EQ(show.engine.outputLayoutMgr()->editingMode(), step.mode) << step.type;
    }
}

// Only start() runs here, so the proxy has no program dispatcher and no layout manager.
class MissingServicesTest : public ServiceFixture {
protected:
    void SetUp() override { start(); }
};

// Each command logs exactly one warning naming the service it needed and sends no TCP answer.
// log.clear() keeps each case's warnings separate.
TEST_F(MissingServicesTest, EachCommandNamesWhatIsMissing) {
    const struct {
        uint16_t type;
        std::string payload;
        const char* warning;
    } cases[] = {
        {366, u32(0), "programDispatch is null"},
        {129, "", "programDispatch is null"},
        {275, "", "programDispatch is null"},
        {388, bytesOf({1}), "sharedDispatch is null"},
        {387, bytesOf({0}), "sharedDispatch is null"},
        {307, "", "outputLayoutMgr is null"},
        {289, "", "outputLayoutMgr is null"},
    };
    for (const auto& c : cases) {
        log.clear();
        request(c.type, c.payload);
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{c.warning}) << c.type;
        EXPECT_TRUE(tcp->log.calls("send").empty()) << c.type;
    }
}

// Work posted to the host thread logs under the name of the handler that posted it.
TEST_F(MissingServicesTest, LinesOfPostedWorkNameTheirHandler) {
    // Each location is a "file:function()#" prefix expected somewhere in the last captured log
    // line.
    const struct {
        uint16_t type;
        std::string payload;
        const char* location;
    } cases[] = {
        {366, u32(0), "programcontrol.cpp:playProgram()#"},
        {388, bytesOf({1}), "programcontrol.cpp:playNextProgram()#"},
        {129, "", "programqueries.cpp:onGetProgramList()#"},
        {387, bytesOf({0}), "programcontrol.cpp:setGlobalPlayState()#"},
    };
    for (const auto& c : cases) {
        log.clear();
        request(c.type, c.payload);
        const auto lines = log.lines();
        ASSERT_FALSE(lines.empty()) << c.type;
        EXPECT_NE(lines.back().text.find(c.location), std::string::npos) << lines.back().text;
    }
}

// An engine with one empty group gives a dispatcher with no program on stage. Playing the on-stage
// index (0xFFFFFFFF) must then log "curProgram is null" as its first warning.
TEST_F(MissingServicesTest, NoProgramOnStageStillSendsTheRequest) {
    vireo::host::MediaEngine empty;
    empty.addGroup("nothing yet");
    proxy->setProgramDispatch(empty.programDispatch());
    request(366, u32(0xFFFFFFFF));
    const auto warnings = log.messages(spdlog::level::warn);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(), "curProgram is null");
}

}  // namespace
}  // namespace orla::centralcontrol
