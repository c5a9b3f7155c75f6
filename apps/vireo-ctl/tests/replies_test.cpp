// Golden frames of every answer and notification type, decoded to text and JSON lines.

#include <gtest/gtest.h>

#include "testsupport.h"
#include "vireoctl/replies.h"
#include "vireoctl/requests.h"

namespace vireo::ctl::test {
namespace {

Bytes identity(const std::string& address, const std::string& name, const std::string& version) {
    return zeros(64) + padded(address, 16) + padded(name, 32) + padded(version, 32);
}

Bytes program(std::int32_t group, std::int32_t position, std::int32_t number,
              const std::string& name, bool hasMedia) {
    return le32(group) + le32(position) + le32(number) + padded(name, 128) +
           Bytes{static_cast<std::uint8_t>(hasMedia ? 1 : 0)};
}

Bytes layer(std::int32_t index, const std::string& name) {
    return le32(index) + padded(name, 32);
}

Frame frameOf(std::uint16_t type, const Bytes& payload) {
    Frame frame;
    frame.type = type;
    frame.payload = payload;
    return frame;
}

struct Golden {
    std::uint16_t type;
    Bytes payload;
    std::string text;
    std::string json;
};

void expectGolden(const std::vector<Golden>& cases) {
    for (const Golden& c : cases) {
        const DecodedFrame decoded = decodeFrame(frameOf(c.type, c.payload));
        EXPECT_EQ(renderText(decoded), c.text) << "type " << c.type;
        EXPECT_EQ(renderJson(decoded), c.json) << "type " << c.type;
    }
}

TEST(ReplyDecoders, AnswersToRequests) {
    expectGolden({
        {1, identity("127.0.0.1", "[P]_Vireo DU4 Max", "2.3.0"),
         R"(identity address=127.0.0.1 name="[P]_Vireo DU4 Max" version=2.3.0)",
         R"({"type":1,"name":"identity","address":"127.0.0.1","serverName":"[P]_Vireo DU4 Max","version":"2.3.0"})"},
        {129, program(0, 1, 1, "Opening", true),
         R"(program group=0 position=1 number=1 name="Opening" hasMedia=yes)",
         R"({"type":129,"name":"program","group":0,"position":1,"number":1,"programName":"Opening","hasMedia":true})"},
        {29, Bytes{1} + le32(2) + le32(1), "stage-program ok=1 number=2 state=1 play=paused",
         R"({"type":29,"name":"stage-program","ok":1,"number":2,"state":1,"play":"paused"})"},
        {29, Bytes{1} + le32(-1) + le32(0), "stage-program ok=1 number=-1 state=0 play=playing",
         R"({"type":29,"name":"stage-program","ok":1,"number":-1,"state":0,"play":"playing"})"},
        {29, Bytes{1} + le32(4) + le32(2), "stage-program ok=1 number=4 state=2 play=stopped",
         R"({"type":29,"name":"stage-program","ok":1,"number":4,"state":2,"play":"stopped"})"},
        {29, Bytes{1} + le32(4) + le32(9), "stage-program ok=1 number=4 state=9 play=unknown",
         R"({"type":29,"name":"stage-program","ok":1,"number":4,"state":9,"play":"unknown"})"},
        {307, Bytes{1, 0}, "editing-mode ok=1 mode=stage",
         R"({"type":307,"name":"editing-mode","ok":1,"mode":"stage"})"},
        {307, Bytes{1, 1}, "editing-mode ok=1 mode=preview",
         R"({"type":307,"name":"editing-mode","ok":1,"mode":"preview"})"},
        {289, Bytes{1}, "editing-mode-switched ok=1 mode=stage",
         R"({"type":289,"name":"editing-mode-switched","ok":1,"mode":"stage"})"},
        {290, Bytes{1}, "editing-mode-switched ok=1 mode=preview",
         R"({"type":290,"name":"editing-mode-switched","ok":1,"mode":"preview"})"},
        {95, Bytes{1} + le32(-1), "status ok=1 value=-1",
         R"({"type":95,"name":"status","ok":1,"value":-1})"},
        {319, zeros(36) + le16(125), "stage-scale percent=125",
         R"({"type":319,"name":"stage-scale","percent":125})"},
        {309, Bytes{1}, "tern-switch ok=1", R"({"type":309,"name":"tern-switch","ok":1})"},
        {275, layer(0, "Background") + layer(3, "Logo"),
         R"(layers count=2 layers=[{index=0 name="Background"} {index=3 name="Logo"}])",
         R"({"type":275,"name":"layers","count":2,"layers":[{"index":0,"name":"Background"},{"index":3,"name":"Logo"}]})"},
        {275,
         {},
         "layers count=0 layers=[]",
         R"({"type":275,"name":"layers","count":0,"layers":[]})"},
    });
}

TEST(ReplyDecoders, PresenceAndNotifications) {
    const Bytes target = zeros(36);
    expectGolden({
        {77, identity("127.0.0.1", "Vireo DU4 Max", "4.0.0") + Bytes{0, 0x65, 0, 0},
         R"(presence address=127.0.0.1 name="Vireo DU4 Max" version=4.0.0)",
         R"({"type":77,"name":"presence","address":"127.0.0.1","serverName":"Vireo DU4 Max","version":"4.0.0"})"},
        {5, program(1, 0, 7, "Late show", false),
         R"(program-added group=1 position=0 number=7 name="Late show" hasMedia=no)",
         R"({"type":5,"name":"program-added","group":1,"position":0,"number":7,"programName":"Late show","hasMedia":false})"},
        {6, le32(3), "program-removed number=3",
         R"({"type":6,"name":"program-removed","number":3})"},
        {20, target + le32(-1), "editing-mode-changed mode=stage",
         R"({"type":20,"name":"editing-mode-changed","mode":"stage"})"},
        {21, target + le32(-1), "editing-mode-changed mode=preview",
         R"({"type":21,"name":"editing-mode-changed","mode":"preview"})"},
        {36, target + le32(4), "program-state state=playing number=4",
         R"({"type":36,"name":"program-state","state":"playing","number":4})"},
        {37, target + le32(-1), "program-state state=paused number=-1",
         R"({"type":37,"name":"program-state","state":"paused","number":-1})"},
        {38, target + le32(0), "program-state state=stopped number=0",
         R"({"type":38,"name":"program-state","state":"stopped","number":0})"},
        {40, target + Bytes{80, 0}, "global-volume volume=80 muted=no",
         R"({"type":40,"name":"global-volume","volume":80,"muted":false})"},
        {41, target + le16(513), "layer-state layer=513 state=playing",
         R"({"type":41,"name":"layer-state","layer":513,"state":"playing"})"},
        {42, target + le16(2), "layer-state layer=2 state=paused",
         R"({"type":42,"name":"layer-state","layer":2,"state":"paused"})"},
        {45, padded("DIRuzidi", 36) + le32(7),
         R"(program-medias-changed server="DIRuzidi" number=7)",
         R"({"type":45,"name":"program-medias-changed","server":"DIRuzidi","number":7})"},
        {59, padded("DIruzidi", 36), R"(program-list-changed server="DIruzidi")",
         R"({"type":59,"name":"program-list-changed","server":"DIruzidi"})"},
        {62, target + le16(1) + Bytes{1, 0}, "layer-audio layer=1 muted=yes audible=no",
         R"({"type":62,"name":"layer-audio","layer":1,"muted":true,"audible":false})"},
        {96, Bytes{1} + le32(2) + Bytes{1}, "program-lock ok=1 number=2 locked=yes",
         R"({"type":96,"name":"program-lock","ok":1,"number":2,"locked":true})"},
        {260, {}, "block-screen state=on", R"({"type":260,"name":"block-screen","state":"on"})"},
        {261, {}, "block-screen state=off", R"({"type":261,"name":"block-screen","state":"off"})"},
        {11000, padded("127.0.0.1", 16) + le32(19978),
         "system-restore address=127.0.0.1 port=19978",
         R"({"type":11000,"name":"system-restore","address":"127.0.0.1","port":19978})"},
    });
}

TEST(ReplyDecoders, UnknownAndMalformedFramesShowTheirBytes) {
    expectGolden({
        {300, Bytes{0x0A, 0xFF}, "type=300 len=2 hex=0aff",
         R"({"type":300,"name":"unknown","len":2,"hex":"0aff"})"},
        {8, {}, "type=8 len=0 hex=\"\"", R"({"type":8,"name":"unknown","len":0,"hex":""})"},
        {129, Bytes{1, 2, 3}, "program malformed=yes len=3 hex=010203",
         R"({"type":129,"name":"program","malformed":true,"len":3,"hex":"010203"})"},
        {95, Bytes{1} + le32(-1) + Bytes{0}, "status malformed=yes len=6 hex=01ffffffff00",
         R"({"type":95,"name":"status","malformed":true,"len":6,"hex":"01ffffffff00"})"},
        {275, zeros(37), "layers malformed=yes len=37 hex=" + toHex(zeros(37)),
         R"({"type":275,"name":"layers","malformed":true,"len":37,"hex":")" + toHex(zeros(37)) +
             "\"}"},
        {260, Bytes{0}, "block-screen malformed=yes len=1 hex=00",
         R"({"type":260,"name":"block-screen","malformed":true,"len":1,"hex":"00"})"},
    });
}

TEST(ReplyDecoders, TextsAreEscapedForEachOutput) {
    struct Case {
        std::string name;
        std::string text;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"say \"hi\"", R"("say \"hi\"")", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")", R"("a\\b")"},
        {"line\nbreak\ttab", R"("line\nbreak\ttab")", R"("line\nbreak\ttab")"},
        {"bell\x07", R"("bell\x07")", R"("bell\u0007")"},
        {"caf\xC3\xA9 \xE6\xBC\x94", "\"caf\xC3\xA9 \xE6\xBC\x94\"",
         "\"caf\xC3\xA9 \xE6\xBC\x94\""},
        {"bad\xFF", R"("bad\xff")", R"("bad\u00ff")"},
        {"cut\xE6\xBC", R"("cut\xe6\xbc")", R"("cut\u00e6\u00bc")"},
        {"overlong\xC0\xAF", R"("overlong\xc0\xaf")", R"("overlong\u00c0\u00af")"},
        {"surrogate\xED\xA0\x80", R"("surrogate\xed\xa0\x80")", R"("surrogate\u00ed\u00a0\u0080")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoteText(c.name), c.text);
        EXPECT_EQ(quoteJson(c.name), c.json);
    }
}

TEST(ReplyDecoders, TextAreasEndAtTheFirstZeroOrTheirSize) {
    // A name filling its whole area has no terminator; a name with garbage after the
    // terminator stops at it.
    const std::string full(128, 'x');
    const Bytes garbage =
        le32(0) + le32(0) + le32(0) + padded("Short", 6) + Bytes(122, 'Q') + Bytes{0};
    const DecodedFrame whole = decodeFrame(frameOf(129, program(0, 0, 0, full, false)));
    const DecodedFrame cut = decodeFrame(frameOf(129, garbage));
    ASSERT_EQ(whole.fields.size(), 5u);
    EXPECT_EQ(whole.fields[3].string, full);
    EXPECT_EQ(cut.fields[3].string, "Short");
}

TEST(ReplyDecoders, WordsNeedingQuotesAreQuoted) {
    const DecodedFrame decoded = decodeFrame(frameOf(1, identity("", "x", "2.3 beta")));
    EXPECT_EQ(renderText(decoded), R"(identity address="" name="x" version="2.3 beta")");
}

TEST(ReplyDecoders, NamesOfTypes) {
    EXPECT_EQ(frameName(129), "program");
    EXPECT_EQ(frameName(29), "stage-program");
    EXPECT_EQ(frameName(9999), "unknown");
}

}  // namespace
}  // namespace vireo::ctl::test
