// The built vireo-ctl binary against loopback fakes: commands that show their effect through
// the query that follows them, and lists whose records come after their header in frames of
// their own. Tests named *Port18961* bind the fixed controller port and run under a lock.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "testsupport.h"
#include "vireoctl/cli.h"

namespace vireo::ctl::test {
namespace {

// Little-endian 16-bit read: bytes 0x28 0x00 give 40. .at() bounds-checks both bytes.
std::uint16_t u16At(const Bytes& payload, std::size_t at) {
    return static_cast<std::uint16_t>(payload.at(at) | payload.at(at + 1) << 8);
}

std::uint8_t byteOf(int value) {
    return static_cast<std::uint8_t>(value);
}

// The defaults are what a query shows for a layer never changed. operator[] creates such a layer
// on first use, so after "mute 2" the layer shows volume=100.
struct LayerState {
    bool muted = false;
    std::uint8_t volume = 100;
    bool playing = false;
    std::int32_t page = 1;
    std::uint32_t positionSeconds = 0;
};

// What a server keeps of the output and its layers. Changes are answered as the server does
// (not at all, or with a bare acknowledgement, some with a notification of the same type);
// queries answer from the state, so a printed answer shows whether the change came first.
struct FakeShow {
    // The starting volume, overwritten by the first case's "volume 40".
    int volume = 50;
    bool muted = false;
    bool blocked = false;
    std::map<std::uint16_t, LayerState> layers;

    // The handlers capture this, so the FakeShow must outlive the server using them. The test
    // declares show before server, so show is destroyed last.
    FakeTcpServer::Respond respond() {
        using Handler = std::function<Chunks(const Bytes&)>;
        // Turns a state change into a handler that applies it and answers nothing, as the server
        // does for most changes.
        const auto nothing = [](auto change) {
            return [change](const Bytes& p) {
                change(p);
                return Chunks{};
            };
        };
        // Global volume: 264 sets it, 328 adds and caps at 100 (40 + 5 = 45), 263 mutes, and 306
        // answers ok, volume and muted from the state.
        const std::map<std::uint16_t, Handler> handlers = {
            {264, nothing([this](const Bytes& p) { volume = u16At(p, 0); })},
            {328,
             nothing([this](const Bytes& p) { volume = std::min(100, volume + u16At(p, 0)); })},
            {263, nothing([this](const Bytes&) { muted = true; })},
            {306,
             [this](const Bytes&) {
                 return Chunks{frameBytes(306, Bytes{1, byteOf(volume), byteOf(muted)})};
             }},
            {260,
             [this](const Bytes&) {
                 // The acknowledgement and the notification come in one chunk here but in two
                 // chunks for 261. The client must print only the query's answer in both shapes.
                 blocked = true;
                 // The acknowledgement, then the notification every controller gets.
                 return Chunks{frameBytes(260, Bytes{1}) + frameBytes(260, {})};
             }},
            {261,
             [this](const Bytes&) {
                 blocked = false;
                 return Chunks{frameBytes(261, Bytes{1}), frameBytes(261, {})};
             }},
            {326, [this](const Bytes&) { return Chunks{frameBytes(326, Bytes{byteOf(blocked)})}; }},
            {266, nothing([this](const Bytes& p) { layers[u16At(p, 0)].muted = true; })},
            {265, nothing([this](const Bytes& p) { layers[u16At(p, 0)].muted = false; })},
            {316,
             [this](const Bytes& p) {
                 // Offsets follow a 36-byte target block: the layer index sits at 36 and the
                 // volume byte at 38.
                 layers[u16At(p, 36)].volume = p.at(38);
                 return Chunks{frameBytes(316, Bytes{1})};
             }},
            {322,
             [this](const Bytes& p) {
                 // Answers ok, layer, muted flag and volume. Reading through operator[] also
                 // creates unseen layers with their defaults.
                 const LayerState& layer = layers[u16At(p, 0)];
                 return Chunks{frameBytes(
                     322, Bytes{1} + le16(u16At(p, 0)) + Bytes{byteOf(layer.muted), layer.volume})};
             }},
            {273, nothing([this](const Bytes& p) { layers[u16At(p, 0)].playing = true; })},
            {274, nothing([this](const Bytes& p) { layers[u16At(p, 0)].playing = false; })},
            {301,
             [this](const Bytes& p) {
                 // Code 0 while playing, else 3; the expectations print these as state=playing and
                 // state=stopped.
                 const bool playing = layers[u16At(p, 0)].playing;
                 return Chunks{
                     frameBytes(301, Bytes{1} + le16(u16At(p, 0)) + le32(playing ? 0 : 3))};
             }},
            {374, nothing([this](const Bytes& p) {
                 // page jump puts the page at offset 0 and the layer at offset 4. Its query, 373,
                 // is answered with type 98 and a fixed count of 12.
                 layers[u16At(p, 4)].page = static_cast<std::int32_t>(u16At(p, 0));
             })},
            {373,
             [this](const Bytes& p) {
                 return Chunks{frameBytes(
                     98, Bytes{1} + le16(u16At(p, 0)) + le32(layers[u16At(p, 0)].page) + le32(12))};
             }},
            {283,
             [this](const Bytes& p) {
                 // seek puts the seconds at offset 36 and the layer at 44. Query 293 is answered
                 // as type 28 with remaining = 120 - position: seeking to 30 gives 90.
                 layers[u16At(p, 44)].positionSeconds = u16At(p, 36);
                 return Chunks{frameBytes(283, Bytes{1} + le16(u16At(p, 44)))};
             }},
            {293,
             [this](const Bytes& p) {
                 const std::uint32_t at = layers[u16At(p, 0)].positionSeconds;
                 return Chunks{frameBytes(28, Bytes{1} + le16(u16At(p, 0)) +
                                                  le32(static_cast<std::int32_t>(120 - at)) +
                                                  le32(120))};
             }},
            {331,
             [](const Bytes& p) { return Chunks{frameBytes(331, Bytes{1} + le32(p.at(36)))}; }},
        };
        // Unhandled types get empty Chunks: no answer, and the connection stays open (nullopt is
        // never returned).
        return [handlers](const Frame& request) -> std::optional<Chunks> {
            const auto it = handlers.find(request.type);
            return it == handlers.end() ? Chunks{} : it->second(request.payload);
        };
    }
};

// All cases share one FakeShow, so state carries over: volume 40, up 5 gives 45, and mute keeps
// 45. A printed value that matches the change shows the change was handled before its query.
TEST(CliConfirm, ChangesPrintTheStateTheirQueryFinds) {
    FakeShow show;
    FakeTcpServer server(show.respond());
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::vector<std::uint16_t> requests;  // the types the server saw, in order
    };
    const std::vector<Case> cases = {
        {{"volume", "40"}, "global-volume ok=1 volume=40 muted=no\n", {264, 306}},
        {{"volume", "up", "5"}, "global-volume ok=1 volume=45 muted=no\n", {328, 306}},
        {{"volume", "mute"}, "global-volume ok=1 volume=45 muted=yes\n", {263, 306}},
        {{"ftb", "on"}, "block-screen state=on\n", {260, 326}},
        {{"ftb", "off"}, "block-screen state=off\n", {261, 326}},
        {{"mute", "2"}, "layer-volume ok=1 layer=2 muted=yes volume=100\n", {266, 322}},
        {{"layer-volume", "2", "30"},
         "layer-volume ok=1 layer=2 muted=yes volume=30\n",
         {316, 322}},
        {{"unmute", "2"}, "layer-volume ok=1 layer=2 muted=no volume=30\n", {265, 322}},
        {{"--json", "layer-volume", "2"},
         "{\"type\":322,\"name\":\"layer-volume\",\"ok\":1,\"layer\":2,\"muted\":false,\"volume\":"
         "30}\n",
         {322}},
        {{"play-alone", "1"}, "layer-state ok=1 layer=1 code=0 state=playing\n", {273, 301}},
        {{"stop-alone", "1"}, "layer-state ok=1 layer=1 code=3 state=stopped\n", {274, 301}},
        {{"page", "jump", "1", "4"}, "page ok=1 layer=1 current=4 count=12\n", {374, 373}},
        {{"seek", "1", "30"},
         "progress ok=1 layer=1 remainingSeconds=90 totalSeconds=120\n",
         {283, 293}},
        {{"lock", "2", "on"}, "lock applied=yes layer=2\n", {331}},
        {{"test-screen", "on"}, "sent\n", {258}},
    };
    // The request types of all cases, concatenated. Comparing them with everything the server saw
    // proves the order and that no extra requests were sent.
    std::vector<std::uint16_t> expected;
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--tcp-port", port(server.port())};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = runCtl(args);
        EXPECT_EQ(result.exitCode, kExitOk) << c.args[0] << "\n" << result.err;
        EXPECT_EQ(result.out, c.out) << c.args[0];
        expected.insert(expected.end(), c.requests.begin(), c.requests.end());
    }
    // "sent" may be printed before its request has been read.
    ASSERT_TRUE(server.waitForRequests(expected.size()));
    std::vector<std::uint16_t> seen;
    for (const Frame& request : server.requests()) {
        seen.push_back(request.type);
    }
    EXPECT_EQ(seen, expected);
}

TEST(CliConfirm, AQueryWithoutAnswerIsReportedAsItsType) {
    // A layer the server does not have: the mute and its query are both dropped.
    TcpListener silent;
    const RunResult result =
        runCtl({"--tcp-port", port(silent.port()), "--timeout", "200", "mute", "9"});
    EXPECT_EQ(result.exitCode, kExitNoAnswer);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(result.err, "vireo-ctl: no answer of type 322 within 200 ms\n");
}

Bytes plainLayerDetail(const std::string& resource, const std::string& name,
                       std::uint16_t position) {
    // Resource in 38 bytes, name in 300, a 16-bit position, four 32-bit values (x, y, width,
    // height) and two 16-bit values (rotation, level), matching detailLine's fixed text.
    return padded(resource, 38) + padded(name, 300) + le16(position) + le32(0) + le32(0) +
           le32(1920) + le32(1080) + le16(0) + le16(1);
}

std::string detailLine(std::uint16_t position, const std::string& resource,
                       const std::string& name) {
    return "layer-detail layer=" + std::to_string(position) + " resource=" + resource + " name=\"" +
           name + "\" x=0 y=0 width=1920 height=1080 rotation=0 level=1\n";
}

TEST(CliLists, RecordsFollowTheirHeaderUntilItsCountHasCome) {
    // The type-50 header announces 3 records. They arrive as type-30 frames, two in the first
    // frame and one in a later frame.
    const Bytes details =
        frameBytes(50, Bytes{1} + le16(3) + le32(0) + padded("Show", 32) + le16(0));
    const Bytes firstTwo =
        frameBytes(30, plainLayerDetail("11", "Back", 0) + plainLayerDetail("12", "Clip", 1));
    const Bytes headAndTwo = details + firstTwo;
    FakeTcpServer server(answersByType({
        // The records split over two frames, cut across writes, a notification between them.
        {295,
         {Bytes(headAndTwo.begin(), headAndTwo.begin() + 100),
          Bytes(headAndTwo.begin() + 100, headAndTwo.end()), frameBytes(36, zeros(36) + le32(0)),
          frameBytes(30, plainLayerDetail("13", "Logo", 2))}},
        // An empty list still carries one zero record, which is not part of the list.
        {332, {frameBytes(79, Bytes{0} + le16(0) + le32(1)) + frameBytes(80, le32(0) + Bytes{0})}},
        {325, {frameBytes(75, Bytes{1} + le16(2) + le32(1)) + frameBytes(76, le32(0) + Bytes{1})}},
        {372, {frameBytes(97, le32(0) + Bytes{1} + le32(1) + Bytes{0})}},
    }));
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
        std::string err;
    };
    // The header line precedes the records; count=3 is the announced record total.
    const std::string head =
        "program-details found=yes count=3 program=0 name=\"Show\" groupPosition=0\n";
    // The ratios case gets only one of its two announced records. It prints what came, then exits
    // with kExitNoAnswer and says how many records arrived. program-locks carries its records
    // inside one frame, as a list field.
    const std::vector<Case> cases = {
        {{"details", "0"},
         kExitOk,
         head + detailLine(0, "11", "Back") + detailLine(1, "12", "Clip") +
             detailLine(2, "13", "Logo"),
         ""},
        {{"--json", "locks", "1"},
         kExitOk,
         "{\"type\":79,\"name\":\"lock-list\",\"found\":false,\"count\":0,\"program\":1}\n",
         ""},
        {{"--timeout", "300", "ratios", "1"},
         kExitNoAnswer,
         "ratio-list found=yes count=2 program=1\nratio-entry layer=0 locked=yes\n",
         "vireo-ctl: only 1 of 2 records of type 76 came within 300 ms\n"},
        {{"program-locks"},
         kExitOk,
         "program-locks count=2 programs=[{number=0 locked=yes} {number=1 locked=no}]\n",
         ""},
    };
    // Unlike the earlier tables, each case checks its exit code and the exact stderr too, empty
    // where none is expected.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--tcp-port", port(server.port())};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = runCtl(args);
        EXPECT_EQ(result.exitCode, c.code) << c.args.back() << "\n" << result.err;
        EXPECT_EQ(result.out, c.out) << c.args.back();
        EXPECT_EQ(result.err, c.err) << c.args.back();
    }
}

TEST(CliPort18961, FollowUpAnswersComeOverUdpToo) {
    // Only the query 306 is answered. The volume change 264 gets nothing, yet it must still reach
    // the responder, before the query.
    FakeUdpResponder responder(
        [](const Frame& request) -> std::vector<Bytes> {
            if (request.type == 306) {
                return {frameBytes(306, Bytes{1, 40, 0})};
            }
            return {};
        },
        wire::kControllerUdpPort);
    const RunResult result =
        runCtl({"--udp", "--udp-port", port(responder.port()), "volume", "40"});
    EXPECT_EQ(result.exitCode, kExitOk) << result.err;
    EXPECT_EQ(result.out, "global-volume ok=1 volume=40 muted=no\n");
    ASSERT_TRUE(responder.waitForRequests(2));
    const auto requests = responder.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, 264);
    // The volume goes out as a 16-bit little-endian value, as the fake server's u16At reads it.
    EXPECT_EQ(requests[0].payload, le16(40));
    EXPECT_EQ(requests[1].type, 306);
}

}  // namespace
}  // namespace vireo::ctl::test
