#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "doubles/listedlayouts.h"
#include "doubles/stagefixture.h"

namespace orla::centralcontrol {
namespace {

using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kStageMode;
using orla::mediadispatch::ProgramMediaOrigin;
using orla::mediadispatch::ProgramRequest;
using orla::mediadispatch::STDeleteProgramMediaInfo;
using namespace testing;

// Frames every TCP controller gets: the target block, then the fields.
std::string targeted(uint16_t type, const std::string& fields) {
    return frameOf(type, zeros(36) + fields);
}
std::string mediasChanged(int32_t number) {
    return frameOf(45, field("DIRuzidi", 36) + i32(number));
}
ProgramRequest requestFor(uint64_t group, uint64_t program) {
    ProgramRequest request;
    request.groupId = group;
    request.programId = program;
    return request;
}

const std::string kListChanged = frameOf(59, field("DIruzidi", 36));

class NotificationsTest : public StageFixture {
protected:
    std::vector<std::string> udpBroadcasts() const {
        std::vector<std::string> sent;
        for (const auto& call : udp->log.calls("broadcastSendData")) {
            EXPECT_EQ(call.port, 18961);
            sent.push_back(call.bytes);
        }
        return sent;
    }
    // What one host change tells the controllers, once the host thread caught up.
    std::vector<std::string> tcpAfter(const std::function<void()>& change) {
        clearChannelLogs();
        change();
        runtime.runPending();
        return broadcasts();
    }
    std::shared_ptr<orla::mediadispatch::IProgramDispatch> dispatch() const {
        return show.engine.programDispatch();
    }
    void setGlobal(const std::function<void(orla::mediaoutput::GlobalOutputState&)>& edit) {
        orla::mediaoutput::GlobalOutputState state;
        show.engine.globalCtrl()->getGlobalState(state);
        edit(state);
        show.engine.globalCtrl()->setGlobalState(state);
    }
    // A layer of p1 (on stage) added while the service follows the dispatcher: index 2.
    uint64_t followedLayer() {
        const uint64_t layer = show.engine.addLayer(show.p1, SmallShow::layer("late", 1));
        runtime.advance(2000);
        clearChannelLogs();
        return layer;
    }
};

// Each host change and the frame it becomes, byte for byte. p1 is 0, p2 1, p3 2.
TEST_F(NotificationsTest, HostChangesBecomeFrames) {
    numberPrograms();
    const struct {
        const char* change;
        std::function<void()> run;
        std::vector<std::string> frames;
    } cases[] = {
        {"p1 plays",
         [&] { dispatch()->play(requestFor(show.groupA, show.p1)); },
         {targeted(36, i32(0))}},
        {"p1 pauses",
         [&] { dispatch()->pause(requestFor(show.groupA, show.p1)); },
         {targeted(37, i32(0))}},
        {"p1 stops",
         [&] { dispatch()->stop(requestFor(show.groupA, show.p1)); },
         {targeted(38, i32(0))}},
        {"p2 locked on stage and in preview",
         [&] { show.engine.setProgramLocked(show.p2, true); },
         {frameOf(96, hex("01 01 00 00 00 01"))}},
        {"p3 locked in preview only",
         [&] { show.engine.setProgramLocked(show.p3, true, vireo::host::Copies::Preview); },
         {}},
        {"preview mode",
         [&] { show.engine.outputLayoutMgr()->switchEditingMode(kPreviewMode); },
         {targeted(21, i32(-1))}},
        {"stage mode",
         [&] { show.engine.outputLayoutMgr()->switchEditingMode(kStageMode); },
         {targeted(20, i32(-1))}},
        {"block screen on",
         [&] { setGlobal([](auto& s) { s.ftb = true; }); },
         {hex("04 01 00 00")}},
        {"block screen off",
         [&] { setGlobal([](auto& s) { s.ftb = false; }); },
         {hex("05 01 00 00")}},
        {"volume 300 muted",
         [&] {
             setGlobal([](auto& s) {
                 s.volume = 300;
                 s.mute = true;
             });
         },
         {targeted(40, hex("2C 01"))}},
        {"brightness", [&] { setGlobal([](auto& s) { s.brightness = 10; }); }, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tcpAfter(c.run), c.frames) << c.change;
        EXPECT_TRUE(udpBroadcasts().empty()) << c.change;
    }
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

// Programs added and removed are told on UDP; a program without a number goes unannounced.
TEST_F(NotificationsTest, ProgramsAddedAndRemovedOnUdp) {
    clearChannelLogs();
    const uint64_t p4 = show.engine.addProgram(show.groupB, {"p4", false, false});
    // Group index 1, position 1, number 0 (the first number handed out), no media.
    EXPECT_EQ(udpBroadcasts(), std::vector<std::string>{frameOf(
                                   5, i32(1) + i32(1) + i32(0) + field("p4", 128) + hex("00"))});

    const struct {
        const char* change;
        uint64_t program;
        std::vector<std::string> frames;
    } removals[] = {
        {"p3 has no number", show.p3, {}},
        {"p4 keeps its number after that", p4, {frameOf(6, i32(0))}},
        {"p4 again", p4, {}},
    };
    for (const auto& r : removals) {
        clearChannelLogs();
        show.engine.removeProgram(r.program);
        runtime.runPending();
        EXPECT_EQ(udpBroadcasts(), r.frames) << r.change;
        EXPECT_TRUE(broadcasts().empty()) << r.change;
    }
}

// A stopped program is told only when it is the one on stage; a start in tern switch mode pushes
// the program's patch lists before it is told.
TEST_F(NotificationsTest, ProgramPlayStates) {
    numberPrograms();
    const auto emit = [&](uint64_t program, int32_t state) {
        return [&, program, state] {
            dispatch()->programPlayStateChanged(show.engine.program(program), state, kStageMode);
        };
    };
    EXPECT_TRUE(tcpAfter(emit(show.p2, 0)).empty());
    EXPECT_EQ(tcpAfter(emit(show.p1, 0)), std::vector<std::string>{targeted(38, i32(0))});
    EXPECT_TRUE(tcpAfter(emit(show.p1, 1)).empty());
    EXPECT_EQ(tcpAfter(emit(show.p2, 2)), std::vector<std::string>{targeted(36, i32(1))});

    ternSwitch();
    const auto sent = tcpAfter(emit(show.p2, 2));
    EXPECT_EQ(firstTypes(sent), (std::vector<uint16_t>{50, 79, 75, 36}));
    EXPECT_EQ(sent.back(), targeted(36, i32(1)));
}

// Tern controllers are told to read lists again once a burst of host changes is over, and only
// what the last change says.
TEST_F(NotificationsTest, RefreshesFollowTheLastChangeOfABurst) {
    numberPrograms();
    const uint64_t groupC = show.engine.addGroup("C");
    const auto addProgram = [&] { show.engine.addProgram(groupC, {"new", false, false}); };
    const uint64_t joined = show.engine.addProgram(groupC, {"joined", false, false});
    int renames = 0;
    const auto rename = [&] { show.engine.renameProgram(joined, std::to_string(++renames)); };
    // The engine renames and reorders no group: the group says so itself here.
    const auto groupRenamed = [&] { dispatch()->programGroup(groupC)->renamed(groupC, "D"); };
    const auto groupReordered = [&] {
        dispatch()->programGroup(groupC)->programsReordered(groupC);
    };
    const auto insertProgram = [&] {
        show.engine.insertProgram(groupC, joined, {"inserted", false, false});
    };
    bool continues = false;
    const auto toggleContinuation = [&] {
        continues = !continues;
        show.engine.setContinuation(show.p1Bottom, show.p2, continues);
    };
    const auto addLayerByEdit = [&](uint64_t program) {
        show.engine.addLayer(program, SmallShow::layer("edit", 1), vireo::host::Copies::Both,
                             ProgramMediaOrigin::Edit);
    };
    const auto deleteMediasOf = [&](std::vector<uint64_t> programs) {
        STDeleteProgramMediaInfo info;
        info.programMediaId = show.p1Bottom;
        info.programIds = std::move(programs);
        dispatch()->programMediaAboutToBeDeleted(info, ProgramMediaOrigin::Edit);
    };
    using Step = std::function<void()>;
    // Time passes once the host thread has taken up what was posted.
    const auto wait = [&](int64_t ms) {
        return Step([&, ms] {
            runtime.runPending();
            runtime.advance(ms);
        });
    };
    const struct {
        const char* story;
        std::vector<Step> steps;
        // When the one frame must not be out yet, and when it must.
        int64_t notBeforeMs;
        std::string frame;
    } cases[] = {
        {"three programs within 200 ms",
         {addProgram, wait(100), addProgram, wait(100), addProgram},
         199,
         kListChanged},
        {"a media added by an edit, then the list changed",
         {[&] { addLayerByEdit(show.p3); }, wait(100), addProgram},
         199,
         kListChanged},
        {"a media added by an edit", {[&] { addLayerByEdit(show.p3); }}, 199, mediasChanged(2)},
        {"medias of p1 then p2 deleted in one record",
         {[&] {
             deleteMediasOf({show.p1, show.p2});
         }},
         199,
         mediasChanged(1)},
        {"a program of a followed group renamed", {rename}, 199, kListChanged},
        {"a program inserted", {insertProgram}, 199, kListChanged},
        {"a group renamed", {groupRenamed}, 199, kListChanged},
        {"a group reordered", {groupReordered}, 199, kListChanged},
        {"a layer continues into another program", {toggleContinuation}, 199, kListChanged},
        {"medias deleted without programs named", {[&] { deleteMediasOf({}); }}, 199, kListChanged},
        {"a media added by the host",
         {[&] { show.engine.addLayer(show.p2, SmallShow::layer("h", 1)); }},
         999,
         mediasChanged(1)},
    };

    // No tern controller: none of it is told.
    for (const auto& c : cases) {
        clearChannelLogs();
        for (const auto& step : c.steps) {
            step();
        }
        runtime.advance(5000);
        EXPECT_TRUE(broadcasts().empty()) << c.story;
    }

    ternSwitch();
    for (const auto& c : cases) {
        for (const auto& step : c.steps) {
            step();
        }
        runtime.runPending();
        clearChannelLogs();
        runtime.advance(c.notBeforeMs);
        EXPECT_TRUE(broadcasts().empty()) << c.story;
        runtime.advance(1);
        EXPECT_EQ(broadcasts(), std::vector<std::string>{c.frame}) << c.story;
        runtime.advance(5000);
        EXPECT_EQ(broadcasts().size(), 1u) << c.story;
    }
}

// A layer's media tells its audio and play state through each patch that shows it.
TEST_F(NotificationsTest, LayerReports) {
    const uint64_t layer = followedLayer();
    const auto media = show.engine.mediaOfLayer(layer);
    const struct {
        const char* change;
        std::function<void()> run;
        std::vector<std::string> frames;
    } cases[] = {
        {"volume 0", [&] { media->setVolume(0); }, {targeted(62, u16(2) + hex("00 00"))}},
        {"volume 40", [&] { media->setVolume(40); }, {targeted(62, u16(2) + hex("00 01"))}},
        {"muted", [&] { media->setMuted(true); }, {targeted(62, u16(2) + hex("01 01"))}},
        {"p1 plays",
         [&] { dispatch()->play(requestFor(show.groupA, show.p1)); },
         {targeted(36, i32(-1)), targeted(41, u16(2))}},
        {"p1 pauses",
         [&] { dispatch()->pause(requestFor(show.groupA, show.p1)); },
         {targeted(37, i32(-1)), targeted(42, u16(2))}},
        {"p1 plays and stops before the host thread looks",
         [&] {
             dispatch()->play(requestFor(show.groupA, show.p1));
             dispatch()->stop(requestFor(show.groupA, show.p1));
         },
         {targeted(36, i32(-1)), targeted(38, i32(-1))}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tcpAfter(c.run), c.frames) << c.change;
    }

    // A host may show one program media on several patches: one report each, in their order.
    proxy->setMediaOutputLayoutMgr(
        std::make_shared<ListedLayouts>(show.p1, std::vector<uint64_t>{layer, show.p1Top, layer}));
    EXPECT_EQ(tcpAfter([&] { media->setVolume(10); }),
              (std::vector<std::string>{targeted(62, u16(0) + hex("01 01")),
                                        targeted(62, u16(2) + hex("01 01"))}));
}

// Objects the host reported gone, and everything once the dispatcher is taken back, are no
// longer followed, even while they still exist and signal.
TEST_F(NotificationsTest, ForgottenObjectsTellNothing) {
    ternSwitch();
    const uint64_t groupC = show.engine.addGroup("C");
    const uint64_t program = show.engine.addProgram(groupC, {"new", false, false});
    const uint64_t layer = followedLayer();
    const auto group = dispatch()->programGroup(groupC);
    const auto copy = show.engine.program(program);
    const auto media = show.engine.mediaOfLayer(layer);
    // Signals, then lets the host thread and the refresh delay catch up.
    const auto signalAll = [&] {
        group->renamed(groupC, "D");
        copy->changed();
        media->audioChanged(media);
        runtime.runPending();
        runtime.advance(2000);
    };
    // Still followed: a refresh and a layer report.
    EXPECT_EQ(firstTypes(tcpAfter(signalAll)), (std::vector<uint16_t>{62, 59}));

    const struct {
        const char* what;
        std::function<void()> forget;
    } cases[] = {
        {"dispatcher taken back", [&] { proxy->unsetProgramDispatch(); }},
        {"group, program and layer deleted",
         [&] {
             show.engine.removeLayer(layer);
             show.engine.removeGroup(groupC);
         }},
    };
    for (const auto& c : cases) {
        c.forget();
        runtime.runPending();
        runtime.advance(2000);
        const auto sent = tcpAfter(signalAll);
        EXPECT_TRUE(sent.empty()) << c.what << ": " << firstTypes(sent).size() << " frames, first "
                                  << (sent.empty() ? 0 : typeOf(sent.front()));
        proxy->setProgramDispatch(show.engine.programDispatch());
    }
}

// A layer whose resource is loaded again shows a new media: that one is followed, the old one
// no longer.
TEST_F(NotificationsTest, ReloadedMediaIsFollowedInstead) {
    vireo::host::ResourceSpec clip;
    clip.id = 77;
    clip.name = "clip";
    clip.durationMs = 1000;
    ASSERT_TRUE(show.engine.addResource(clip));
    auto spec = SmallShow::layer("shows clip", 1);
    spec.resourceId = clip.id;
    const uint64_t layer = show.engine.addLayer(show.p1, spec);
    runtime.advance(2000);
    const auto before = show.engine.mediaOfLayer(layer);
    ASSERT_EQ(show.engine.reloadResource(clip.id), 2);
    const auto after = show.engine.mediaOfLayer(layer);
    ASSERT_NE(before, after);

    EXPECT_TRUE(tcpAfter([&] { before->setVolume(0); }).empty());
    EXPECT_EQ(tcpAfter([&] { after->setVolume(0); }),
              std::vector<std::string>{targeted(62, u16(2) + hex("00 00"))});
}

// The secondary media server's service follows no dispatcher and sends nothing.
class SecondaryNotificationsTest : public ServiceFixture {
protected:
    SecondaryNotificationsTest() : ServiceFixture(false) {}
    SmallShow show;
};

TEST_F(SecondaryNotificationsTest, TellsNothing) {
    start();
    proxy->setProgramDispatch(show.engine.programDispatch());
    proxy->setMediaOutputLayoutMgr(show.engine.outputLayoutMgr());
    proxy->setGlobalCtrl(show.engine.globalCtrl());
    clearChannelLogs();

    const uint64_t group = show.engine.addGroup("C");
    const uint64_t program = show.engine.addProgram(group, {"new", false, false});
    const uint64_t layer = show.engine.addLayer(program, SmallShow::layer("late", 1));
    show.engine.programDispatch()->play(requestFor(show.groupA, show.p1));
    show.engine.setProgramLocked(show.p1, true);
    show.engine.outputLayoutMgr()->switchEditingMode(kPreviewMode);
    orla::mediaoutput::GlobalOutputState state;
    state.ftb = true;
    state.volume = 3;
    show.engine.globalCtrl()->setGlobalState(state);
    show.engine.mediaOfLayer(layer)->setVolume(0);
    show.engine.removeProgram(program);
    runtime.advance(5000);

    for (auto* channel : {tcp.get(), udp.get()}) {
        if (channel) {
            EXPECT_TRUE(channel->log.calls("broadcast").empty());
            EXPECT_TRUE(channel->log.calls("broadcastSendData").empty());
        }
    }
}

// Groups, programs and medias come and go while notifications flow, the service is pointed at
// the host's services and away again, and a controller keeps asking for the program list from
// its own thread. Nothing the host lets go may keep a slot, and no slot may outlive the service.
TEST_F(NotificationsTest, HostObjectsComeAndGoWhileNotificationsFlow) {
    ternSwitch();
    std::atomic<bool> asking{true};
    std::thread controller([&] {
        for (int sent = 0; sent < 300 && asking; ++sent) {
            tcp->receivedData(received(frameOf(129, ""), ChannelType::Tcp));
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 40; ++round) {
        const uint64_t group = show.engine.addGroup("round");
        std::vector<uint64_t> layers;
        for (int p = 0; p < 3; ++p) {
            const uint64_t program = show.engine.addProgram(group, {"prog", false, false});
            layers.push_back(show.engine.addLayer(program, SmallShow::layer("l", 1),
                                                  vireo::host::Copies::Both,
                                                  ProgramMediaOrigin::Edit));
            show.engine.programDispatch()->play(requestFor(group, program));
            show.engine.mediaOfLayer(layers.back())->setVolume(round);
        }
        runtime.advance(50);
        show.engine.removeLayer(layers.front());
        show.engine.setProgramLocked(show.p1, round % 2 == 0);
        if (round % 5 == 0) {
            proxy->unsetProgramDispatch();
            proxy->unsetGlobalCtrl();
            show.engine.removeGroup(group);
            proxy->setProgramDispatch(show.engine.programDispatch());
            proxy->setGlobalCtrl(show.engine.globalCtrl());
        } else {
            show.engine.removeGroup(group);
        }
        runtime.advance(300);
    }
    asking = false;
    controller.join();
    runtime.advance(2000);
    EXPECT_FALSE(broadcasts().empty());

    // The service goes while the host still has its objects and keeps changing them.
    const uint64_t group = show.engine.addGroup("last");
    const uint64_t program = show.engine.addProgram(group, {"prog", false, false});
    const uint64_t layer = show.engine.addLayer(program, SmallShow::layer("l", 1));
    runtime.runPending();
    proxy->unsetVXRuntime();
    proxy.reset();
    show.engine.mediaOfLayer(layer)->setVolume(1);
    show.engine.programDispatch()->play(requestFor(group, program));
    show.engine.removeLayer(layer);
    show.engine.removeGroup(group);
    runtime.advance(2000);
}

}  // namespace
}  // namespace orla::centralcontrol
