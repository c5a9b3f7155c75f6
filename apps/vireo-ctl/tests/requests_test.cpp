// Exact bytes of every request the tool sends, and the payload helpers behind them.

#include <gtest/gtest.h>

#include <set>

#include "testsupport.h"
#include "vireoctl/commands.h"
#include "vireoctl/requests.h"

namespace vireo::ctl::test {
namespace {

// Hex of `text` laid into a zero-filled area of `size` bytes, the form every text field takes in
// the expected strings; since padded resizes, text longer than `size` would be cut to it.
std::string hexOf(const std::string& text, std::size_t size) {
    return toHex(padded(text, size));
}

// The frames the command line makes, as hex: the request, then the follow-up query if any.
std::string requestHex(const std::vector<std::string>& args) {
    // A command line that does not parse yields the error text instead of hex, so a broken case
    // fails its comparison showing the reason rather than dereferencing an empty invocation.
    const ParseResult parsed = parseCommandLine(args);
    if (!parsed.invocation) {
        return "parse error: " + parsed.error;
    }
    // The row's address is also what the coverage check at the end of the test collects.
    const CommandRow& row = *parsed.invocation->command;
    const Request request = buildRequest(row, parsed.invocation->args);
    std::string hex = toHex(encodeFrame(request.type, request.payload));
    // Only rows that build a follow-up query add the " then " part, joined exactly as the expected
    // strings in the case table join theirs.
    if (const auto followUp = buildFollowUp(row, parsed.invocation->args)) {
        hex += " then " + toHex(encodeFrame(followUp->type, followUp->payload));
    }
    return hex;
}

// Each case runs the whole path from arguments through parsing, request building and framing, so a
// change in any of those layers shows as a hex mismatch for the printed command line.
TEST(RequestBytes, EveryCommandBuildsItsExactFrames) {
    struct Case {
        std::vector<std::string> args;
        std::string hex;
    };
    // Zero runs shared by many expected payloads, spelled as hex once.
    const std::string zeros36 = toHex(zeros(36));
    const std::string zeros128 = toHex(zeros(128));
    // The queries that show what a command changed.
    const std::string layerVolumeOf2 = " then 420102000200";
    const std::string layerStateOf3 = " then 2d0102000300";
    const std::string pageOf2 = " then 750102000200";
    const std::string masterVolume = " then 32010000";
    const std::string blockScreen = " then 46010000";
    const std::vector<Case> cases = {
        {{"identify"}, "80004000" + hexOf("Talor", 64)},
        {{"identify", "Console 2"}, "80004000" + hexOf("Console 2", 64)},
        {{"list"}, "81000000"},
        {{"play", "5"}, "6e01040005000000"},
        {{"play", "current"}, "6e010400ffffffff"},
        {{"pause", "0x10"}, "6d01040010000000"},
        {{"stop", "258"}, "6f01040002010000"},
        {{"stop", "current"}, "6f010400ffffffff"},
        {{"play-number", "3"}, "8300040003000000"},
        {{"pause-number", "4"}, "8500040004000000"},
        {{"stop-number", "4294967295"}, "10010400ffffffff"},
        {{"select", "9"}, "8200040009000000"},
        {{"next"}, "8401010001"},
        {{"prev"}, "8401010000"},
        {{"global", "play"}, "8301010000"},
        {{"global", "pause"}, "8301010001"},
        {{"global", "stop"}, "8301010002"},
        {{"layers"}, "13010000"},
        {{"resources"}, "4a010000"},
        {{"thumb", "20001", "--out", "t.jpg"}, "310105003230303031"},
        {{"prog-thumb", "2", "--out", "p.jpg"}, "2801040002000000"},
        // The head (sender, source) and one entry (location, name, target, volume, reserved).
        {{"add-net-media", "clip.mp4"},
         "4e019803" + hexOf("vireo-ctl", 128) + hexOf("", 256) + hexOf("clip.mp4", 256) +
             hexOf("", 256) + "00000000" + "64000000" + toHex(zeros(16))},
        {{"add-net-media", "rtsp://cam/1", "--name", "Camera", "--source", "http://s/", "--target",
          "timeline", "--volume", "40"},
         "4e019803" + hexOf("vireo-ctl", 128) + hexOf("http://s/", 256) +
             hexOf("rtsp://cam/1", 256) + hexOf("Camera", 256) + "01000000" + "28000000" +
             toHex(zeros(16))},
        {{"add-net-media", "a", "--target", "-3"},
         "4e019803" + hexOf("vireo-ctl", 128) + hexOf("", 256) + hexOf("a", 256) + hexOf("", 256) +
             "fdffffff" + "64000000" + toHex(zeros(16))},
        {{"stage-program"}, "26010000"},
        {{"editing-mode"}, "33010000"},
        {{"editing-mode", "stage"}, "21010000"},
        {{"editing-mode", "preview"}, "22010000"},
        {{"status"}, "72010000"},
        {{"stage-scale"}, "3f012400" + zeros36},
        {{"tern-switch"}, "35014400" + zeros36 + hexOf("ZELK", 32)},
        {{"tern-switch", "OTHER"}, "35014400" + zeros36 + hexOf("OTHER", 32)},
        {{"raw", "300", "01 02:ff"},
         "2c01030001"
         "02ff"},
        {{"raw", "0x16e", "05000000"}, "6e01040005000000"},
        {{"raw", "5"}, "05000000"},
        // Layers of the current program.
        {{"layer-state", "2"}, "2d0102000200"},
        {{"progress", "2"}, "250102000200"},
        {{"seek", "2", "90"},
         "1b012e00" + toHex(zeros(36)) + "5a000000" + toHex(zeros(4)) + "0200" +
             " then 250102000200"},
        {{"play-alone", "3"}, "1101040003000000" + layerStateOf3},
        {{"stop-alone", "3"}, "1201040003000000" + layerStateOf3},
        {{"layer-volume", "2"}, "420102000200"},
        {{"layer-volume", "2", "80"}, "3c012700" + zeros36 + "020050" + layerVolumeOf2},
        {{"mute", "2"}, "0a01040002000000" + layerVolumeOf2},
        {{"unmute", "2"}, "0901040002000000" + layerVolumeOf2},
        {{"move", "2", "-10", "20", "1920", "1080", "--rotation", "90"},
         "1a013800" + zeros36 + "0200" + "f6ffffff" + "14000000" + "80070000" + "38040000" +
             "5a00"},
        {{"move", "1", "0", "0", "640", "360"},
         "1a013800" + zeros36 + "0100" + "00000000" + "00000000" + "80020000" + "68010000" +
             "0000"},
        {{"rotate", "2", "180"}, "3b012800" + zeros36 + "0200" + "b400"},
        {{"replace", "2", "1001"},
         "1c016100" + std::string("0200") + toHex(zeros(56)) + "00" + hexOf("1001", 38)},
        {{"replace", "7", "0x4d", "--new-layer"},
         "1c016100" + std::string("0700") + toHex(zeros(56)) + "01" + hexOf("77", 38)},
        {{"delete", "2"}, "23012600" + zeros36 + "0200"},
        {{"delete-all"}, "24010000"},
        {{"fullscreen"}, "36012600" + zeros36 + "0000"},
        // Output patches.
        {{"level", "top", "2"}, "37012600" + zeros36 + "0200"},
        {{"level", "bottom", "2"}, "38012600" + zeros36 + "0200"},
        {{"level", "up", "2"}, "39012600" + zeros36 + "0200"},
        {{"level", "down", "2"}, "3a012600" + zeros36 + "0200"},
        {{"lock", "2", "on"}, "4b01ae00" + zeros36 + "02000000" + "ffffffff" + "0101" + zeros128},
        {{"lock", "2", "off", "--program", "3"},
         "4b01ae00" + zeros36 + "02000000" + "03000000" + "0100" + zeros128},
        {{"ratio-lock", "1", "on", "--program=0"},
         "4401ae00" + zeros36 + "01000000" + "00000000" + "0101" + zeros128},
        {{"aspect-ratio", "2", "--program", "0"},
         "88010800" + std::string("00000000") + "02000000"},
        {{"details", "0"}, "2701040000000000"},
        {{"locks", "1"}, "4c01040001000000"},
        {{"ratios", "1"}, "4501040001000000"},
        {{"program-locks"}, "74010000"},
        {{"stage-scale", "up", "10"}, "3d012600" + zeros36 + "0a00"},
        {{"stage-scale", "down", "10"}, "3e012600" + zeros36 + "0a00"},
        {{"resolution"}, "34010000"},
        {{"output-angle", "90"}, "102704000000b442"},
        {{"output-angle", "360"}, "102704000000b443"},
        // Global output.
        {{"volume"}, "32010000"},
        {{"volume", "40"}, "080102002800" + masterVolume},
        {{"volume", "up", "5"}, "480102000500" + masterVolume},
        {{"volume", "down", "5"}, "490102000500" + masterVolume},
        {{"volume", "mute"}, "07010000" + masterVolume},
        {{"volume", "unmute"}, "06010000" + masterVolume},
        {{"brightness", "up", "10"}, "87010200010a"},
        {{"brightness", "down", "10"}, "87010200000a"},
        {{"ftb"}, "46010000"},
        {{"ftb", "on"}, "04010000" + blockScreen},
        {{"ftb", "off"}, "05010000" + blockScreen},
        {{"test-screen", "on"}, "02010000"},
        {{"test-screen", "off"}, "03010000"},
        {{"ex-window", "show"}, "00010000"},
        {{"ex-window", "hide"}, "01010000"},
        // Presentations and the timeline.
        {{"page", "2"}, "750102000200"},
        {{"page", "up", "2"}, "1e010300020001" + pageOf2},
        {{"page", "down", "2"}, "1f010300020000" + pageOf2},
        {{"page", "turn", "2", "up"}, "6c010300020001" + pageOf2},
        {{"page", "turn", "2", "down"}, "6c010300020000" + pageOf2},
        {{"page", "jump", "2", "5"}, "76010600050000000200" + pageOf2},
        {{"timeline", "play"}, "8501010000"},
        {{"timeline", "pause"}, "8501010001"},
        {{"timeline", "stop"}, "8501010002"},
        {{"timeline", "rewind"}, "8501010003"},
        {{"timeline", "position", "5000"}, "8601040088130000"},
    };
    // Addresses of the rows that at least one case reaches; a set, so several cases of one command
    // count once.
    std::set<const CommandRow*> covered;
    for (const Case& c : cases) {
        // The arguments joined by spaces, printed with a failing comparison to name its case.
        std::string line;
        for (const std::string& arg : c.args) {
            line += arg + " ";
        }
        // EXPECT rather than ASSERT, so one mismatch does not hide the others.
        EXPECT_EQ(requestHex(c.args), c.hex) << line;
        // Parsed again because requestHex returns only text; a case that fails to parse adds no
        // row, so if it is the only case for its command the coverage check fails too.
        const ParseResult parsed = parseCommandLine(c.args);
        if (parsed.invocation) {
            // The check below only matches if this pointer is the address of a row of
            // commandTable().
            covered.insert(parsed.invocation->command);
        }
    }
    // A row that sends something and has no case above shows up here.
    for (const CommandRow& row : commandTable()) {
        // Rows without a build function send nothing and need no case; every other row must be in
        // the set.
        if (row.build != nullptr) {
            EXPECT_EQ(covered.count(&row), 1u) << rowUsage(row) << " has no case";
        }
    }
}

// Texts go into zero-filled areas and keep room for the terminating zero, however long.
TEST(TextPayloads, PadWithZerosAndKeepRoomForTheTerminator) {
    struct Case {
        const char* what;
        Bytes payload;
        Bytes expected;
    };
    // Texts of exactly the limit length; with the limits pinned below at 63 and 31, they fill all
    // but the last byte of the 64- and 32-byte areas.
    const std::string longest(kIdentifyTextLimit, 'i');
    const std::string longestTern(kTernSwitchTextLimit, 't');
    // The "one too long" cases expect the same bytes as the longest ones: the extra character is
    // dropped instead of taking the last zero.
    const std::vector<Case> cases = {
        {"identify, short", identifyPayload("ab"), padded("ab", 64)},
        {"identify, empty", identifyPayload(""), zeros(64)},
        {"identify, longest", identifyPayload(longest), padded(longest, 64)},
        {"identify, one too long", identifyPayload(longest + "x"), padded(longest, 64)},
        {"tern switch, short", ternSwitchPayload("ab"), zeros(36) + padded("ab", 32)},
        {"tern switch, longest", ternSwitchPayload(longestTern),
         zeros(36) + padded(longestTern, 32)},
        {"tern switch, one too long", ternSwitchPayload(longestTern + "x"),
         zeros(36) + padded(longestTern, 32)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toHex(c.payload), toHex(c.expected)) << c.what;
        // Checked on its own so the terminator is guarded whatever the expected bytes are built
        // from; every area here ends in zero because no text passes its limit.
        EXPECT_EQ(c.payload.back(), 0) << c.what;
    }
    // The limits are held at one less than the area sizes; changing either breaks these checks
    // together with the padding cases above.
    EXPECT_EQ(kIdentifyTextLimit, 63u);
    EXPECT_EQ(kTernSwitchTextLimit, 31u);
}

TEST(ParseHex, AcceptsPairsWithOptionalSeparators) {
    struct Case {
        std::string text;
        // std::nullopt means the text must be refused; otherwise the lowercase hex of the bytes it
        // must give.
        std::optional<std::string> hex;  // nothing: refused
    };
    // Accepted: empty text as zero bytes, either letter case, and spaces or colons between whole
    // pairs. Refused: an odd digit count, a separator inside a pair, non-hex digits and a 0x
    // prefix.
    const std::vector<Case> cases = {
        {"", ""},
        {"00ff10", "00ff10"},
        {"AB cd", "abcd"},
        {"01:02:03", "010203"},
        {"abc", std::nullopt},
        {"a bc", std::nullopt},
        {"zz", std::nullopt},
        {"0x01", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto bytes = parseHex(c.text);
        // ASSERT ends the test at the first wrong acceptance or refusal; the value comparison
        // below runs only for accepted texts.
        ASSERT_EQ(bytes.has_value(), c.hex.has_value()) << c.text;
        if (bytes) {
            EXPECT_EQ(toHex(*bytes), *c.hex) << c.text;
        }
    }
}

}  // namespace
}  // namespace vireo::ctl::test
