#include <string>
#include <vector>

#include "doubles/hostgaps.h"
#include "doubles/stagefixture.h"

namespace orla::centralcontrol {
namespace {

using namespace testing;

std::string change(const std::string& name, uint16_t layer, int32_t x, int32_t y, int32_t width,
                   int32_t height, uint16_t rotation) {
    return field(name, 36) + u16(layer) + i32(x) + i32(y) + i32(width) + i32(height) +
           u16(rotation);
}
std::string rotate(uint16_t layer, uint16_t rotation) {
    return zeros(36) + u16(layer) + u16(rotation);
}

// The types of the frames each send carried, e.g. {13} or {50, 30}.
std::vector<std::vector<uint16_t>> typesOf(const std::vector<std::string>& sends) {
    std::vector<std::vector<uint16_t>> types;
    for (const auto& sent : sends) {
        types.emplace_back();
        for (const auto& frame : framesIn(sent)) {
            types.back().push_back(typeOf(frame));
        }
    }
    return types;
}

const std::vector<std::vector<uint16_t>> kPushFrames{{50, 30}, {79, 80}, {75, 76}};

class LayerGeometryTest : public StageFixture {
protected:
    orla::mediaoutput::PatchGeometry geometryOf(int32_t layer) const {
        return patchOf(show.p1, layer)->geometry();
    }
    // The handshake of a controller that is not the peer model.
    void panelHandshake() {
        request(wire::requests::kIdentify, field("Panel", 64));
        clearChannelLogs();
    }
};

TEST_F(LayerGeometryTest, ChangeMovesTheLayerAndTellsEveryController) {
    request(282, change("cam", 1, 10, 20, 640, 360, 90));

    const auto moved = geometryOf(1);
    EXPECT_EQ(moved.x, 10.0f);
    EXPECT_EQ(moved.y, 20.0f);
    EXPECT_EQ(moved.width, 640.0f);
    EXPECT_EQ(moved.height, 360.0f);
    EXPECT_EQ(moved.rotation, 90.0f);
    EXPECT_EQ(answers(), std::vector<std::string>{hex("1A 01 03 00 01 01 00")});
    // The peer model (the start value) names the layer; the first change of a layer also
    // pushes the program's patch lists.
    const auto sent = broadcasts();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], hex("0D 00 3B 00") + field("cam", 36) +
                           hex("01 00  0A 00 00 00  14 00 00 00  80 02 00 00  68 01 00 00"
                               "5A 00  00 00  01"));
    const auto types = typesOf(sent);
    EXPECT_EQ(std::vector<std::vector<uint16_t>>(types.begin() + 1, types.end()), kPushFrames);
    for (const auto& call : tcp->log.calls("broadcast")) {
        EXPECT_EQ(call.host, "");
    }
}

// The patch lists are pushed again only when the dispatcher's program media behind a layer is
// not the one it was at that layer's last change.
TEST_F(LayerGeometryTest, PatchListsArePushedOncePerLayer) {
    const struct {
        uint16_t layer;
        std::size_t pushes;
    } steps[] = {{1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};
    for (const auto& step : steps) {
        clearChannelLogs();
        request(282, change("", step.layer, 0, 0, 100, 100, 0));
        std::vector<std::vector<uint16_t>> expected{{13}};
        for (std::size_t i = 0; i < step.pushes; ++i) {
            expected.insert(expected.end(), kPushFrames.begin(), kPushFrames.end());
        }
        EXPECT_EQ(typesOf(broadcasts()), expected) << step.layer;
    }
}

// The dispatcher may come to report a layer's program media under another id than the program
// knows it by (the host swapped the object behind the layer): each new id pushes the patch lists
// again, the same id again does not.
TEST_F(LayerGeometryTest, PatchListsArePushedAgainWhenTheDispatchersIdChanges) {
    const auto dispatch = std::make_shared<DispatchWithGaps>(show.engine.programDispatch());
    proxy->setProgramDispatch(dispatch);
    const struct {
        uint64_t reported;  // 0: the program's own id
        std::size_t pushes;
    } steps[] = {{0, 1}, {0, 0}, {77, 1}, {77, 0}, {78, 1}, {0, 1}};
    for (const auto& step : steps) {
        dispatch->reportedIds.clear();
        if (step.reported != 0) {
            dispatch->reportedIds[show.p1Top] = step.reported;
        }
        clearChannelLogs();
        request(282, change("", 1, 0, 0, 100, 100, 0));
        std::vector<std::vector<uint16_t>> expected{{13}};
        for (std::size_t i = 0; i < step.pushes; ++i) {
            expected.insert(expected.end(), kPushFrames.begin(), kPushFrames.end());
        }
        EXPECT_EQ(typesOf(broadcasts()), expected) << step.reported;
        EXPECT_EQ(answers(), std::vector<std::string>{hex("1A 01 03 00 01 01 00")});
    }
}

// A controller that is not the peer model is named as the sender of the broadcast, over the
// channel it came on; the layer name is the product's.
TEST_F(LayerGeometryTest, OtherControllersAreNamedAsTheSender) {
    panelHandshake();
    request(282, change("cam", 0, 0, 0, 320, 180, 0));
    request(282, change("cam", 0, 5, 0, 320, 180, 0), ChannelType::Udp);

    const std::string record =
        field("Vireo DU4 Max", 36) + hex("00 00  00 00 00 00  00 00 00 00  40 01 00 00  B4 00 00 00"
                                         "00 00  01 00  00");
    const auto tcpNotice = tcp->log.calls("broadcast").front();
    EXPECT_EQ(tcpNotice.bytes, hex("0D 00 3B 00") + record);
    EXPECT_EQ(tcpNotice.host, "127.0.0.1");
    EXPECT_EQ(tcpNotice.port, 50000);
    const auto udpSends = udp->log.calls("send");
    ASSERT_EQ(udpSends.size(), 2u);  // the answer, then the notification
    EXPECT_EQ(udpSends[1].bytes,
              hex("0D 00 3B 00") + record.substr(0, 38) + i32(5) + record.substr(42));
    EXPECT_EQ(udpSends[1].port, wire::kControllerUdpPort);
    // The sender is forgotten after each change: the host's own changes name nobody.
    request(315, rotate(0, 10));
    EXPECT_EQ(tcp->log.calls("broadcast").back().host, "");
}

TEST_F(LayerGeometryTest, RotationTurnsTheLayerInPlace) {
    panelHandshake();
    request(315, rotate(1, 45));

    const auto turned = geometryOf(1);
    EXPECT_EQ(turned.rotation, 45.0f);
    EXPECT_EQ(turned.width, 1920.0f);
    EXPECT_EQ(turned.x, 0.0f);
    EXPECT_EQ(answers(), std::vector<std::string>{hex("3B 01 01 00 01")});
    EXPECT_EQ(
        broadcasts().front(),
        hex("0D 00 3B 00") + field("Vireo DU4 Max", 36) +
            hex("01 00  00 00 00 00  00 00 00 00  80 07 00 00  38 04 00 00  2D 00  00 00  01"));
    EXPECT_EQ(tcp->log.calls("broadcast").front().host, "");
}

TEST_F(LayerGeometryTest, LockedOrEmptyChangesLeaveTheLayerAlone) {
    show.engine.outputLayoutMgr()->setPatchesLocked({patchOf(show.p1, 0)->id()}, true);
    request(282, change("", 0, 10, 10, 100, 100, 0));
    EXPECT_EQ(geometryOf(0).width, 1920.0f);
    EXPECT_EQ(answers(), std::vector<std::string>{hex("1A 01 03 00 01 00 00")});
    EXPECT_EQ(typesOf(broadcasts()), kPushFrames);  // no geometry notification

    const struct {
        uint16_t layer;
        int32_t width, height;
    } ignored[] = {{1, 0, 100}, {1, 100, 0}, {1, -5, 100}, {9, 100, 100}};
    for (const auto& c : ignored) {
        clearChannelLogs();
        request(282, change("", c.layer, 10, 10, c.width, c.height, 0));
        EXPECT_TRUE(tcp->log.calls().empty()) << c.layer << ' ' << c.width << 'x' << c.height;
    }
    EXPECT_EQ(geometryOf(1).width, 1920.0f);
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

// The host keeps what it is given in floats; values past the i32 range come back at its ends
// rather than as whatever an out-of-range conversion would make of them.
TEST_F(LayerGeometryTest, CoordinatesBeyondTheIntegerRangeAreHeldAtItsEnds) {
    request(282, change("", 1, 2147483647, -2147483647, 100, 100, 0));
    EXPECT_EQ(broadcasts().front().substr(4 + 38, 8), hex("FF FF FF 7F  00 00 00 80"));
}

}  // namespace
}  // namespace orla::centralcontrol
