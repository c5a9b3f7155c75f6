#include <string>
#include <vector>

#include <orlacentralcontrolwire/codes.h>

#include "doubles/resourcesfixture.h"

namespace orla::centralcontrol {
namespace {

using testing::field;
using testing::i32;
using testing::zeros;

// The head of a request: who sends, and where relative locations come from.
std::string head(const std::string& sender, const std::string& source) {
    return field(sender, 128) + field(source, 256);
}
std::string entry(const std::string& location, const std::string& name, int32_t target,
                  int32_t volume) {
    return field(location, 256) + field(name, 256) + i32(target) + i32(volume) + zeros(16);
}

class NetworkMediaTest : public testing::ResourcesFixture {
protected:
    void addMedia(const std::string& payload) {
        request(wire::requests::kAddMediaFromNet, payload);
    }
    // The layers of the program on stage, top last.
    std::vector<std::string> stageLayers() const {
        std::vector<std::string> names;
        for (const auto& layer : show.engine.program(show.onStage())->medias()) {
            names.push_back(layer->name());
        }
        return names;
    }
};

// Each entry is fetched on a canvas of 1920 x 1080 with a picture of 1600 x 900; a relative
// location is taken from the head's source, a missing name from the location's file name.
TEST_F(NetworkMediaTest, EveryEntryIsFetched) {
    addMedia(head("Panel 3", "http://media.local/show/") + entry("intro.mp4", "", 0, 80) +
             entry("rtsp://cam/stream", "Camera", 1, 100) + entry("", "No location", 0, 100));
    ASSERT_EQ(inputs->fetches.size(), 2u);
    EXPECT_EQ(inputs->fetches[0].url, "http://media.local/show/intro.mp4");
    EXPECT_EQ(inputs->fetches[0].name, "intro.mp4");
    EXPECT_EQ(inputs->fetches[1].url, "rtsp://cam/stream");
    EXPECT_EQ(inputs->fetches[1].name, "Camera");
    for (const auto& fetch : inputs->fetches) {
        EXPECT_EQ(fetch.canvasWidth, 1920);
        EXPECT_EQ(fetch.canvasHeight, 1080);
        EXPECT_EQ(fetch.pictureWidth, 1600);
        EXPECT_EQ(fetch.pictureHeight, 900);
    }
    EXPECT_TRUE(
        logged(spdlog::level::warn, "addMediaFromNet: an entry without a location is passed over"));
}

// Once extracted, an entry for the program becomes a new layer on top of the program on stage,
// at the entry's volume; the other targets are not supported. Each entry is served once.
TEST_F(NetworkMediaTest, AnExtractedMediaServesTheEntriesWaitingForIt) {
    addMedia(head("Panel", "") + entry("/clips/a.mp4", "Clip", 0, 40) +
             entry("/clips/b.mp4", "Timeline clip", 1, 100) + entry("/clips/c.mp4", "Odd", 7, 100));
    inputs->finish(9101, "Someone else's");
    runtime.runPending();
    EXPECT_EQ(stageLayers(), (std::vector<std::string>{"p1 bottom", "p1 top"}));

    inputs->finish(9102, "Clip");
    runtime.runPending();
    ASSERT_EQ(stageLayers(), (std::vector<std::string>{"p1 bottom", "p1 top", "Clip"}));
    const auto added = show.engine.program(show.onStage())->medias().back();
    EXPECT_EQ(added->resourceId(), 9102u);
    EXPECT_EQ(added->media()->volume(), 40);

    inputs->finish(9103, "Timeline clip");
    inputs->finish(9104, "Odd");
    runtime.runPending();
    EXPECT_TRUE(logged(spdlog::level::warn, "timeline Not currently supported"));
    EXPECT_TRUE(logged(spdlog::level::warn, "7 Not currently supported "));

    // Served entries are gone: the same name again adds nothing.
    inputs->resourceExtracted(9102, "Clip");
    runtime.runPending();
    EXPECT_EQ(stageLayers().size(), 3u);
}

// A request is a head and whole entries, at least one; anything else fetches nothing.
TEST_F(NetworkMediaTest, APayloadOfAnotherLengthIsDropped) {
    const std::string one = head("Panel", "") + entry("/a.mp4", "A", 0, 100);
    for (const std::size_t length : {std::size_t{0}, std::size_t{383}, std::size_t{384},
                                     one.size() - 1, one.size() + 1, one.size() + 535}) {
        addMedia((one + one.substr(384)).substr(0, length));
        EXPECT_TRUE(logged(spdlog::level::warn,
                           "addMediaFromNet len error, msgS.len " + std::to_string(length)))
            << length;
    }
    EXPECT_TRUE(inputs->fetches.empty());
}

TEST_F(NetworkMediaTest, AVolumeOutOfRangeIsClampedAndAFailedFetchLeavesNothingWaiting) {
    addMedia(head("Panel", "") + entry("/a.mp4", "Loud", 0, 250));
    EXPECT_TRUE(logged(spdlog::level::warn, "addMediaFromNet: volume 250 of 'Loud' taken as 100"));
    inputs->finish(9201, "Loud");
    runtime.runPending();
    EXPECT_EQ(show.engine.program(show.onStage())->medias().back()->media()->volume(), 100);

    inputs->accepts = false;
    addMedia(head("Panel", "") + entry("/b.mp4", "Refused", 0, 100));
    inputs->finish(9202, "Refused");
    runtime.runPending();
    EXPECT_EQ(stageLayers().size(), 3u);
}

TEST_F(NetworkMediaTest, WithoutInputsNothingIsFetched) {
    proxy->unsetInputSourceMgr();
    addMedia(head("Panel", "") + entry("/a.mp4", "A", 0, 100));
    EXPECT_TRUE(logged(spdlog::level::warn, "inputSourceMgr is null"));
    EXPECT_TRUE(inputs->fetches.empty());
}

}  // namespace
}  // namespace orla::centralcontrol
