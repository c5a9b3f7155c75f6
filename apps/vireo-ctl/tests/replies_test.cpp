// Golden frames of every answer and notification type, decoded to text and JSON lines.

#include <gtest/gtest.h>

#include "testsupport.h"
#include "vireoctl/replies.h"
#include "vireoctl/requests.h"

namespace vireo::ctl::test {
namespace {

// Identity payloads are 144 bytes: 64 zero bytes, then fixed areas of 16, 32 and 32 bytes for
// address, name and version.
Bytes identity(const std::string& address, const std::string& name, const std::string& version) {
    return zeros(64) + padded(address, 16) + padded(name, 32) + padded(version, 32);
}

// A program record is 141 bytes: group, position and number as 32-bit values, a 128-byte name area
// and one byte that is 1 when hasMedia is set.
Bytes program(std::int32_t group, std::int32_t position, std::int32_t number,
              const std::string& name, bool hasMedia) {
    return le32(group) + le32(position) + le32(number) + padded(name, 128) +
           Bytes{static_cast<std::uint8_t>(hasMedia ? 1 : 0)};
}

// A layer record is a 32-bit index and a 32-byte name area, 36 bytes. Type 275 reads its count
// from the payload size: 72 bytes give two layers, and an empty payload gives zero.
Bytes layer(std::int32_t index, const std::string& name) {
    return le32(index) + padded(name, 32);
}

// The frame is built directly, so decodeFrame is tested apart from FrameReader.
Frame frameOf(std::uint16_t type, const Bytes& payload) {
    Frame frame;
    frame.type = type;
    frame.payload = payload;
    return frame;
}

// One golden case: a frame's type and payload with the exact text and JSON each renderer must
// produce. Several records in one frame are joined by newlines.
struct Golden {
    std::uint16_t type;
    Bytes payload;
    std::string text;
    std::string json;
};

// Both renderers work from the same decoded frame, so one decode checks the text and JSON forms
// together. The type tags each failure.
void expectGolden(const std::vector<Golden>& cases) {
    for (const Golden& c : cases) {
        const DecodedFrame decoded = decodeFrame(frameOf(c.type, c.payload));
        EXPECT_EQ(renderText(decoded), c.text) << "type " << c.type;
        EXPECT_EQ(renderJson(decoded), c.json) << "type " << c.type;
    }
}

TEST(ReplyDecoders, AnswersToRequests) {
    // Type 29 maps a state of 0, 1 or 2 to playing, paused or stopped, and any other value, like
    // 9, to unknown. The second byte of type 307 picks stage or preview. Types 289 and 290 carry
    // only an ok byte, so their mode comes from the type. Type 319 skips a 36-byte area before its
    // 16-bit percent.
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
    // Notifications start with a 36-byte area that the decoders skip; none of the expected lines
    // shows it.
    const Bytes target = zeros(36);
    // Type 77 with a 148-byte payload, an identity plus four bytes, decodes as presence. Several
    // types share one layout and differ only in a state given by the type itself: 20 and 21 for
    // the editing mode, 36 to 38 for program state, 41 and 42 for layer state, and 260 and 261 for
    // block-screen. A NaN ratio prints nan in text but null in JSON, which has no NaN literal.
    // Types 45, 56, 59 and 63 print their 36-byte area as a server name.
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
        {13,
         padded("Logo", 36) + le16(1) + le32(-5) + le32(10) + le32(640) + le32(360) + le16(90) +
             le16(2) + Bytes{255},
         R"(layer-geometry layer=1 name="Logo" x=-5 y=10 width=640 height=360 rotation=90 level=2 selection=255)",
         R"({"type":13,"name":"layer-geometry","layer":1,"layerName":"Logo","x":-5,"y":10,"width":640,"height":360,"rotation":90,"level":2,"selection":255})"},
        {56, padded("DIRuzidi", 36) + le32(800) + le32(400),
         R"(stage-resolution server="DIRuzidi" width=800 height=400)",
         R"({"type":56,"name":"stage-resolution","server":"DIRuzidi","width":800,"height":400})"},
        {63, padded("DIRuzidi", 36) + le16(125),
         R"(stage-scale-changed server="DIRuzidi" percent=125)",
         R"({"type":63,"name":"stage-scale-changed","server":"DIRuzidi","percent":125})"},
        {78, target + le32(2) + le32(0) + Bytes{1, 1} + zeros(128),
         "layer-lock layer=2 program=0 locked=yes",
         R"({"type":78,"name":"layer-lock","layer":2,"program":0,"locked":true})"},
        {98, Bytes{1} + le16(2) + le32(3) + le32(12), "page ok=1 layer=2 current=3 count=12",
         R"({"type":98,"name":"page","ok":1,"layer":2,"current":3,"count":12})"},
        {392, Bytes{1} + le32(0) + le32(2) + Bytes{1} + Bytes{0x39, 0x8E, 0xE3, 0x3F},
         "aspect-ratio ok=1 program=0 layer=2 locked=yes ratio=1.77778",
         R"({"type":392,"name":"aspect-ratio","ok":1,"program":0,"layer":2,"locked":true,"ratio":1.77778})"},
        {392, Bytes{1} + le32(-1) + le32(0) + Bytes{0} + Bytes{0, 0, 0xC0, 0x7F},
         "aspect-ratio ok=1 program=-1 layer=0 locked=no ratio=nan",
         R"({"type":392,"name":"aspect-ratio","ok":1,"program":-1,"layer":0,"locked":false,"ratio":null})"},
        {11000, padded("127.0.0.1", 16) + le32(19978),
         "system-restore address=127.0.0.1 port=19978",
         R"({"type":11000,"name":"system-restore","address":"127.0.0.1","port":19978})"},
    });
}

TEST(ReplyDecoders, LayerOutputAndPatchAnswers) {
    // Type 301 maps its code differently from type 29: 0 is playing, 1 paused, 3 stopped, and 2
    // unknown. Type 46 prints layer 0xFFFF as 65535, so its 16-bit layer is unsigned. Types 311 to
    // 314 give the level change by type alone. Types 260 and 261 with one ok byte print ok=,
    // unlike the header-only notifications. Type 97 holds 5-byte records, a number and a lock
    // byte, so 10 bytes give count=2.
    expectGolden({
        {301, Bytes{1} + le16(2) + le32(0), "layer-state ok=1 layer=2 code=0 state=playing",
         R"({"type":301,"name":"layer-state","ok":1,"layer":2,"code":0,"state":"playing"})"},
        {301, Bytes{1} + le16(2) + le32(1), "layer-state ok=1 layer=2 code=1 state=paused",
         R"({"type":301,"name":"layer-state","ok":1,"layer":2,"code":1,"state":"paused"})"},
        {301, Bytes{1} + le16(9) + le32(3), "layer-state ok=1 layer=9 code=3 state=stopped",
         R"({"type":301,"name":"layer-state","ok":1,"layer":9,"code":3,"state":"stopped"})"},
        {301, Bytes{1} + le16(2) + le32(2), "layer-state ok=1 layer=2 code=2 state=unknown",
         R"({"type":301,"name":"layer-state","ok":1,"layer":2,"code":2,"state":"unknown"})"},
        {28, Bytes{1} + le16(2) + le32(90) + le32(120),
         "progress ok=1 layer=2 remainingSeconds=90 totalSeconds=120",
         R"({"type":28,"name":"progress","ok":1,"layer":2,"remainingSeconds":90,"totalSeconds":120})"},
        {322, Bytes{1} + le16(2) + Bytes{1, 80}, "layer-volume ok=1 layer=2 muted=yes volume=80",
         R"({"type":322,"name":"layer-volume","ok":1,"layer":2,"muted":true,"volume":80})"},
        {46, Bytes{1, 0} + le16(2), "media-replaced success=yes newLayer=no layer=2",
         R"({"type":46,"name":"media-replaced","success":true,"newLayer":false,"layer":2})"},
        {46, Bytes{1, 1} + le16(999), "media-replaced success=yes newLayer=yes layer=999",
         R"({"type":46,"name":"media-replaced","success":true,"newLayer":true,"layer":999})"},
        {46, Bytes{0, 0} + le16(0xFFFF), "media-replaced success=no newLayer=no layer=65535",
         R"({"type":46,"name":"media-replaced","success":false,"newLayer":false,"layer":65535})"},
        {282, Bytes{1} + le16(2), "move ok=1 layer=2",
         R"({"type":282,"name":"move","ok":1,"layer":2})"},
        {283, Bytes{1} + le16(2), "seek ok=1 layer=2",
         R"({"type":283,"name":"seek","ok":1,"layer":2})"},
        {291, Bytes{1} + le16(4), "delete ok=1 layer=4",
         R"({"type":291,"name":"delete","ok":1,"layer":4})"},
        {292, Bytes{1}, "delete-all ok=1", R"({"type":292,"name":"delete-all","ok":1})"},
        {310, Bytes{1}, "fullscreen ok=1", R"({"type":310,"name":"fullscreen","ok":1})"},
        {315, Bytes{1}, "rotate ok=1", R"({"type":315,"name":"rotate","ok":1})"},
        {316, Bytes{1}, "layer-volume-set ok=1",
         R"({"type":316,"name":"layer-volume-set","ok":1})"},
        {311, Bytes{1}, "level ok=1 change=top",
         R"({"type":311,"name":"level","ok":1,"change":"top"})"},
        {312, Bytes{1}, "level ok=1 change=bottom",
         R"({"type":312,"name":"level","ok":1,"change":"bottom"})"},
        {313, Bytes{1}, "level ok=1 change=up",
         R"({"type":313,"name":"level","ok":1,"change":"up"})"},
        {314, Bytes{1}, "level ok=1 change=down",
         R"({"type":314,"name":"level","ok":1,"change":"down"})"},
        {324, Bytes{1} + le32(2), "ratio-lock ok=1 layer=2",
         R"({"type":324,"name":"ratio-lock","ok":1,"layer":2})"},
        {331, Bytes{1} + le32(2), "lock applied=yes layer=2",
         R"({"type":331,"name":"lock","applied":true,"layer":2})"},
        {331, Bytes{0} + le32(2), "lock applied=no layer=2",
         R"({"type":331,"name":"lock","applied":false,"layer":2})"},
        {308, Bytes{1} + le32(800) + le32(400), "resolution ok=1 width=800 height=400",
         R"({"type":308,"name":"resolution","ok":1,"width":800,"height":400})"},
        {306, Bytes{1, 44, 0}, "global-volume ok=1 volume=44 muted=no",
         R"({"type":306,"name":"global-volume","ok":1,"volume":44,"muted":false})"},
        {326, Bytes{1}, "block-screen state=on",
         R"({"type":326,"name":"block-screen","state":"on"})"},
        {326, Bytes{0}, "block-screen state=off",
         R"({"type":326,"name":"block-screen","state":"off"})"},
        // The switch's acknowledgement shares the type of the header-only notification.
        {260, Bytes{1}, "block-screen ok=1 state=on",
         R"({"type":260,"name":"block-screen","ok":1,"state":"on"})"},
        {261, Bytes{1}, "block-screen ok=1 state=off",
         R"({"type":261,"name":"block-screen","ok":1,"state":"off"})"},
        {97, le32(0) + Bytes{0} + le32(-1) + Bytes{1},
         "program-locks count=2 programs=[{number=0 locked=no} {number=-1 locked=yes}]",
         R"({"type":97,"name":"program-locks","count":2,"programs":[{"number":0,"locked":false},{"number":-1,"locked":true}]})"},
        {97,
         {},
         "program-locks count=0 programs=[]",
         R"({"type":97,"name":"program-locks","count":0,"programs":[]})"},
    });
}

// Layer-detail records are 360 bytes. They hold a 38-byte resource area, a 300-byte name area and
// a 16-bit position printed as layer. Then come x, y, width and height as 32-bit values, and
// 16-bit rotation and level.
Bytes turnedLayerDetail(const std::string& resource, const std::string& name,
                        std::uint16_t position) {
    return padded(resource, 38) + padded(name, 300) + le16(position) + le32(0) + le32(-20) +
           le32(1920) + le32(1080) + le16(90) + le16(3);
}

// Headers say how many records follow; frames of records print a line per record.
TEST(ReplyDecoders, ListHeadersAndTheirRecords) {
    // The type 50 header is a found byte, a 16-bit count, a 32-bit program, a 32-byte name and a
    // 16-bit group position. Type 30 packs two records into one frame and prints one line for
    // each; the embedded quotes are escaped and the empty resource prints as "". Lock and ratio
    // entries are 5 bytes each, a 32-bit layer and a lock byte.
    expectGolden({
        {50, Bytes{1} + le16(2) + le32(0) + padded("Opening", 32) + le16(1),
         R"(program-details found=yes count=2 program=0 name="Opening" groupPosition=1)",
         R"({"type":50,"name":"program-details","found":true,"count":2,"program":0,"programName":"Opening","groupPosition":1})"},
        {30, turnedLayerDetail("1001", "Clip \"A\"", 0) + turnedLayerDetail("", "", 1),
         "layer-detail layer=0 resource=1001 name=\"Clip \\\"A\\\"\" x=0 y=-20 width=1920 "
         "height=1080 "
         "rotation=90 level=3\n"
         "layer-detail layer=1 resource=\"\" name=\"\" x=0 y=-20 width=1920 height=1080 "
         "rotation=90 "
         "level=3",
         R"({"type":30,"name":"layer-detail","layer":0,"resource":"1001","layerName":"Clip \"A\"","x":0,"y":-20,"width":1920,"height":1080,"rotation":90,"level":3})"
         "\n"
         R"({"type":30,"name":"layer-detail","layer":1,"resource":"","layerName":"","x":0,"y":-20,"width":1920,"height":1080,"rotation":90,"level":3})"},
        {79, Bytes{1} + le16(2) + le32(4), "lock-list found=yes count=2 program=4",
         R"({"type":79,"name":"lock-list","found":true,"count":2,"program":4})"},
        {80, le32(0) + Bytes{0} + le32(1) + Bytes{1},
         "lock-entry layer=0 locked=no\nlock-entry layer=1 locked=yes",
         R"({"type":80,"name":"lock-entry","layer":0,"locked":false})"
         "\n"
         R"({"type":80,"name":"lock-entry","layer":1,"locked":true})"},
        {75, Bytes{0} + le16(0) + le32(-1), "ratio-list found=no count=0 program=-1",
         R"({"type":75,"name":"ratio-list","found":false,"count":0,"program":-1})"},
        {76, le32(0) + Bytes{1}, "ratio-entry layer=0 locked=yes",
         R"({"type":76,"name":"ratio-entry","layer":0,"locked":true})"},
    });
    // What decodeFrame reports about lists: how many records a header announces, the type of the
    // frames that will carry them, and how many records this frame holds itself.
    struct Announced {
        std::uint16_t type;
        Bytes payload;
        std::size_t count;
        std::uint16_t recordType;
        std::size_t records;
    };
    // Headers 50, 79 and 75 announce their 16-bit count and name the record types 30, 80 and 76
    // while holding no records, even when the count is 0. Record frames 30 and 76 hold records but
    // announce none, and 29 is neither.
    const std::vector<Announced> cases = {
        {50, Bytes{1} + le16(300) + le32(0) + padded("Long", 32) + le16(0), 300, 30, 0},
        {79, Bytes{1} + le16(2) + le32(4), 2, 80, 0},
        {75, Bytes{0} + le16(0) + le32(4), 0, 76, 0},
        {30,
         turnedLayerDetail("1", "a", 0) + turnedLayerDetail("2", "b", 1) +
             turnedLayerDetail("3", "c", 2),
         0, 0, 3},
        {76, le32(0) + Bytes{1}, 0, 0, 1},
        {29, Bytes{1} + le32(2) + le32(1), 0, 0, 0},
    };
    for (const Announced& c : cases) {
        const DecodedFrame decoded = decodeFrame(frameOf(c.type, c.payload));
        EXPECT_EQ(decoded.announced, c.count) << "type " << c.type;
        EXPECT_EQ(decoded.recordType, c.recordType) << "type " << c.type;
        EXPECT_EQ(decoded.records.size(), c.records) << "type " << c.type;
    }
}

// Each resource record is 300 + 1 + 38 + 38 + 4 + 4 + 2 = 387 bytes, the slot size that
// resourceBatch pads with.
Bytes resourceRecord(const std::string& name, std::uint8_t kind, const std::string& id,
                     const std::string& group, std::uint16_t position) {
    return padded(name, 300) + Bytes{kind} + padded(id, 38) + padded(group, 38) + le32(1920) +
           le32(1080) + le16(position);
}

// A type-77 batch: its head, the records, zero slots up to 100.
Bytes resourceBatch(std::uint8_t flag, std::uint16_t total, const std::vector<Bytes>& records) {
    // The five-byte head is a flag byte, the 16-bit total across all batches, and the 16-bit count
    // of records in this batch. Callers pass at most 100 records.
    Bytes batch = Bytes{flag} + le16(total) + le16(static_cast<std::uint16_t>(records.size()));
    for (const Bytes& record : records) {
        batch = batch + record;
    }
    // Every batch is padded to 100 slots, 5 + 100 × 387 = 38705 bytes; with two records, 98 × 387
    // = 37926 zero bytes follow them.
    return batch + zeros((100 - records.size()) * 387);
}

// Type 77 is a presence datagram or a resource batch, told apart by length.
TEST(ReplyDecoders, MediaLibraryFrames) {
    // A batch with flag 1 prints one line per record, reading name, kind, id, group, position and
    // size from each 387-byte slot. With flag 0 the frame prints only count=0, even though its
    // head counts one record. Types 52 and 35 give the total chunk count before the chunk index
    // and skip 960 bytes of picture data. Then they read a 38-byte id or a 32-bit program number.
    expectGolden({
        {77,
         resourceBatch(1, 2,
                       {resourceRecord("Intro", 1, "20001", "", 0),
                        resourceRecord("Map", 2, "20002", "Stills", 0)}),
         "resource id=20001 name=\"Intro\" kind=1 group=\"\" position=0 width=1920 height=1080\n"
         "resource id=20002 name=\"Map\" kind=2 group=\"Stills\" position=0 width=1920 "
         "height=1080",
         R"({"type":77,"name":"resource","id":"20001","resourceName":"Intro","kind":1,"group":"","position":0,"width":1920,"height":1080})"
         "\n"
         R"({"type":77,"name":"resource","id":"20002","resourceName":"Map","kind":2,"group":"Stills","position":0,"width":1920,"height":1080})"},
        {77, resourceBatch(0, 1, {zeros(387)}), "resource count=0",
         R"({"type":77,"name":"resource","count":0})"},
        {11,
         Bytes{'D', 'I', 'R', 'u', 'z', 'i', 'd', 'i'} + zeros(28) + padded("20003", 38) +
             padded("New.png", 300),
         R"(resource-present id=20003 name="New.png")",
         R"({"type":11,"name":"resource-present","id":"20003","resourceName":"New.png"})"},
        {66, le16(1), "resource-gone value=1", R"({"type":66,"name":"resource-gone","value":1})"},
        {8, padded("20003", 78), "resource-gone-id id=20003",
         R"({"type":8,"name":"resource-gone-id","id":"20003"})"},
        {52, Bytes{1} + le32(2) + le32(1) + zeros(960) + padded("20001", 38),
         "resource-thumbnail id=20001 chunk=1 of=2",
         R"({"type":52,"name":"resource-thumbnail","id":"20001","chunk":1,"of":2})"},
        {35, Bytes{1} + le32(3) + le32(2) + zeros(960) + le32(7),
         "program-thumbnail number=7 chunk=2 of=3",
         R"({"type":35,"name":"program-thumbnail","number":7,"chunk":2,"of":3})"},
    });
    // The first batch announces the records still to come, in frames of its own type.
    const DecodedFrame first = decodeFrame(frameOf(
        77, resourceBatch(1, 250, std::vector<Bytes>(100, resourceRecord("a", 1, "1", "", 0)))));
    // 250 in total minus the 100 records here leaves 150 announced, and they will arrive as
    // further type-77 frames.
    EXPECT_EQ(first.records.size(), 100u);
    EXPECT_EQ(first.announced, 150u);
    EXPECT_EQ(first.recordType, 77);
    // A batch claiming more records than its total is not a batch.
    EXPECT_EQ(renderText(decodeFrame(frameOf(77, resourceBatch(1, 1, {zeros(387), zeros(387)}))))
                  .rfind("presence malformed=yes", 0),
              0u);
}

TEST(ReplyDecoders, UnknownAndMalformedFramesShowTheirBytes) {
    // Unknown types print type, length and hex, and an empty payload shows as "" in text. Known
    // types whose size does not fit print malformed: 95 needs exactly 5 bytes, 275 a multiple of
    // 36, 260 zero or one byte, and 6 bytes are not whole 5-byte lock entries. Type 30 is
    // malformed when empty, while empty 275 and 97 payloads decode as zero records.
    expectGolden({
        {300, Bytes{0x0A, 0xFF}, "type=300 len=2 hex=0aff",
         R"({"type":300,"name":"unknown","len":2,"hex":"0aff"})"},
        {9, {}, "type=9 len=0 hex=\"\"", R"({"type":9,"name":"unknown","len":0,"hex":""})"},
        {129, Bytes{1, 2, 3}, "program malformed=yes len=3 hex=010203",
         R"({"type":129,"name":"program","malformed":true,"len":3,"hex":"010203"})"},
        {95, Bytes{1} + le32(-1) + Bytes{0}, "status malformed=yes len=6 hex=01ffffffff00",
         R"({"type":95,"name":"status","malformed":true,"len":6,"hex":"01ffffffff00"})"},
        {275, zeros(37), "layers malformed=yes len=37 hex=" + toHex(zeros(37)),
         R"({"type":275,"name":"layers","malformed":true,"len":37,"hex":")" + toHex(zeros(37)) +
             "\"}"},
        {260, Bytes{1, 0}, "block-screen malformed=yes len=2 hex=0100",
         R"({"type":260,"name":"block-screen","malformed":true,"len":2,"hex":"0100"})"},
        {30,
         {},
         "layer-detail malformed=yes len=0 hex=\"\"",
         R"({"type":30,"name":"layer-detail","malformed":true,"len":0,"hex":""})"},
        {80, Bytes{0, 0, 0, 0, 1, 0}, "lock-entry malformed=yes len=6 hex=000000000100",
         R"({"type":80,"name":"lock-entry","malformed":true,"len":6,"hex":"000000000100"})"},
        {97, Bytes{1}, "program-locks malformed=yes len=1 hex=01",
         R"({"type":97,"name":"program-locks","malformed":true,"len":1,"hex":"01"})"},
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
    // Three zero 32-bit fields come first, then a 6-byte Short with its terminator, 122 Q bytes
    // filling the rest of the 128-byte name area, and a zero hasMedia byte. That makes 141 bytes,
    // a valid program payload whose name must stop at the first zero.
    const Bytes garbage =
        le32(0) + le32(0) + le32(0) + padded("Short", 6) + Bytes(122, 'Q') + Bytes{0};
    const DecodedFrame whole = decodeFrame(frameOf(129, program(0, 0, 0, full, false)));
    const DecodedFrame cut = decodeFrame(frameOf(129, garbage));
    // The five fields are group, position, number, name and hasMedia, so index 3 is the name.
    ASSERT_EQ(whole.fields.size(), 5u);
    EXPECT_EQ(whole.fields[3].string, full);
    EXPECT_EQ(cut.fields[3].string, "Short");
}

TEST(ReplyDecoders, WordsNeedingQuotesAreQuoted) {
    // Names are always quoted, while address and version get quotes only when needed, when empty
    // or holding a space.
    const DecodedFrame decoded = decodeFrame(frameOf(1, identity("", "x", "2.3 beta")));
    EXPECT_EQ(renderText(decoded), R"(identity address="" name="x" version="2.3 beta")");
}

TEST(ReplyDecoders, NamesOfTypes) {
    // A type with no known name gets unknown, the same name that unknown frames carry in JSON.
    EXPECT_EQ(frameName(129), "program");
    EXPECT_EQ(frameName(29), "stage-program");
    EXPECT_EQ(frameName(9999), "unknown");
}

}  // namespace
}  // namespace vireo::ctl::test
