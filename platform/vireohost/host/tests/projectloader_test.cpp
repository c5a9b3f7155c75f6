/*
 * Tests loading a show into a MediaEngine: the built-in demo show, JSON text given directly, JSON
 * files on disk, and the JSON example inside the format document. Each test builds its own engine,
 * loads into it, then reads the result back through the engine's program dispatch, media,
 * resource, timeline, output and control accessors. The helpers at the top walk the dispatch's
 * groups in order so tests can compare names, kinds and flags. Failed loads must return false and
 * report "<source>: <key path>: <problem>". They must also leave the engine exactly as it was
 * before the call.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

#include <tkspdlog/testing/logcapture.h>
#include <vireo/mediadispatch/ipptmedia.h>
#include <vireohost/mediaengine.h>
#include <vireohost/projectloader.h>

#include "engineshow.h"
#include "tempdir.h"

namespace {

using orla::mediadispatch::IProgram;
using orla::mediadispatch::IProgramGroup;
using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kProgramMediaImage;
using orla::mediadispatch::kProgramMediaLiveInput;
using orla::mediadispatch::kProgramMediaPresentation;
using orla::mediadispatch::kProgramMediaVideo;
using orla::mediadispatch::kStageMode;
using vireo::host::EngineProgram;
using vireo::host::MediaEngine;
using vireo::host::testing::placeOf;
using vireo::host::testing::TempDir;

// Collects the stage-mode program of every group, in dispatch order, and maps each back to the
// engine's own EngineProgram by id so tests can read its medias and layout.
std::vector<std::shared_ptr<EngineProgram>> allPrograms(const MediaEngine& engine) {
    std::vector<std::shared_ptr<EngineProgram>> out;
    std::vector<std::weak_ptr<IProgramGroup>> groups;
    engine.programDispatch()->programGroups(groups);
    for (const auto& group : groups) {
        std::vector<std::weak_ptr<IProgram>> programs;
        // Only the stage copy is listed, so a program that also exists in preview is counted once.
        group.lock()->programs(programs, kStageMode);
        for (const auto& program : programs) {
            out.push_back(engine.program(program.lock()->id()));
        }
    }
    return out;
}

// Keeps the dispatch order, so tests check both which groups exist and that appended groups come
// last.
std::vector<std::string> groupNames(const MediaEngine& engine) {
    std::vector<std::string> names;
    std::vector<std::weak_ptr<IProgramGroup>> groups;
    engine.programDispatch()->programGroups(groups);
    for (const auto& group : groups) {
        names.push_back(group.lock()->name());
    }
    return names;
}

// A null result or media that is not an IPPTMedia both give 0, so the caller cannot tell "no such
// media" from "not a presentation".
int32_t pageCount(const MediaEngine& engine, uint64_t mediaId) {
    const auto pages =
        std::dynamic_pointer_cast<vireo::mediadispatch::IPPTMedia>(engine.media(mediaId));
    return pages ? pages->pageCount() : 0;
}

// The demo show must give a controller at least one example of each feature. Its first group takes
// id 1001 and its first program 1002.
TEST(ProjectLoaderTest, DemoShowHasEveryFeatureAControllerMeets) {
    MediaEngine engine;
    vireo::host::loadDemoShow(engine);
    EXPECT_EQ(groupNames(engine), (std::vector<std::string>{"Main show", "Breaks"}));
    const auto dispatch = engine.programDispatch();
    EXPECT_EQ(dispatch->programGroup(1001)->name(), "Main show");
    std::vector<std::weak_ptr<IProgram>> programs;
    dispatch->programGroup(1001)->programs(programs, kStageMode);
    EXPECT_EQ(programs.size(), 4u);
    EXPECT_EQ(dispatch->currentProgram(kStageMode)->name(), "Opening");
    EXPECT_EQ(dispatch->currentProgram(kStageMode)->id(), 1002u);
    EXPECT_EQ(dispatch->editingMode(), kStageMode);

    // Sets rather than counts: the demo passes only if every layer kind and both values of each
    // patch flag appear somewhere.
    std::set<int32_t> kinds;
    int locked = 0;
    int following = 0;
    std::set<bool> patchLocks;
    std::set<bool> ratioLocks;
    std::set<int32_t> pagesInUnlocked;
    for (const auto& program : allPrograms(engine)) {
        locked += program->isLocked() ? 1 : 0;
        following += program->followsStage() ? 1 : 0;
        for (const auto& media : program->medias()) {
            kinds.insert(media->kind());
            // Presentations in the locked program are left out, so the set shows what an editable
            // program offers.
            if (media->kind() == kProgramMediaPresentation && !program->isLocked()) {
                pagesInUnlocked.insert(pageCount(engine, media->media()->id()));
            }
        }
        for (const auto& patch : program->layout()->patchManager()->patches()) {
            patchLocks.insert(patch->isLocked());
            ratioLocks.insert(patch->geometry().ratioLocked);
        }
    }
    // Main show holds 4 of these 6 programs, so Breaks holds the other 2.
    EXPECT_EQ(allPrograms(engine).size(), 6u);
    EXPECT_EQ(kinds, (std::set<int32_t>{kProgramMediaVideo, kProgramMediaImage,
                                        kProgramMediaPresentation, kProgramMediaLiveInput}));
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(following, 1);
    EXPECT_EQ(patchLocks, (std::set<bool>{false, true}));
    EXPECT_EQ(ratioLocks, (std::set<bool>{false, true}));
    // Presentations with pages, also in a program that may be edited.
    EXPECT_EQ(pagesInUnlocked, std::set<int32_t>{24});
    // 12 is not in the set above, so media 1010 is not among the unlocked programs' presentations.
    EXPECT_EQ(pageCount(engine, 1010), 12);
    // Resources to replace media with, of every kind, and what else a controller drives.
    std::set<int32_t> resourceKinds;
    // Each resource id from 5001 to 5006 must exist. Their kinds together must equal exactly the
    // layer kinds collected above.
    for (uint64_t id = 5001; id <= 5006; ++id) {
        ASSERT_TRUE(engine.resource(id)) << id;
        resourceKinds.insert(engine.resource(id)->kind);
    }
    EXPECT_EQ(resourceKinds, kinds);
    EXPECT_EQ(engine.timeline()->durationMs(), 1800000);
    // The sub-output manager can be null (a failed load leaves it so below), hence the assert
    // before it is used.
    const auto outputs = engine.outputMgr()->subOutputMgr();
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->outputs(), (std::vector<uint64_t>{1, 2, 3}));
    orla::mediaoutput::OutputInfo third;
    ASSERT_TRUE(outputs->outputInfo(3, third));
    EXPECT_FLOAT_EQ(third.angle, 90.0f);
    // The demo leaves the lock guard off and the engine unlinked, so tests that switch them on
    // start from a known state.
    EXPECT_FALSE(engine.globalCtrl()->isLockGuarded());
    EXPECT_FALSE(engine.linkMgr()->isLinked());
}

// A second load adds to what the engine already holds instead of replacing it.
TEST(ProjectLoaderTest, LoadingAppendsToWhatTheEngineHolds) {
    MediaEngine engine;
    vireo::host::loadDemoShow(engine);
    // The count before the append, so the check below proves exactly one program was added.
    const std::size_t programs = engine.programCount();
    QString error;
    ASSERT_TRUE(vireo::host::loadProjectJson(
        engine, R"({"groups": [{"name": "Encore", "programs": [{"name": "Bows"}]}]})",
        QStringLiteral("encore"), &error))
        << error.toStdString();
    EXPECT_EQ(groupNames(engine), (std::vector<std::string>{"Main show", "Breaks", "Encore"}));
    EXPECT_EQ(engine.programCount(), programs + 1);
    // The engine's library and outputs are not appended to twice.
    EXPECT_FALSE(vireo::host::loadProjectJson(engine, vireo::host::demoShowJson(),
                                              QStringLiteral("demo"), &error));
    EXPECT_EQ(error.toStdString(),
              "demo: resources[0].id: resource 5001 is in the library already");
    // Still 3: the failed reload added none of its groups, so nothing is applied before the whole
    // file passes.
    EXPECT_EQ(engine.groupCount(), 3u);
}

// The format document's example must load, and give the ids the document promises.
TEST(ProjectLoaderTest, DocumentedExampleLoads) {
    // The macro names the format document. The test fails with that path if the document cannot be
    // opened.
    QFile doc(QStringLiteral(VIREOHOST_FORMAT_DOC));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly)) << VIREOHOST_FORMAT_DOC;
    const QByteArray text = doc.readAll();
    // Takes the first ```json block. For text "a```json\n{}\n```", begin is 1, the JSON starts at
    // 1 + 8 = 9, and the closing fence is found at 12.
    const QByteArray open = "```json\n";
    const int begin = text.indexOf(open);
    ASSERT_GE(begin, 0);
    // The search for the closing fence starts after the opening marker, so the opening fence's own
    // backticks are not matched.
    const int end = text.indexOf("```", begin + open.size());
    ASSERT_GT(end, begin);
    // Length is end minus the start of the content, which excludes both fences.
    const QByteArray json = text.mid(begin + open.size(), end - begin - open.size());

    MediaEngine engine;
    QString error;
    ASSERT_TRUE(vireo::host::loadProjectJson(engine, json, QStringLiteral("example"), &error))
        << error.toStdString();
    EXPECT_EQ(groupNames(engine), (std::vector<std::string>{"Main show", "Breaks"}));
    // These ids come from one counter starting at 1001: program 1002, then media 1003, layer 1004
    // and patch 1005 for its first layer.
    EXPECT_EQ(engine.program(1002)->name(), "Opening");
    EXPECT_EQ(engine.mediaOfLayer(1004)->id(), 1003u);
    EXPECT_EQ(engine.mediaOfLayer(1004)->name(), "Opening film");
    EXPECT_EQ(engine.program(1002)->layout()->patchManager()->patchAt(0)->id(), 1005u);
    EXPECT_EQ(engine.mediaOfLayer(1007)->name(), "Logo");
    EXPECT_EQ(engine.program(1009)->name(), "Keynote");
    EXPECT_EQ(engine.programDispatch()->currentProgram(kStageMode)->id(), 1009u);
    EXPECT_EQ(engine.resource(5003)->name, "Sponsor loop");
    EXPECT_EQ(pageCount(engine, 1010), 18);
    // Layer 1011 links to resource 5002, which the stage copy reports through programMedia.
    EXPECT_EQ(engine.programDispatch()->programMedia(1011, kStageMode)->resourceId(), 5002u);
    EXPECT_TRUE(engine.globalCtrl()->isLockGuarded());
}

// Every key the file sets must reach the engine. Every key it leaves out must take its default.
TEST(ProjectLoaderTest, FileValuesReachTheEngineAndOmittedOnesTakeDefaults) {
    TempDir dir;
    const std::string path = dir.write("show.json", R"({
      "groups": [
        {"name": "Only", "programs": [
          {"name": "Plain"},
          {"name": "Full", "locked": true, "followsStage": true, "layers": [
            {"name": "Bare", "kind": "image"},
            {"name": "Rich", "kind": "video", "durationMs": 1234, "volume": 7, "muted": true,
             "geometry": {"x": -5.5, "y": 2, "width": 640, "height": 360}, "rotation": 12.5,
             "patchLocked": true, "ratioLocked": true}
          ]}
        ]}
      ],
      "current": {"group": 0, "program": 1},
      "editingMode": 4097
    })");
    MediaEngine engine;
    // Preset to "stale" so the check below proves a successful load clears the error.
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(vireo::host::loadProject(engine, QString::fromStdString(path), &error))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    const auto dispatch = engine.programDispatch();
    // The first group of a fresh engine has id 1001; programIdAt picks programs by position within
    // it.
    const auto plain = engine.program(dispatch->programIdAt(1001, 0));
    EXPECT_EQ(plain->name(), "Plain");
    EXPECT_FALSE(plain->isLocked());
    EXPECT_FALSE(plain->followsStage());
    EXPECT_TRUE(plain->medias().empty());
    const auto full = engine.program(dispatch->programIdAt(1001, 1));
    EXPECT_TRUE(full->isLocked());
    EXPECT_TRUE(full->followsStage());
    // "current" {group 0, program 1} names the second program, "Full", by position.
    EXPECT_EQ(dispatch->currentProgram(kStageMode), full);
    // "current" names the current program of both copies.
    EXPECT_EQ(dispatch->currentProgram(kPreviewMode)->id(), full->id());
    EXPECT_TRUE(engine.program(full->id(), kPreviewMode)->isLocked());
    // 4097 selects preview mode, as the loader's own error text for editingMode states.
    EXPECT_EQ(dispatch->editingMode(), kPreviewMode);

    // Layer medias follow the order of the file's "layers" array, as do the patches below.
    const auto medias = full->layerMedias();
    ASSERT_EQ(medias.size(), 2u);
    const auto patches = full->layout()->patchManager();
    EXPECT_EQ(medias[0]->kind(), kProgramMediaImage);
    // Omitted layer values default to duration 0, volume 100 and unmuted.
    EXPECT_EQ(medias[0]->durationMs(), 0);
    EXPECT_EQ(medias[0]->volume(), 100);
    EXPECT_FALSE(medias[0]->isMuted());
    const auto bare = patches->patchAt(0);
    // placeOf gives "x y width height rotation". An omitted geometry fills 1920 by 1080 at the
    // origin, unrotated.
    EXPECT_EQ(placeOf(bare->geometry()), "0 0 1920 1080 0");
    EXPECT_FALSE(bare->isLocked());
    EXPECT_FALSE(bare->geometry().ratioLocked);

    EXPECT_EQ(medias[1]->kind(), kProgramMediaVideo);
    EXPECT_EQ(medias[1]->name(), "Rich");
    EXPECT_EQ(medias[1]->durationMs(), 1234);
    EXPECT_EQ(medias[1]->volume(), 7);
    EXPECT_TRUE(medias[1]->isMuted());
    const auto rich = patches->patchAt(1);
    EXPECT_EQ(placeOf(rich->geometry()), "-5.5 2 640 360 12.5");
    // The second layer sits on level 2.
    EXPECT_EQ(rich->level(), 2);
    EXPECT_TRUE(rich->isLocked());
    EXPECT_TRUE(rich->geometry().ratioLocked);
}

// Checks that the resource library, timeline, outputs, lock guard and link switches all reach the
// engine.
TEST(ProjectLoaderTest, LibraryTimelineOutputsAndSwitchesReachTheEngine) {
    MediaEngine engine;
    QString error;
    ASSERT_TRUE(vireo::host::loadProjectJson(engine, R"({
      "resources": [
        {"id": 9, "name": "Deck", "kind": "presentation", "pageCount": 30},
        {"id": 12, "name": "Clip", "kind": "video", "durationMs": 4000},
        {"id": 3, "name": "Plain deck", "kind": "presentation"}
      ],
      "groups": [{"name": "G", "programs": [{"name": "P", "layers": [
        {"name": "Slides", "kind": "presentation", "pageCount": 7, "resource": 9},
        {"name": "One page", "kind": "presentation"}
      ]}]}],
      "timeline": {"durationMs": 90000},
      "outputs": [{"id": 4, "angle": 180.5}, {"id": 2}],
      "lockGuard": true,
      "linked": true
    })",
                                             QStringLiteral("show"), &error))
        << error.toStdString();
    const auto deck = engine.resource(9);
    ASSERT_TRUE(deck);
    EXPECT_EQ(deck->name, "Deck");
    EXPECT_EQ(deck->kind, kProgramMediaPresentation);
    EXPECT_EQ(deck->pageCount, 30);
    EXPECT_EQ(engine.resource(12)->durationMs, 4000);
    // A presentation resource with no pageCount gets 1 page.
    EXPECT_EQ(engine.resource(3)->pageCount, 1);
    // Only ids listed in "resources" exist; 5 was never listed.
    EXPECT_FALSE(engine.resource(5));
    // The layer's own page count; the resource only names what it shows.
    EXPECT_EQ(pageCount(engine, 1003), 7);
    // Layer 1004 keeps its link to resource 9 in the preview copy as well.
    EXPECT_EQ(engine.programDispatch()->programMedia(1004, kPreviewMode)->resourceId(), 9u);
    // The second layer (media 1006, layer 1007) has no pageCount, so it gets 1 page, and no
    // resource, so its resource id is 0.
    EXPECT_EQ(pageCount(engine, 1006), 1);
    EXPECT_EQ(engine.programDispatch()->programMedia(1007, kStageMode)->resourceId(), 0u);
    EXPECT_EQ(engine.timeline()->durationMs(), 90000);
    const auto outputs = engine.outputMgr()->subOutputMgr();
    // Outputs keep the file's order, 4 then 2, not sorted by id.
    EXPECT_EQ(outputs->outputs(), (std::vector<uint64_t>{4, 2}));
    orla::mediaoutput::OutputInfo info;
    ASSERT_TRUE(outputs->outputInfo(4, info));
    EXPECT_FLOAT_EQ(info.angle, 180.5f);
    ASSERT_TRUE(outputs->outputInfo(2, info));
    // An omitted angle is 0.
    EXPECT_FLOAT_EQ(info.angle, 0.0f);
    EXPECT_TRUE(engine.globalCtrl()->isLockGuarded());
    EXPECT_TRUE(engine.linkMgr()->isLinked());
}

// A file with one group, one program and the one layer given; besides, other top-level keys.
std::string oneLayer(const std::string& layer, const std::string& besides = {}) {
    // For example, oneLayer("{L}") gives {"groups": [{"name": "G", "programs": [{"name": "P",
    // "layers": [{L}]}]}]}. Any besides text must end with ", " to sit before "groups".
    return "{" + besides + R"("groups": [{"name": "G", "programs": [{"name": "P", "layers": [)" +
           layer + "]}]}]}";
}

// Each case pairs a file with a substring of the expected error. Cases can give just the tail of a
// long key path, such as "layers[0].volume".
TEST(ProjectLoaderTest, MalformedFilesAreRefusedWithTheirProblemAndLoadNothing) {
    struct Case {
        std::string json;
        const char* problem;
    };
    // A valid group to put each faulty piece into.
    const Case cases[] = {
        {"", "not valid JSON: "},
        {R"({"groups": [)", "not valid JSON: "},
        {"[]", "the top level must be a JSON object"},
        {"{}", R"(missing "groups")"},
        {R"({"groups": {}})", "groups: expected an array"},
        {R"({"groups": [5]})", "groups[0]: expected an object"},
        {R"({"groups": [{}]})", R"(groups[0]: missing "name")"},
        {R"({"groups": [{"name": 3}]})", "groups[0].name: expected a string"},
        {R"({"groups": [{"name": "G", "programs": "P"}]})",
         "groups[0].programs: expected an array"},
        {R"({"groups": [{"name": "G", "programs": [{"name": "P", "locked": "yes"}]}]})",
         "groups[0].programs[0].locked: expected true or false"},
        {R"({"groups": [{"name": "G", "programs": [{"name": "P", "lockd": true}]}]})",
         R"(groups[0].programs[0]: unknown key "lockd")"},
        {oneLayer(R"({"name": "L"})"), R"(groups[0].programs[0].layers[0]: missing "kind")"},
        {oneLayer(R"({"name": "L", "kind": "film"})"),
         R"(groups[0].programs[0].layers[0].kind: unknown layer kind "film" (expected video, image, presentation, liveInput))"},
        {oneLayer(R"({"name": "L", "kind": 1})"),
         "groups[0].programs[0].layers[0].kind: expected a string"},
        {oneLayer(R"({"name": "L", "kind": "video", "volume": 101})"),
         "layers[0].volume: expected a whole number from 0 to 100"},
        {oneLayer(R"({"name": "L", "kind": "video", "durationMs": 1.5})"),
         "layers[0].durationMs: expected a whole number 0 or more"},
        {oneLayer(R"({"name": "L", "kind": "video", "durationMs": -1})"),
         "layers[0].durationMs: expected a whole number 0 or more"},
        {oneLayer(R"({"name": "L", "kind": "video", "rotation": "left"})"),
         "layers[0].rotation: expected a number"},
        {oneLayer(
             R"({"name": "L", "kind": "video", "geometry": {"x": 0, "y": 0, "width": 0, "height": 9}})"),
         "layers[0].geometry.width: expected a number above 0"},
        {oneLayer(R"({"name": "L", "kind": "video", "geometry": {"x": 0, "y": 0, "width": 9}})"),
         R"(layers[0].geometry: missing "height")"},
        {oneLayer(R"({"name": "L", "kind": "video", "geometry": [0, 0, 9, 9]})"),
         "layers[0].geometry: expected an object"},
        {R"({"groups": [{"name": "G"}, {"name": "H", "extra": 1}]})",
         R"(groups[1]: unknown key "extra")"},
        {R"({"groups": [{"name": "G"}], "current": {"group": 1, "program": 0}})",
         "current.group: no group 1 (the file has 1)"},
        {R"({"groups": [{"name": "G"}], "current": {"group": 0, "program": 0}})",
         "current.program: group 0 has no program 0 (it has 0)"},
        {R"({"groups": [], "current": {"group": 0}})", R"(current: missing "program")"},
        {R"({"groups": [], "editingMode": 5})",
         "editingMode: expected 4096 (stage) or 4097 (preview)"},
        {R"({"groups": [], "editingMode": "stage"})",
         "editingMode: expected 4096 (stage) or 4097 (preview)"},
        {R"({"groups": [], "version": 2})", R"(unknown key "version")"},
        {R"({"groups": [], "resources": {}})", "resources: expected an array"},
        {R"({"groups": [], "resources": [{"name": "R", "kind": "image"}]})",
         R"(resources[0]: missing "id")"},
        {R"({"groups": [], "resources": [{"id": 0, "name": "R", "kind": "image"}]})",
         "resources[0].id: expected a whole number 1 or more"},
        {R"({"groups": [], "resources": [{"id": 4, "name": "R", "kind": "film"}]})",
         R"(resources[0].kind: unknown layer kind "film")"},
        {R"({"groups": [], "resources": [{"id": 4, "name": "R", "kind": "image", "url": "x"}]})",
         R"(resources[0]: unknown key "url")"},
        {R"({"groups": [], "resources": [{"id": 4, "name": "R", "kind": "image"},
                                         {"id": 4, "name": "S", "kind": "video"}]})",
         "resources[1].id: id 4 is used twice"},
        {R"({"groups": [], "resources": [{"id": 4, "name": "R", "kind": "video", "pageCount": 2}]})",
         "resources[0].pageCount: only presentations have pages"},
        {oneLayer(R"({"name": "L", "kind": "presentation", "pageCount": 0})"),
         "layers[0].pageCount: expected a whole number from 1 to 2147483647"},
        {oneLayer(R"({"name": "L", "kind": "image", "pageCount": 3})"),
         "layers[0].pageCount: only presentations have pages"},
        {oneLayer(R"({"name": "L", "kind": "image", "resource": 4})"),
         R"(layers[0].resource: no resource 4 in "resources")"},
        {oneLayer(R"({"name": "L", "kind": "image", "resource": 4})",
                  R"("resources": [{"id": 4, "name": "R", "kind": "video"}], )"),
         "layers[0].resource: resource 4 is of kind video, the layer of kind image"},
        {oneLayer(R"({"name": "L", "kind": "image", "resource": "4"})"),
         "layers[0].resource: expected a whole number 1 or more"},
        {R"({"groups": [], "timeline": 60000})", "timeline: expected an object"},
        {R"({"groups": [], "timeline": {}})", R"(timeline: missing "durationMs")"},
        {R"({"groups": [], "timeline": {"durationMs": 0}})",
         "timeline.durationMs: expected a whole number 1 or more"},
        {R"({"groups": [], "timeline": {"durationMs": 5, "loop": true}})",
         R"(timeline: unknown key "loop")"},
        {R"({"groups": [], "outputs": [{"angle": 0}]})", R"(outputs[0]: missing "id")"},
        {R"({"groups": [], "outputs": [{"id": 1, "angle": 360.5}]})",
         "outputs[0].angle: expected a number from 0 to 360"},
        {R"({"groups": [], "outputs": [{"id": 1, "angle": -1}]})",
         "outputs[0].angle: expected a number from 0 to 360"},
        {R"({"groups": [], "outputs": [{"id": 1}, {"id": 1}]})",
         "outputs[1].id: id 1 is used twice"},
        {R"({"groups": [], "lockGuard": "on"})", "lockGuard: expected true or false"},
        {R"({"groups": [], "linked": 1})", "linked: expected true or false"},
    };
    TempDir dir;
    // Written once only to learn the path, which stays the same while each case rewrites the file.
    const std::string path = dir.write("bad.json", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        dir.write("bad.json", c.json);
        // A fresh engine per case, so each case's "nothing loaded" checks see only that case.
        MediaEngine engine;
        QString error;
        // Every refusal must also log exactly one warning, with the same text as the returned
        // error.
        TK::testing::LogCapture log;
        EXPECT_FALSE(vireo::host::loadProject(engine, QString::fromStdString(path), &error));
        const std::string message = error.toStdString();
        // rfind with position 0 matches only at the start, so the message must begin with "<path>:
        // ".
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{message});
        // Cases such as a bad "current" come after valid groups, yet no group is added. All
        // validation ends before the engine is touched.
        EXPECT_EQ(engine.groupCount(), 0u);
        // The library, outputs, timeline and lock guard are also untouched. Resource id 4 is the
        // one the resource cases use.
        EXPECT_EQ(engine.outputMgr()->subOutputMgr(), nullptr);
        EXPECT_FALSE(engine.resource(4));
        EXPECT_EQ(engine.timeline()->durationMs(), vireo::host::Timeline::kDefaultDurationMs);
        EXPECT_FALSE(engine.globalCtrl()->isLockGuarded());
    }
}

// An output id the engine already has refuses the whole file, not just that entry.
TEST(ProjectLoaderTest, OutputsTheEngineHasAlreadyRefuseTheFile) {
    MediaEngine engine;
    // Output 2 exists before the load, at 45 degrees.
    engine.outputMgr()->addOutput(2, 45.0f);
    QString error;
    EXPECT_FALSE(vireo::host::loadProjectJson(
        engine, R"({"groups": [{"name": "G"}], "outputs": [{"id": 1}, {"id": 2, "angle": 10}]})",
        QStringLiteral("show"), &error));
    // outputs[1] is the entry that clashes. Output 1 before it is also not added, and neither is
    // group G.
    EXPECT_EQ(error.toStdString(), "show: outputs[1].id: output 2 exists already");
    EXPECT_EQ(engine.groupCount(), 0u);
    EXPECT_EQ(engine.outputMgr()->subOutputMgr()->outputs(), std::vector<uint64_t>{2});
}

// The expected text is built from Qt's own parse error for the same bytes, so the test does not
// depend on Qt's wording or offset.
TEST(ProjectLoaderTest, ParseErrorsGiveQtsReasonAndOffset) {
    // The doubled comma makes the JSON invalid.
    const QByteArray json = R"({"groups": [{"name": "G"},, ]})";
    QJsonParseError expected;
    QJsonDocument::fromJson(json, &expected);
    ASSERT_NE(expected.error, QJsonParseError::NoError);
    MediaEngine engine;
    QString error;
    EXPECT_FALSE(vireo::host::loadProjectJson(engine, json, QStringLiteral("x.json"), &error));
    EXPECT_EQ(error.toStdString(), QStringLiteral("x.json: not valid JSON: %1 at offset %2")
                                       .arg(expected.errorString())
                                       .arg(expected.offset)
                                       .toStdString());
}

TEST(ProjectLoaderTest, UnreadableFilesAreRefused) {
    TempDir dir;
    // Both paths must fail at the reading stage, before any parsing.
    for (const std::string& path : {dir.path("missing.json"), dir.path("")}) {
        SCOPED_TRACE(path);
        MediaEngine engine;
        QString error;
        EXPECT_FALSE(vireo::host::loadProject(engine, QString::fromStdString(path), &error));
        EXPECT_TRUE(error.startsWith(QString::fromStdString(path) + QStringLiteral(": cannot ")))
            << error.toStdString();
        // A null error pointer is accepted, and the call still returns false.
        EXPECT_FALSE(vireo::host::loadProject(engine, QString::fromStdString(path), nullptr));
    }
}

}  // namespace
