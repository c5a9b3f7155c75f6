// A controller's session against vireo-server over one TCP connection: each command is
// checked by its reply, by the query that reads the state back, and by the engine's own log
// line, so a command that is answered but never reaches the engine fails here.

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/layers.h>
#include <orlacentralcontrolwire/output.h>
#include <orlacentralcontrolwire/patches.h>
#include <orlacentralcontrolwire/presentation.h>
#include <vireoctl/controlclient.h>
#include <vireoctl/requests.h>

#include "serverprocess.h"

namespace vireo::server::testing {
namespace {

using ctl::Bytes;
using ctl::ControlClient;
using ctl::Frame;
namespace wire = orla::centralcontrol::wire;
namespace rq = wire::requests;
namespace an = wire::answers;

constexpr auto kAnswerTimeout = std::chrono::seconds(3);

// Three layers, bottom first: a film, a five-page deck and a clip, and a film in the library
// that a layer's media can be replaced with.
constexpr const char* kShow = R"({
  "resources": [{"id": 5001, "name": "Replacement film", "kind": "video", "durationMs": 40000}],
  "groups": [{"name": "Session", "programs": [{"name": "Main", "layers": [
    {"name": "Backdrop", "kind": "video", "durationMs": 60000},
    {"name": "Deck", "kind": "presentation", "pageCount": 5,
     "geometry": {"x": 0, "y": 0, "width": 960, "height": 540}},
    {"name": "Clip", "kind": "video", "durationMs": 30000,
     "geometry": {"x": 960, "y": 0, "width": 960, "height": 540}}]}]}]
})";

template <typename Record>
Bytes payloadOf(const Record& record) {
    return ctl::bytesOf(wire::encode(record));
}

template <typename Record>
std::optional<Record> decodeAs(const Frame& frame) {
    return wire::decode<Record>(ctl::viewOf(frame.payload));
}

class ControllerSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start(kShow)) << server.output();
        ASSERT_TRUE(client.connectTcp("127.0.0.1", server.ports().tcp, 3000)) << client.lastError();
        ASSERT_TRUE(client.send(rq::kGetProgramList, {}));
        const auto program = answer(rq::kGetProgramList);
        ASSERT_TRUE(program);
        const auto record = decodeAs<wire::ProgramRecord>(*program);
        ASSERT_TRUE(record);
        ASSERT_EQ(record->name, "Main");
        number = record->number;
        for (const auto& layer : details()) {
            layers[layer.name] = layer.position;
        }
        ASSERT_EQ(layers.size(), 3u);
    }
    void TearDown() override {
        client.close();
        EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
    }

    // The next frame of the type; frames of other types (broadcasts) are kept for later.
    std::optional<Frame> answer(uint16_t type) {
        const auto deadline = ControlClient::Clock::now() + kAnswerTimeout;
        for (auto it = held.begin(); it != held.end(); ++it) {
            if (it->type == type) {
                Frame frame = std::move(*it);
                held.erase(it);
                return frame;
            }
        }
        while (auto frame = client.receive(deadline)) {
            if (frame->type == type) {
                return frame;
            }
            held.push_back(std::move(*frame));
        }
        ADD_FAILURE() << "no frame of type " << type;
        return std::nullopt;
    }

    // Drops what was held of these types, so that the next answer() of one is the answer to
    // a request sent after this, not an earlier broadcast of the same type.
    void forget(std::initializer_list<uint16_t> types) {
        held.erase(std::remove_if(held.begin(), held.end(),
                                  [&](const Frame& frame) {
                                      return std::find(types.begin(), types.end(), frame.type) !=
                                             types.end();
                                  }),
                   held.end());
    }

    // The engine writes a line for every change of its state.
    bool engineLogged(const std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
        while (server.output().find(line) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the server never logged \"" << line << "\":\n" << server.output();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    std::vector<wire::LayerDetail> details() {
        std::vector<wire::LayerDetail> records;
        forget({an::kProgramDetails, an::kProgramDetailRecords});
        EXPECT_TRUE(client.send(rq::kQueryProgramDetails, ctl::u32Payload(number)));
        const auto header = answer(an::kProgramDetails);
        const auto body = answer(an::kProgramDetailRecords);
        if (!header || !body) {
            return records;
        }
        const auto head = decodeAs<wire::ProgramDetailsHeader>(*header);
        EXPECT_TRUE(head && head->found && head->name == "Main");
        constexpr auto kSize = wire::kSizeOf<wire::LayerDetail>;
        EXPECT_EQ(body->payload.size(), head->count * kSize);
        for (std::size_t at = 0; at + kSize <= body->payload.size(); at += kSize) {
            records.push_back(
                *wire::decode<wire::LayerDetail>(*ctl::viewOf(body->payload).sub(at, kSize)));
        }
        return records;
    }

    std::optional<wire::LayerDetail> detailOf(uint16_t layer) {
        for (auto& record : details()) {
            if (record.position == layer) {
                return record;
            }
        }
        return std::nullopt;
    }

    ServerProcess server;
    ControlClient client;
    std::vector<Frame> held;
    int32_t number = -1;
    std::map<std::string, uint16_t> layers;  // layer name -> layer index
};

TEST_F(ControllerSession, EveryCommandChangesTheEngineAndIsReadBack) {
    // Master volume: no reply of its own; the volume query reads it back.
    ASSERT_TRUE(client.send(rq::kSetGlobalVolume, ctl::u16Payload(40)));
    ASSERT_TRUE(client.send(rq::kGetCurrentVolume, {}));
    const auto volume = answer(rq::kGetCurrentVolume);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->payload, (Bytes{1, 40, 0}));
    EXPECT_TRUE(engineLogged("global volume 40"));

    // Lock the backdrop: applied, and the lock list shows it locked alone.
    const uint16_t backdrop = layers.at("Backdrop");
    ASSERT_TRUE(client.send(rq::kSetLayerLock,
                            payloadOf(wire::LayerLockRecord{backdrop, number, 1, true})));
    const auto locked = answer(rq::kSetLayerLock);
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->payload, payloadOf(wire::FlagNumber{1, backdrop}));
    // The show's ids are fixed by its order: group 1001, program 1002, the backdrop's patch 1005.
    EXPECT_TRUE(engineLogged("patch 1005 of program 1002 locked"));
    forget({an::kLockList, an::kLockListRecords});
    ASSERT_TRUE(client.send(rq::kQueryLockedLayers, ctl::u32Payload(number)));
    const auto lockHeader = answer(an::kLockList);
    const auto lockRecords = answer(an::kLockListRecords);
    ASSERT_TRUE(lockHeader && lockRecords);
    EXPECT_EQ(lockHeader->payload, payloadOf(wire::ListHeader{true, 3, number}));
    Bytes expectedLocks;
    for (int32_t layer = 0; layer < 3; ++layer) {
        const auto record = payloadOf(wire::IndexFlag{layer, layer == backdrop});
        expectedLocks.insert(expectedLocks.end(), record.begin(), record.end());
    }
    EXPECT_EQ(lockRecords->payload, expectedLocks);

    // Move the clip: answered, and the details show its new rectangle. The locked backdrop
    // answers too but stays where it was.
    const uint16_t clip = layers.at("Clip");
    ASSERT_TRUE(client.send(rq::kChangeLayer,
                            payloadOf(wire::ChangeLayerRequest{"", clip, 100, 50, 640, 360, 0})));
    const auto moved = answer(rq::kChangeLayer);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->payload, payloadOf(wire::FlagLayer{1, clip}));
    EXPECT_TRUE(engineLogged("at 100, 50, 640 x 360"));
    ASSERT_TRUE(client.send(
        rq::kChangeLayer, payloadOf(wire::ChangeLayerRequest{"", backdrop, 10, 10, 100, 100, 0})));
    EXPECT_TRUE(answer(rq::kChangeLayer));
    const auto clipDetail = detailOf(clip);
    const auto backdropDetail = detailOf(backdrop);
    ASSERT_TRUE(clipDetail && backdropDetail);
    EXPECT_EQ((std::array{clipDetail->x, clipDetail->y, clipDetail->width, clipDetail->height}),
              (std::array{100, 50, 640, 360}));
    EXPECT_EQ((std::array{backdropDetail->x, backdropDetail->y, backdropDetail->width,
                          backdropDetail->height}),
              (std::array{0, 0, 1920, 1080}));

    // Turn the deck's page forward; the page query reads the new page back.
    const uint16_t deck = layers.at("Deck");
    ASSERT_TRUE(client.send(rq::kPptPageTurn, payloadOf(wire::PageTurnRequest{deck, 2})));
    EXPECT_TRUE(engineLogged("presentation 'Deck' (1006) page 2 of 5"));
    forget({an::kPageReport});
    ASSERT_TRUE(client.send(rq::kPptPageInfo, ctl::u16Payload(deck)));
    const auto page = answer(an::kPageReport);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->payload, payloadOf(wire::FlagLayerTwoNumbers{1, deck, 2, 5}));

    // Replace the clip's media by the library film: the host's result comes back as type 46,
    // and the details then name the film.
    ASSERT_TRUE(client.send(rq::kReplaceLayerMedia,
                            payloadOf(wire::ReplaceMediaRequest{clip, 0, 0, false, "5001"})));
    const auto replaced = answer(an::kMediaReplaced);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->payload, payloadOf(wire::ReplaceMediaResult{true, false, clip}));
    EXPECT_TRUE(engineLogged("shows resource 'Replacement film' (5001)"));
    const auto replacedDetail = detailOf(clip);
    ASSERT_TRUE(replacedDetail);
    EXPECT_EQ(replacedDetail->name, "Replacement film");

    // Zoom the stage in by 10 %: every controller hears the new scale, and the query agrees.
    Bytes step(wire::kTargetBlockSize, 0);
    const auto amount = ctl::u16Payload(10);
    step.insert(step.end(), amount.begin(), amount.end());
    forget({an::kStageScalePercent});
    ASSERT_TRUE(client.send(rq::kStageScaleUp, step));
    const auto percent = answer(an::kStageScalePercent);
    ASSERT_TRUE(percent);
    ASSERT_EQ(percent->payload.size(), 38u);
    EXPECT_EQ(std::string(percent->payload.begin(), percent->payload.begin() + 8), "DIRuzidi");
    EXPECT_EQ(percent->payload[36] | (percent->payload[37] << 8), 110);
    EXPECT_TRUE(engineLogged("stage scale 110%"));
    ASSERT_TRUE(client.send(rq::kQueryStageScale, ctl::stageScalePayload()));
    const auto scale = answer(rq::kQueryStageScale);
    ASSERT_TRUE(scale);
    const auto scaleAnswer = decodeAs<wire::StageScaleAnswer>(*scale);
    ASSERT_TRUE(scaleAnswer);
    EXPECT_EQ(scaleAnswer->percent, 110);
}

}  // namespace
}  // namespace vireo::server::testing
