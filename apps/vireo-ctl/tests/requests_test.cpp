// Exact bytes of every request the tool sends, and the payload helpers behind them.

#include <gtest/gtest.h>

#include "testsupport.h"
#include "vireoctl/commands.h"
#include "vireoctl/requests.h"

namespace vireo::ctl::test {
namespace {

std::string hexOf(const std::string& text, std::size_t size) {
    return toHex(padded(text, size));
}

// The frame the command line makes, as hex.
std::string requestHex(const std::vector<std::string>& args) {
    const ParseResult parsed = parseCommandLine(args);
    if (!parsed.invocation) {
        return "parse error: " + parsed.error;
    }
    const Request request = buildRequest(*parsed.invocation->command, parsed.invocation->args);
    return toHex(encodeFrame(request.type, request.payload));
}

TEST(RequestBytes, EveryCommandBuildsItsExactFrame) {
    struct Case {
        std::vector<std::string> args;
        std::string hex;
    };
    const std::string zeros36 = toHex(zeros(36));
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(requestHex(c.args), c.hex)
            << c.args[0] << (c.args.size() > 1 ? " " + c.args[1] : "");
    }
}

TEST(RequestBytes, EveryTableRowIsCovered) {
    // Each row that sends something must appear in the byte table above; a new row without
    // a case there shows up here.
    const std::vector<std::string> covered = {"identify",
                                              "list",
                                              "play",
                                              "pause",
                                              "stop",
                                              "play-number",
                                              "pause-number",
                                              "stop-number",
                                              "select",
                                              "next",
                                              "prev",
                                              "global play",
                                              "global pause",
                                              "global stop",
                                              "layers",
                                              "stage-program",
                                              "editing-mode",
                                              "editing-mode stage",
                                              "editing-mode preview",
                                              "status",
                                              "stage-scale",
                                              "tern-switch",
                                              "raw"};
    for (const CommandRow& row : commandTable()) {
        if (row.build == nullptr) {
            continue;
        }
        std::string name(row.name);
        if (!row.word.empty()) {
            name += " " + std::string(row.word);
        }
        EXPECT_NE(std::find(covered.begin(), covered.end(), name), covered.end()) << name;
    }
}

// Texts go into zero-filled areas and keep room for the terminating zero, however long.
TEST(TextPayloads, PadWithZerosAndKeepRoomForTheTerminator) {
    struct Case {
        const char* what;
        Bytes payload;
        Bytes expected;
    };
    const std::string longest(kIdentifyTextLimit, 'i');
    const std::string longestTern(kTernSwitchTextLimit, 't');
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
        EXPECT_EQ(c.payload.back(), 0) << c.what;
    }
    EXPECT_EQ(kIdentifyTextLimit, 63u);
    EXPECT_EQ(kTernSwitchTextLimit, 31u);
}

TEST(ParseHex, AcceptsPairsWithOptionalSeparators) {
    struct Case {
        std::string text;
        std::optional<std::string> hex;  // nothing: refused
    };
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
        ASSERT_EQ(bytes.has_value(), c.hex.has_value()) << c.text;
        if (bytes) {
            EXPECT_EQ(toHex(*bytes), *c.hex) << c.text;
        }
    }
}

}  // namespace
}  // namespace vireo::ctl::test
