/*
 * Tests three host pieces. InputSources turns network-media requests into resources after a delay,
 * announcing each with an info signal and then an extraction signal, and refuses requests lacking
 * a URL or name. Assistant::parseCommands reads one JSON object or an array of them into commands,
 * refusing malformed input with a reason whose prefix the tests check. ProgramDispatch adds
 * library resources as program layers through a resource finder, derives a program's thumbnail
 * from them, and refuses additions to a locked program or of unknown resource kinds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QImage>
#include <QTemporaryDir>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/assistant.h>
#include <vireohost/mediaengine.h>
#include <vireohost/medialibrary.h>
#include <vireohost/programdispatch.h>

#include "testsupport.h"

namespace vireo::host {
namespace {

using resource::NetworkMediaRequest;
using testing::waitUntil;

// A fetch becomes a resource of the "Network" group after the delay, reported first as there
// and then as extracted; a local file keeps its picture, a stream has none.
TEST(InputSources, ANetworkMediaIsExtractedAfterTheFetch) {
    // A real 64x32 PNG on disk lets the test tell the file's own size apart from the 1920x1080
    // given in the request.
    QTemporaryDir folder;
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    ASSERT_TRUE(image.save(folder.filePath("still.png"), "PNG"));

    // The 10 ms delay plus the empty-events check after both requests shows the work happens
    // later, not inside createNetworkMedia.
    InputSources inputs(std::chrono::milliseconds(10));
    std::vector<std::string> events;
    std::vector<uint64_t> ids;
    // Declared after inputs, so these connections are torn down before inputs is destroyed.
    sigslot::scoped_connection info = inputs.resourceInfo.connect(
        [&](const resource::ResourceInfoToControlPro& r) { events.push_back("info " + r.name); });
    sigslot::scoped_connection extracted =
        inputs.resourceExtracted.connect([&](uint64_t id, const std::string& name) {
            events.push_back("extracted " + name);
            ids.push_back(id);
        });
    const std::string fileUrl = "file://" + folder.filePath("still.png").toStdString();
    // A local file that has a picture and a stream that has none, with identical sizes.
    ASSERT_TRUE(inputs.createNetworkMedia({fileUrl, "Still", 1920, 1080, 1600, 900}));
    ASSERT_TRUE(
        inputs.createNetworkMedia({"rtsp://camera/stream", "Camera", 1920, 1080, 1600, 900}));
    EXPECT_TRUE(events.empty());
    // The test stops here if both extractions have not arrived when waitUntil gives up.
    ASSERT_TRUE(waitUntil([&] { return ids.size() == 2; }));
    // Each resource's info comes before its extraction, and the first request is finished before
    // the second starts.
    EXPECT_EQ(events, (std::vector<std::string>{"info Still", "extracted Still", "info Camera",
                                                "extracted Camera"}));
    const auto still = inputs.resource(ids[0]);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->kind(), resource::kResourceNetworkMedia);
    EXPECT_EQ(still->group(), "Network");
    // 64 is the PNG's width, not the 1920 asked for.
    EXPECT_EQ(still->meta()->mediaSize().width, 64);
    EXPECT_NE(ids[0], ids[1]);
    // The stream resource has no thumbnail frame.
    EXPECT_EQ(inputs.resource(ids[1])->meta()->thumbFrame(), nullptr);
}

TEST(InputSources, ARequestWithoutURLOrNameIsRefused) {
    TK::testing::LogCapture log;
    // No delay is needed because refused requests never start a fetch.
    InputSources inputs(std::chrono::milliseconds(0));
    EXPECT_FALSE(inputs.createNetworkMedia({"", "Name", 0, 0, 0, 0}));
    EXPECT_FALSE(inputs.createNetworkMedia({"rtsp://x", "", 0, 0, 0, 0}));
    // One warning per refusal, in the order of the calls.
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"network media without URL: not fetched",
                                        "network media without name: not fetched"}));
}

TEST(Assistant, CommandsAreReadFromJson) {
    std::string problem;
    // Keys are renamed on the way in: program to programNumber, layer to layerNumber, target to
    // targetKind.
    const auto one = Assistant::parseCommands(
        R"({"type": 11, "text": "20001", "program": 2, "layer": 1, "value": 0.5,
            "target": 1, "volume": 70})",
        &problem);
    ASSERT_TRUE(one) << problem;
    ASSERT_EQ(one->size(), 1u);
    const auto& cmd = one->front();
    EXPECT_EQ(cmd.type, 11);
    EXPECT_EQ(cmd.text, "20001");
    EXPECT_EQ(cmd.programNumber, 2);
    EXPECT_EQ(cmd.layerNumber, 1);
    EXPECT_DOUBLE_EQ(cmd.value, 0.5);
    EXPECT_EQ(cmd.targetKind, 1);
    EXPECT_EQ(cmd.volume, 70);

    // A top-level array yields one command per element; the second one has no volume, so it gets
    // 100.
    const auto list = Assistant::parseCommands(R"([{"type": 2}, {"type": 5}])", &problem);
    ASSERT_TRUE(list) << problem;
    EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ(list->at(1).volume, 100);
}

TEST(Assistant, InvalidJsonIsRefusedWithItsReason) {
    // Each pair is an input and the prefix its problem must start with. 3000000000 does not fit a
    // 32-bit integer, so volume is refused as not a whole number, just as a type of 1.5 is.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not JSON: "},
        {R"({"text": "x"})", "a command needs a whole number \"type\""},
        {R"({"type": 1.5})", "a command needs a whole number \"type\""},
        {R"({"type": 1, "layer": "top"})", "\"layer\" must be a whole number"},
        {R"({"type": 1, "volume": 3000000000})", "\"volume\" must be a whole number"},
        {R"({"type": 1, "text": 7})", "\"text\" must be a string"},
        {R"({"type": 1, "value": "half"})", "\"value\" must be a number"},
        {R"([{"type": 1}, 3])", "a command must be an object"},
    };
    for (const auto& [json, reason] : cases) {
        std::string problem;
        EXPECT_FALSE(Assistant::parseCommands(json, &problem)) << json;
        // rfind with position 0 matches only at the start, so this checks a prefix; "not JSON: "
        // is followed by the parser's own detail.
        EXPECT_EQ(problem.rfind(reason, 0), 0u) << json << ": " << problem;
    }
}

// A resource added to a program becomes a layer of both copies; the program's thumbnail is
// the resource of its topmost layer that the finder knows.
TEST(ProgramResources, AddedMediaAndThumbnailsComeFromResources) {
    MediaEngine engine;
    const auto dispatch = engine.programDispatch();
    const uint64_t group = engine.addGroup("A");
    const uint64_t program = engine.addProgram(group, {"p", false, false});
    auto library = std::make_shared<MediaLibrary>();
    ASSERT_TRUE(library->add({7001, "Poster", resource::kResourceImage, {}, {}}));
    ASSERT_TRUE(library->add({7002, "Camera", resource::kResourceLiveInput, {}, {}}));

    // With no finder set there is no thumbnail yet.
    EXPECT_EQ(dispatch->programResource(orla::mediadispatch::kProgramThumbnailResource, program),
              nullptr);
    // The finder captures library by reference, and library lives until the end of the test.
    dispatch->setResourceFinder([&library](uint64_t id) { return library->resource(id); });
    const auto poster =
        dispatch->addMedia(program, orla::mediadispatch::kStageMode, library->resource(7001),
                           orla::mediadispatch::kOriginStage);
    ASSERT_TRUE(poster);
    EXPECT_EQ(poster->kind(), orla::mediadispatch::kProgramMediaImage);
    // Adding in stage mode also creates the layer in the preview copy.
    EXPECT_EQ(engine.program(program, orla::mediadispatch::kPreviewMode)->medias().size(), 1u);
    const auto camera =
        dispatch->addMedia(program, orla::mediadispatch::kStageMode, library->resource(7002),
                           orla::mediadispatch::kOriginStage);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->kind(), orla::mediadispatch::kProgramMediaLiveInput);
    // A resource of a kind no layer shows is refused.
    ASSERT_TRUE(library->add({7003, "Notes", resource::kResourceUnknown, {}, {}}));
    EXPECT_EQ(dispatch->addMedia(program, orla::mediadispatch::kStageMode, library->resource(7003),
                                 orla::mediadispatch::kOriginStage),
              nullptr);

    // Camera was added after Poster, so its layer is the topmost.
    EXPECT_EQ(dispatch->programResource(orla::mediadispatch::kProgramThumbnailResource, program),
              library->resource(7002));
    // Asking with 1 instead of the thumbnail key finds nothing.
    EXPECT_EQ(dispatch->programResource(1, program), nullptr);

    // Once locked, the same resource that was accepted before is refused.
    engine.setProgramLocked(program, true);
    EXPECT_EQ(dispatch->addMedia(program, orla::mediadispatch::kStageMode, library->resource(7001),
                                 orla::mediadispatch::kOriginStage),
              nullptr);
}

}  // namespace
}  // namespace vireo::host
