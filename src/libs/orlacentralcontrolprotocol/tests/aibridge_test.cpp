#include <memory>
#include <string>
#include <vector>

#include <vireohost/assistant.h>

#include "ai/aibridge.h"
#include "doubles/resourcesfixture.h"

namespace orla::centralcontrol {
namespace {

using orla::mediaoutput::GlobalOutputState;
using vireo::aiassistant::AgentCmd;
using vireo::aiassistant::ResourcePair;

AgentCmd command(int32_t type, std::string text = {}, int32_t program = 0, int32_t layer = 0,
                 double value = 0.0) {
    AgentCmd cmd;
    cmd.type = type;
    cmd.text = std::move(text);
    cmd.programNumber = program;
    cmd.layerNumber = layer;
    cmd.value = value;
    return cmd;
}

class AiBridgeTest : public testing::ResourcesFixture {
protected:
    void SetUp() override {
        ResourcesFixture::SetUp();
        proxy->setAiController(assistant);
        // p1 is number 1 for the assistant (0 for controllers), p2 is 2, p3 is 3.
        numberPrograms();
    }
    void TearDown() override {
        proxy->unAiController();
        ResourcesFixture::TearDown();
    }

    void give(const std::vector<AgentCmd>& cmds) {
        assistant->issue(cmds);
        runtime.runPending();
    }
    GlobalOutputState global() const {
        GlobalOutputState state;
        show.engine.globalCtrl()->getGlobalState(state);
        return state;
    }
    std::shared_ptr<orla::mediadispatch::IProgram> p1() const {
        return show.engine.program(show.p1);
    }

    std::shared_ptr<vireo::host::Assistant> assistant = std::make_shared<vireo::host::Assistant>();
};

TEST_F(AiBridgeTest, TheOutputSwitchesFollowTheirCommands) {
    const struct {
        int32_t type;
        bool GlobalOutputState::*field;
        bool value;
    } cases[] = {
        {kAgentBlockScreenOn, &GlobalOutputState::ftb, true},
        {kAgentBlockScreenOff, &GlobalOutputState::ftb, false},
        {kAgentExWindowShow, &GlobalOutputState::exWindowVisible, true},
        {kAgentExWindowHide, &GlobalOutputState::exWindowVisible, false},
        {kAgentTestScreenOn, &GlobalOutputState::testScreen, true},
        {kAgentTestScreenOff, &GlobalOutputState::testScreen, false},
    };
    for (const auto& c : cases) {
        give({command(c.type)});
        EXPECT_EQ(global().*c.field, c.value) << c.type;
    }
    EXPECT_TRUE(
        logged(spdlog::level::info,
               "CentralControlProtocolProxy::Impl::controlExWindowIsVisible visible :true"));
}

// Import adds a file to the library under a fresh id, unless the library has it by that name
// or id.
TEST_F(AiBridgeTest, ImportAddsWhatTheLibraryLacks) {
    const std::string path = picture("poster.png", 40, 20);
    give({command(kAgentImport, path)});
    ASSERT_EQ(library->size(), 1u);
    vireo::resource::ResourceList all;
    library->resources(all);
    EXPECT_EQ(all[0]->name(), "poster.png");
    EXPECT_GT(all[0]->id(), 1u << 20);
    give(
        {command(kAgentImport, "poster.png"), command(kAgentImport, std::to_string(all[0]->id()))});
    EXPECT_EQ(library->size(), 1u);
}

// Play puts the resource on top of the program on stage, once, and plays that program.
TEST_F(AiBridgeTest, PlayShowsTheResourceOnTheCurrentProgram) {
    ASSERT_TRUE(library->add({7001, "Poster", vireo::resource::kResourceImage, {}, {}}));
    give({command(kAgentPlay, "Poster")});
    EXPECT_EQ(p1()->medias().size(), 3u);
    EXPECT_EQ(p1()->medias().back()->resourceId(), 7001u);
    EXPECT_EQ(show.playStateOf(show.p1), testing::kProgramPlaying);
    give({command(kAgentPlay, "7001")});
    EXPECT_EQ(p1()->medias().size(), 3u);
    give({command(kAgentPlay, "Nothing of that name")});
    EXPECT_TRUE(logged(spdlog::level::warn, "no resource 'Nothing of that name' to play"));
}

// Layer commands address a program by the assistant's number (from 1) and a layer from 1.
TEST_F(AiBridgeTest, LayerCommandsActOnTheLayerNamed) {
    const auto top = p1()->medias().at(1);
    give({command(kAgentLayerPlay, {}, 1, 2)});
    EXPECT_EQ(top->media()->playState(), testing::kMediaPlaying);
    give({command(kAgentLayerStop, {}, 1, 2)});
    EXPECT_EQ(top->media()->playState(), testing::kMediaStopped);
    give({command(kAgentVolume, {}, 1, 2, 0.25)});
    EXPECT_EQ(top->media()->volume(), 25);
    // Layer 0 is the first layer too.
    give({command(kAgentLayerRemove, {}, 1, 0)});
    ASSERT_EQ(p1()->medias().size(), 1u);
    EXPECT_EQ(p1()->medias()[0]->id(), top->id());

    give({command(kAgentLayerPlay, {}, 9, 1), command(kAgentLayerPlay, {}, 3, 1)});
    EXPECT_TRUE(logged(spdlog::level::warn, "program is null"));
    EXPECT_TRUE(logged(spdlog::level::warn, "layer is null"));
}

// Program number 0 means the master volume; a value outside (-1, 1] changes nothing.
TEST_F(AiBridgeTest, VolumeSetsTheMasterOrALayerWithinRange) {
    give({command(kAgentVolume, {}, 0, 0, 0.3)});
    EXPECT_EQ(global().volume, 30);
    give({command(kAgentVolume, {}, 0, 0, 1.5), command(kAgentVolume, {}, 0, 0, -1.0)});
    EXPECT_EQ(global().volume, 30);
    EXPECT_TRUE(logged(spdlog::level::warn, "volume 1.5 is out of range"));
    // Between -1 and 0 it is silence, not a negative volume.
    give({command(kAgentVolume, {}, 0, 0, -0.5)});
    EXPECT_EQ(global().volume, 0);
}

// A waiting command is served when its media is extracted, or at once when it is there.
TEST_F(AiBridgeTest, AWaitingCommandIsServedByItsMedia) {
    AgentCmd wait = command(kAgentAwaitMedia, "Stream");
    wait.volume = 60;
    give({wait});
    EXPECT_EQ(p1()->medias().size(), 2u);
    inputs->finish(9301, "Stream");
    runtime.runPending();
    ASSERT_EQ(p1()->medias().size(), 3u);
    EXPECT_EQ(p1()->medias().back()->media()->volume(), 60);

    give({wait});
    EXPECT_EQ(p1()->medias().size(), 4u);
}

TEST_F(AiBridgeTest, WithoutALibraryOrAnAssistantNothingIsDone) {
    give({command(42), command(kAgentBlockScreenOn)});
    EXPECT_TRUE(global().ftb);
    proxy->unsetResourceMgr();
    give({command(kAgentBlockScreenOff)});
    EXPECT_TRUE(logged(spdlog::level::warn, "sharedMgr is null"));
    EXPECT_TRUE(global().ftb);
    proxy->setResourceMgr(library);
    proxy->unAiController();
    give({command(kAgentBlockScreenOff)});
    EXPECT_TRUE(global().ftb);
}

// The assistant learns every resource (name, id) once it asks, and again on every change
// from then on; not while the proxy's list signal is blocked.
TEST_F(AiBridgeTest, TheAssistantsResourceListFollowsTheLibraryOnceAsked) {
    ASSERT_TRUE(library->add({7001, "Poster", vireo::resource::kResourceImage, {}, {}}));
    runtime.runPending();
    EXPECT_TRUE(assistant->resources().empty());

    assistant->open();
    runtime.runPending();
    EXPECT_EQ(assistant->resources(), (std::vector<ResourcePair>{{"Poster", "7001"}}));

    ASSERT_TRUE(inputs->add({7002, "Camera", vireo::resource::kResourceLiveInput, {}, {}}));
    runtime.runPending();
    EXPECT_EQ(assistant->resources(),
              (std::vector<ResourcePair>{{"Poster", "7001"}, {"Camera", "7002"}}));

    proxy->aiResourcesChanged.block();
    ASSERT_TRUE(library->remove(7001));
    runtime.runPending();
    EXPECT_EQ(assistant->resources().size(), 2u);
}

}  // namespace
}  // namespace orla::centralcontrol
