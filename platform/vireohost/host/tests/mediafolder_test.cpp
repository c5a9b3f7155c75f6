/*
 * Tests that a MediaFolder turns the files of a watched directory into resources of a shared
 * MediaLibrary, reports later additions and removals through the library's resourceInfo signal,
 * and refuses a path that is not a folder. The fixture makes a temporary root, a library and a
 * vector that gathers every signal report. Each test writes files, builds a MediaFolder with a
 * first id and calls watch. What watch finds is checked at once, while later changes are polled
 * with waitUntil. MediaLibrary's id rules and the demo folder are also tested on their own.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/mediafolder.h>
#include <vireohost/medialibrary.h>

#include "testsupport.h"

namespace vireo::host {
namespace {

using resource::ResourceInfoToControlPro;
using testing::waitUntil;

class MediaFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // _connection is declared last, so it is destroyed first and disconnects before reports
        // and library go away.
        _connection = library->resourceInfo.connect(
            [this](const ResourceInfoToControlPro& info) { reports.push_back(info); });
    }

    // The ASSERTs here return only from this helper, so the calling test carries on unless gtest's
    // fatal-failure check is used.
    void picture(const QString& relative, int width, int height) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = root.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(image.save(path, "PNG"));
    }
    // Linear scan that returns the first resource with that name, or nullptr if none matches; each
    // test therefore gives its files distinct names.
    std::shared_ptr<resource::IResource> named(const std::string& name) const {
        resource::ResourceList all;
        library->resources(all);
        for (const auto& r : all) {
            if (r->name() == name) {
                return r;
            }
        }
        return nullptr;
    }

    TK::testing::LogCapture log;
    QTemporaryDir root;
    std::shared_ptr<MediaLibrary> library = std::make_shared<MediaLibrary>();
    std::vector<ResourceInfoToControlPro> reports;

private:
    sigslot::scoped_connection _connection;
};

// Files at the top have no group; those of a sub-folder are grouped by its name; deeper
// folders and hidden files are left out. Ids follow the order of the paths.
TEST_F(MediaFolderTest, AFolderBecomesResourcesGroupedBySubFolder) {
    picture("b.png", 40, 20);
    picture("Stills/a.png", 20, 40);
    picture("Stills/Deep/c.png", 10, 10);
    picture(".hidden.png", 10, 10);
    QFile text(root.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    // Ids start at 500 and the three kept files take 500, 501 and 502 in the order of the table
    // below. The text file is still a resource, while Deep/c.png and .hidden.png are skipped,
    // which gives a size of 3.
    MediaFolder folder(library, 500);
    ASSERT_TRUE(folder.watch(root.path()));
    EXPECT_EQ(folder.size(), 3u);
    const struct {
        const char* name;
        uint64_t id;
        const char* group;
        int32_t kind;
        vx::cutils::STSize size;
    } expected[] = {
        {"b.png", 500, "", resource::kResourceImage, {40, 20}},
        {"notes.txt", 501, "", resource::kResourceUnknown, {0, 0}},
        {"a.png", 502, "Stills", resource::kResourceImage, {20, 40}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const auto r = named(e.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->id(), e.id);
        EXPECT_EQ(r->group(), e.group);
        EXPECT_EQ(r->kind(), e.kind);
        EXPECT_EQ(r->meta()->mediaSize(), e.size);
        EXPECT_FALSE(r->meta()->getLost());
    }
    // A picture has its small thumbnail; the text file has none.
    ASSERT_NE(named("a.png")->meta()->thumbFrame(), nullptr);
    // A 20x40 picture gets a 64x128 thumbnail, which keeps its 1:2 shape.
    EXPECT_EQ(named("a.png")->meta()->thumbInfo(), (vx::cutils::STSize{64, 128}));
    EXPECT_EQ(named("notes.txt")->meta()->thumbFrame(), nullptr);
    // watch reports each resource it finds once.
    EXPECT_EQ(reports.size(), 3u);
}

// Files dropped in or taken out while the folder is watched come and go in the library,
// which reports them; a file that stays keeps its id.
TEST_F(MediaFolderTest, FilesAddedAndRemovedWhileWatchedAreReported) {
    picture("first.png", 10, 10);
    MediaFolder folder(library, 100);
    ASSERT_TRUE(folder.watch(root.path()));
    // Only changes made after watch are counted from here on.
    reports.clear();

    picture("Clips/second.png", 10, 10);
    ASSERT_TRUE(waitUntil([&] { return named("second.png") != nullptr; }));
    ASSERT_TRUE(QFile::remove(root.filePath("first.png")));
    ASSERT_TRUE(waitUntil([&] { return named("first.png") == nullptr; }));

    // flag is true for an addition and false for a removal. second.png takes the next id, 101,
    // after first.png's 100, and the removal carries the id of first.png.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].flag);
    EXPECT_EQ(reports[0].id, 101u);
    EXPECT_EQ(reports[0].name, "second.png");
    EXPECT_FALSE(reports[1].flag);
    EXPECT_EQ(reports[1].id, 100u);
    EXPECT_EQ(named("second.png")->group(), "Clips");
}

TEST_F(MediaFolderTest, WhatIsNoFolderIsRefused) {
    MediaFolder folder(library, 1);
    // A missing path is refused and adds nothing.
    EXPECT_FALSE(folder.watch(root.filePath("missing")));
    EXPECT_EQ(folder.size(), 0u);
}

// The shelf keeps ids unique and a missing file lost.
TEST(MediaLibrary, IdsAreUniqueAndAMissingFileIsLost) {
    TK::testing::LogCapture log;
    MediaLibrary library;
    // Id 0 is refused, and so is a second 7 even under another name.
    EXPECT_FALSE(library.add({0, "zero", 1, {}, {}}));
    EXPECT_TRUE(library.add({7, "seven", 1, {}, {}}));
    EXPECT_FALSE(library.add({7, "again", 1, {}, {}}));
    // A path that does not exist is still imported, named by its last component and marked lost.
    EXPECT_TRUE(library.importResource(8, "/nowhere/clip.mp4"));
    const auto lost = library.resource(8);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->name(), "clip.mp4");
    EXPECT_TRUE(lost->meta()->getLost());
    EXPECT_FALSE(library.remove(9));
    EXPECT_TRUE(library.remove(7));
    EXPECT_EQ(library.resource(7), nullptr);
    // Only id 8 is left after 7 is removed.
    EXPECT_EQ(library.size(), 1u);
}

// Relies on a real demo folder that holds at least five images spread over at least three groups.
TEST(MediaFolderDemo, TheDemoFolderHoldsPicturesInGroups) {
    TK::testing::LogCapture log;
    const QString demo = MediaFolder::demoFolder();
    ASSERT_FALSE(demo.isEmpty());
    auto library = std::make_shared<MediaLibrary>();
    MediaFolder folder(library, 1);
    ASSERT_TRUE(folder.watch(demo));
    EXPECT_GE(folder.size(), 5u);
    resource::ResourceList all;
    library->resources(all);
    std::map<std::string, int> groups;
    for (const auto& r : all) {
        ++groups[r->group()];
        EXPECT_EQ(r->kind(), resource::kResourceImage) << r->name();
    }
    EXPECT_GE(groups.size(), 3u);
}

}  // namespace
}  // namespace vireo::host
