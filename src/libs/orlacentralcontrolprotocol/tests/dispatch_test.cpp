/*
 * Tests the protocol core's parsing and dispatch. RecordingDispatch registers recording handlers
 * for a fixed set of catalogue codes on its own CoreFixture, feeds a byte block through
 * parsingData and returns the calls it saw. Table tests check frame walking, prefix blocks,
 * truncation, per-code length rules and short payloads against the exact lines logged. Other tests
 * cover the sender record, the UDP reply port, throwing handlers, the warning limiter's
 * per-interval counts and the request table's agreement with the catalogue. Each table case builds
 * its own RecordingDispatch so no warning interval carries over between cases.
 */
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tkspdlog/testing/logcapture.h>

#include "doubles/corefixture.h"

namespace orla::centralcontrol {
namespace {

using testing::bytesOf;
using testing::CoreFixture;
using testing::frameOf;
using testing::received;
using testing::u32;

// What one handler call saw.
struct Seen {
    // The frame's message type as the handler saw it in the sender record.
    uint16_t type;
    // The payload length taken from the frame header, compared against the byte count of payload.
    uint32_t len;
    std::string payload;

    // Equality over all three fields lets whole call lists be compared with one EXPECT_EQ.
    friend bool operator==(const Seen& a, const Seen& b) {
        return a.type == b.type && a.len == b.len && a.payload == b.payload;
    }
    // Prints only the payload size, so failures with binary payloads stay readable.
    friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
        return out << '{' << s.type << ", len " << s.len << ", " << s.payload.size() << " bytes}";
    }
};

// The protocol core with handlers that record what they were given, under the catalogue's
// names. Each one starts with a fresh interval of input warnings.
struct RecordingDispatch {
    RecordingDispatch() {
        // These are the codes the cases send; any other code, even one in the catalogue, has no
        // handler here and is reported as unknown (the 370 case).
        for (uint16_t code : {128, 129, 131, 283, 284, 310, 316, 322, 365, 366, 387}) {
            serve(code);
        }
    }

    void serve(uint16_t code) {
        // findCatalogueEntry's result is dereferenced unchecked, so every code served here must
        // have a catalogue row.
        fixture.core.requests.add(code, wire::findCatalogueEntry(code)->name,
                                  [this](const Request& request) {
                                      // The payload bytes are copied into a std::string so the
                                      // record outlives the parsingData call.
                                      seen.push_back({request.sender.msgType, request.sender.len,
                                                      std::string(request.payload.bytes())});
                                      // Keeps the whole sender record for the tests that check
                                      // address, tag and header fields.
                                      records.push_back(request.sender);
                                  });
    }

    std::vector<Seen> dispatch(std::string block, ChannelType channel = ChannelType::Tcp) {
        // seen is cleared on every call, but records keeps growing across calls.
        seen.clear();
        fixture.core.parsingData(received(std::move(block), channel));
        return seen;
    }

    CoreFixture fixture;
    std::vector<Seen> seen;
    std::vector<RecvMsgStru> records;
};

class DispatchTest : public ::testing::Test {
protected:
    TK::testing::LogCapture log;
    RecordingDispatch dispatcher;
    // These references bind to dispatcher's members, so they must be declared after dispatcher,
    // since members are initialized in declaration order.
    CoreFixture& fixture = dispatcher.fixture;
    std::vector<Seen>& seen = dispatcher.seen;
    std::vector<RecvMsgStru>& records = dispatcher.records;

    std::vector<Seen> dispatch(std::string block, ChannelType channel = ChannelType::Tcp) {
        return dispatcher.dispatch(std::move(block), channel);
    }
};

TEST_F(DispatchTest, WalksBlocksAsTheyCome) {
    // The cases show that one such block may come before a frame, that a second one is read as a
    // frame of type 255, and that cutting it to 40 bytes drops it as truncated.
    const std::string prefix = bytesOf({0xFF, 0x00, 0x40, 0x00}) + std::string(64, '\x11');
    struct Case {
        const char* name;
        std::string block;
        std::vector<Seen> calls;
        std::vector<std::string> warnings;
    };
    // Offsets in the warnings count from the start of the block: frameOf(366, u32(5)) is 8 bytes,
    // so the next frame starts at offset 8, and appending 6 or 2 bytes gives the 14- and 10-byte
    // blocks reported.
    const Case cases[] = {
        {"three bytes", bytesOf({0x6E, 0x01, 0x04}), {}, {"data.size() < sizeof(ProtocolTL)"}},
        {"two frames in order",
         frameOf(366, u32(5)) + frameOf(365, u32(9)),
         {{366, 4, u32(5)}, {365, 4, u32(9)}},
         {}},
        {"unknown first frame stops the block",
         frameOf(999, u32(1)) + frameOf(366, u32(5)),
         {},
         {"can not find center control msg type: 999"}},
        {"unknown later frame keeps earlier calls",
         frameOf(366, u32(5)) + frameOf(77, "") + frameOf(365, u32(1)),
         {{366, 4, u32(5)}},
         {"can not find center control msg type: 77"}},
        {"catalogue code without a handler is unknown too",
         frameOf(370, ""),
         {},
         {"can not find center control msg type: 370"}},
        {"prefix block before a frame", prefix + frameOf(366, u32(3)), {{366, 4, u32(3)}}, {}},
        {"only one prefix block per frame",
         prefix + prefix + frameOf(366, u32(3)),
         {},
         {"can not find center control msg type: 255"}},
        {"truncated prefix block",
         prefix.substr(0, 40),
         {},
         {"frame at offset 0 runs past the end of the 40-byte block, rest dropped"}},
        {"payload past the end is not dispatched",
         frameOf(366, u32(5)) + bytesOf({0x6E, 0x01, 0x04, 0x00, 1, 2}),
         {{366, 4, u32(5)}},
         {"frame at offset 8 runs past the end of the 14-byte block, rest dropped"}},
        {"trailing partial header",
         frameOf(366, u32(5)) + bytesOf({0x6E, 0x01}),
         {{366, 4, u32(5)}},
         {"frame at offset 8 runs past the end of the 10-byte block, rest dropped"}},
        {"wrong exact length is logged and skipped, next frame still runs",
         frameOf(316, std::string(38, '\0')) + frameOf(366, u32(2)),
         {{366, 4, u32(2)}},
         {"layerVolumeChanged len error, msgS.len 38"}},
        {"silent length rule", frameOf(310, std::string(5, '\0')), {}, {}},
        {"handshake of any length", frameOf(128, "Talor"), {{128, 5, "Talor"}}, {}},
        {"payload is exactly the frame's bytes",
         frameOf(129, "xyz") + frameOf(366, u32(1)),
         {{129, 3, "xyz"}, {366, 4, u32(1)}},
         {}},
        {"header-only frame", frameOf(129, ""), {{129, 0, ""}}, {}},
    };
    // A fresh dispatcher per case starts a new warning interval, so an expected line is never
    // swallowed as a repeat from an earlier case.
    for (const auto& c : cases) {
        log.clear();
        RecordingDispatch fresh;
        EXPECT_EQ(fresh.dispatch(c.block), c.calls) << c.name;
        EXPECT_EQ(log.messages(spdlog::level::warn), c.warnings) << c.name;
    }
}

// Missing bytes are absent, not zero: a request shorter than what its handler reads does
// nothing, and a short payload never borrows the next frame's bytes.
TEST_F(DispatchTest, ShortRequestsAreDroppedNotZeroFilled) {
    struct Case {
        const char* name;
        std::string block;
        std::vector<Seen> calls;
        std::vector<std::string> debugLines;
    };
    // Each short payload is reported at debug level with its byte count and the count needed, and
    // the handler is not called; a payload longer than needed still arrives with all its bytes.
    const Case cases[] = {
        {"empty pause",
         bytesOf({0x6D, 0x01, 0x00, 0x00}),
         {},
         {"pauseProgram: 0 payload bytes, 4 needed; dropped"}},
        {"empty global play state",
         frameOf(387, ""),
         {},
         {"setGlobalPlayState: 0 payload bytes, 1 needed; dropped"}},
        {"two-byte play by number",
         frameOf(131, bytesOf({2, 0})),
         {},
         {"playProgramById: 2 payload bytes, 4 needed; dropped"}},
        {"short frame in the middle of a block",
         frameOf(366, bytesOf({1, 0})) + frameOf(365, u32(7)),
         {{365, 4, u32(7)}},
         {"playProgram: 2 payload bytes, 4 needed; dropped"}},
        {"longer than read is fine",
         frameOf(387, bytesOf({1, 9, 9})),
         {{387, 3, bytesOf({1, 9, 9})}},
         {}},
    };
    for (const auto& c : cases) {
        log.clear();
        RecordingDispatch fresh;
        EXPECT_EQ(fresh.dispatch(c.block), c.calls) << c.name;
        EXPECT_EQ(log.messages(spdlog::level::debug), c.debugLines) << c.name;
        // A short payload leaves no warning; the debug line is its only trace.
        EXPECT_TRUE(log.messages(spdlog::level::warn).empty()) << c.name;
    }
}

TEST_F(DispatchTest, LengthRulesReportAsEachCodeAsks) {
    struct Case {
        uint16_t code;
        std::size_t length;
        bool handled;
        std::vector<std::string> warnings;
    };
    // The rules differ per code: 316 needs exactly 39 bytes, 284 accepts 1 to 97, 310 drops
    // without a word, 128 and 129 accept any length.
    const Case cases[] = {
        {316, 39, true, {}},
        {316, 38, false, {"layerVolumeChanged len error, msgS.len 38"}},
        {322, 3, false, {"responseLayerVolumeAndMute_ len error, msgS.len 3"}},
        {310, 37, false, {}},  // dropped silently
        {128, 12, true, {}},   // the handshake answers whatever the length
        {284, 1, true, {}},
        {284, 97, true, {}},
        {284, 98, false, {"layerMediaReplace len error, msgS.len 98"}},
        {284, 0, false, {"layerMediaReplace len error, msgS.len 0"}},
        {129, 500, true, {}},  // not read
        {283, 45, false, {"layerProgressControl len error, msgS.len 45"}},
    };
    for (const auto& c : cases) {
        log.clear();
        RecordingDispatch fresh;
        // The payload is all zeros, so only its length decides whether the handler runs.
        const auto calls = fresh.dispatch(frameOf(c.code, std::string(c.length, '\0')));
        EXPECT_EQ(calls.size(), c.handled ? 1u : 0u) << c.code << '/' << c.length;
        EXPECT_EQ(log.messages(spdlog::level::warn), c.warnings) << c.code << '/' << c.length;
    }
}

TEST_F(DispatchTest, SenderRecordCarriesAddressTagAndHeader) {
    // The extra arguments give the sender's host, port and connection tag, which must come back
    // unchanged in the record.
    fixture.core.parsingData(
        received(frameOf(366, u32(5)), ChannelType::Tcp, "127.0.0.9", 41000, 12));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].host, "127.0.0.9");
    EXPECT_EQ(records[0].port, 41000);
    EXPECT_EQ(records[0].channel(), ChannelType::Tcp);
    EXPECT_EQ(records[0].connectionTag, 12);
    EXPECT_EQ(records[0].msgType, 366);
    EXPECT_EQ(records[0].len, 4u);
}

TEST_F(DispatchTest, UdpRequestsAreAnsweredOnTheControllerPort) {
    fixture.core.parsingData(received(frameOf(366, u32(5)), ChannelType::Udp, "127.0.0.5", 50000));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].host, "127.0.0.5");
    // The reply port is replaced by the controller's UDP port instead of the 50000 the datagram
    // came from.
    EXPECT_EQ(records[0].port, wire::kControllerUdpPort);
}

TEST_F(DispatchTest, AThrowingHandlerIsLoggedAndTheWalkGoesOn) {
    // fixture refers to dispatcher.fixture, so this handler joins the same table as the recording
    // ones.
    fixture.core.requests.add(367, "stopProgram",
                              [](const Request&) { throw std::runtime_error("boom"); });
    // The exception is logged at error level under the handler's name, and the 366 frame after it
    // is still dispatched.
    dispatch(frameOf(367, u32(1)) + frameOf(366, u32(2)));
    EXPECT_EQ(seen, (std::vector<Seen>{{366, 4, u32(2)}}));
    EXPECT_EQ(log.messages(spdlog::level::err),
              std::vector<std::string>{"stopProgram: unexpected exception: boom"});
}

TEST_F(DispatchTest, AFloodOfBadInputIsOneLineAndACount) {
    for (int i = 0; i < 1000; ++i) {
        // A thousand distinct unknown codes count as one kind of warning, and the empty 316 frames
        // as a second kind, so each kind logs once in the interval.
        dispatch(frameOf(static_cast<uint16_t>(1000 + i), ""));
        dispatch(frameOf(316, ""));
    }
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"can not find center control msg type: 1000",
                                        "layerVolumeChanged len error, msgS.len 0"}));
    log.clear();
    // flush reports the 999 suppressed lines of each kind.
    fixture.core.inputWarnings.flush();
    EXPECT_EQ(
        log.messages(spdlog::level::warn),
        (std::vector<std::string>{"999 more \"can not find center control msg type\" not logged",
                                  "999 more \"layerVolumeChanged\" not logged"}));
}

TEST(WarningLimiter, OneLinePerKindAndIntervalThenTheCount) {
    TK::testing::LogCapture log;
    // A controlled clock: now starts at the epoch and moves only when the test advances it.
    auto now = std::chrono::steady_clock::time_point{};
    WarningLimiter limiter([&] { return now; });
    const auto admitted = [&](const char* kind) { return limiter.admit(kind); };

    EXPECT_TRUE(admitted("a"));
    EXPECT_FALSE(admitted("a"));
    EXPECT_TRUE(admitted("b"));  // kinds are counted apart
    // One millisecond short of the interval still counts as the same interval.
    now += WarningLimiter::kInterval - std::chrono::milliseconds(1);
    EXPECT_FALSE(admitted("a"));
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
    now += std::chrono::milliseconds(1);
    // The two refused "a" calls of the previous interval are reported before this one is admitted.
    EXPECT_TRUE(admitted("a"));  // a new interval: the count of the last one comes first
    EXPECT_EQ(log.messages(spdlog::level::warn),
              std::vector<std::string>{"2 more \"a\" not logged"});
    EXPECT_FALSE(admitted("a"));
    limiter.flush();
    // The first flush reports the one refusal since the new interval began and resets the count,
    // so the second flush logs nothing.
    limiter.flush();  // nothing left the second time
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"2 more \"a\" not logged", "1 more \"a\" not logged"}));
}

// What the service serves today, each with its catalogue row: the start-up check passes.
TEST(RequestTable, EveryAreaHandlerHasItsRow) {
    TK::testing::LogCapture log;
    CoreFixture fixture;
    // fillRequestTable returns true and logs no error when every handler it adds matches a
    // catalogue row.
    EXPECT_TRUE(fixture.core.fillRequestTable());
    EXPECT_TRUE(log.messages(spdlog::level::err).empty());
    std::vector<uint16_t> served;
    // Walking kCatalogue yields the served codes in catalogue order, the order the expected list
    // uses.
    for (const auto& entry : wire::kCatalogue) {
        if (fixture.core.requests.find(entry.code)) {
            served.push_back(entry.code);
        }
    }
    EXPECT_EQ(served,
              (std::vector<uint16_t>{
                  128, 129, 130, 131, 132, 133, 256, 257, 258, 259, 260, 261,  262, 263, 264, 265,
                  266, 271, 272, 273, 274, 275, 282, 283, 284, 286, 287, 289,  290, 291, 292, 293,
                  294, 295, 296, 301, 305, 306, 307, 308, 309, 310, 311, 312,  313, 314, 315, 316,
                  317, 318, 319, 322, 324, 325, 326, 328, 329, 330, 331, 332,  334, 364, 365, 366,
                  367, 370, 372, 373, 374, 387, 388, 389, 390, 391, 392, 10000}));
}

TEST(RequestTable, ServesOnlyWhatTheCatalogueKnows) {
    TK::testing::LogCapture log;
    RequestTable table;
    const auto handler = [](const Request&) {};
    table.add(366, "playProgram", handler);
    // complete() is true while every add so far has been accepted.
    EXPECT_TRUE(table.complete());
    // The next four adds are refused, each with an error: a code outside the catalogue, a name
    // unlike the catalogue's, a code served already, and a null handler.
    table.add(371, "someNewRequest", handler);  // not in the catalogue
    table.add(365, "playProgram", handler);     // the catalogue names pauseProgram
    table.add(366, "playProgram", handler);     // served already
    table.add(367, "stopProgram", nullptr);
    EXPECT_FALSE(table.complete());
    // Only the first 366 entry is kept, and the refused 365 is not found.
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.find(365), nullptr);
    EXPECT_EQ(table.find(366)->entry->name, "playProgram");
    EXPECT_EQ(log.messages(spdlog::level::err).size(), 4u);
}

}  // namespace
}  // namespace orla::centralcontrol
