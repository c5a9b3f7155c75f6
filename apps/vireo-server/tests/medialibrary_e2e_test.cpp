// The media library as a controller sees it: vireo-server offers a folder of pictures, and
// vireo-ctl lists it, saves thumbnails and hears files come and go.

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>

#include "childprocess.h"
#include "e2ewaits.h"
#include "serverprocess.h"

namespace vireo::server::testing {
namespace {

struct CtlResult {
    int exitCode = -1;
    std::string output;
};

CtlResult runCtl(uint16_t tcpPort, const std::string& arguments) {
    const std::string command = std::string(VIREO_CTL_BINARY) + " --tcp-port " +
                                std::to_string(tcpPort) + " " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    CtlResult result;
    if (!pipe) {
        return result;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        result.output += buffer;
    }
    const int status = ::pclose(pipe.release());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool writePicture(const std::filesystem::path& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    const QString file = QString::fromStdString(path.string());
    return QDir().mkpath(QFileInfo(file).absolutePath()) && image.save(file, "PNG");
}

class MediaLibraryOverTcp : public ::testing::Test {
protected:
    void SetUp() override {
        // Two files at the top, one in a group: ids follow their paths from 20001.
        media = server.folder() / "media";
        ASSERT_TRUE(writePicture(media / "Wide.png", 400, 200));
        std::ofstream(media / "notes.txt") << "no picture here";
        ASSERT_TRUE(writePicture(media / "Stills" / "Tall.png", 100, 300));
        ASSERT_TRUE(server.start(projectJson(1), {"--media", media.string()})) << server.output();
    }

    ServerProcess server;
    std::filesystem::path media;
};

TEST_F(MediaLibraryOverTcp, VireoCtlListsTheLibraryAndSavesThumbnailsADecoderOpens) {
    const CtlResult list = runCtl(server.ports().tcp, "resources");
    ASSERT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("resource id=20001 name=\"Wide.png\" kind=2 group=\"\" position=0 "
                               "width=400 height=200"),
              std::string::npos)
        << list.output;
    EXPECT_NE(list.output.find("resource id=20002 name=\"notes.txt\" kind=0 group=\"\" position=1 "
                               "width=1920 height=1080"),
              std::string::npos)
        << list.output;
    EXPECT_NE(list.output.find("resource id=20003 name=\"Tall.png\" kind=2 group=\"Stills\" "
                               "position=0 width=100 height=300"),
              std::string::npos)
        << list.output;

    const struct {
        const char* id;
        QSize size;
    } thumbnails[] = {
        {"20001", QSize(128, 64)},
        {"20003", QSize(42, 128)},
        // A file without a picture shows the renderer's placeholder.
        {"20002", QSize(128, 128)},
    };
    for (const auto& t : thumbnails) {
        const std::string file = (server.folder() / (std::string(t.id) + ".jpg")).string();
        const CtlResult saved =
            runCtl(server.ports().tcp, std::string("thumb ") + t.id + " --out " + file);
        ASSERT_EQ(saved.exitCode, 0) << saved.output;
        const QImage picture(QString::fromStdString(file), "JPG");
        EXPECT_EQ(picture.size(), t.size) << t.id;
    }

    const CtlResult missing =
        runCtl(server.ports().tcp, "thumb 99 --out " + (server.folder() / "x.jpg").string());
    EXPECT_EQ(missing.exitCode, 4) << missing.output;
    EXPECT_NE(missing.output.find("no thumbnail of resource 99"), std::string::npos)
        << missing.output;
}

TEST_F(MediaLibraryOverTcp, AFileDroppedIntoTheFolderReachesWatch) {
    ChildProcess watch(server.folder() / "watch.log");
    ASSERT_TRUE(startWatch(server, watch)) << server.output();

    ASSERT_TRUE(writePicture(media / "Stills" / "New.png", 64, 64));
    EXPECT_TRUE(watch.waitForOutput("resource-present id=20004 name=\"New.png\"", kDeadline))
        << watch.output();
    std::filesystem::remove(media / "Wide.png");
    EXPECT_TRUE(watch.waitForOutput("resource-gone-id id=20001", kDeadline)) << watch.output();
    EXPECT_NE(watch.output().find("resource-gone value=1"), std::string::npos) << watch.output();
}

// A network media is fetched, put on top of the program on stage once it is there, and then
// gives that program its thumbnail.
TEST_F(MediaLibraryOverTcp, ANetworkMediaJoinsTheProgramOnStageAndBecomesItsThumbnail) {
    const std::string thumbnail = (server.folder() / "program.jpg").string();
    // The controller numbers come with the program list.
    ASSERT_EQ(runCtl(server.ports().tcp, "list").exitCode, 0);
    const CtlResult none = runCtl(server.ports().tcp, "prog-thumb 0 --out " + thumbnail);
    EXPECT_EQ(none.exitCode, 4) << none.output;
    EXPECT_NE(none.output.find("no thumbnail of program 0"), std::string::npos) << none.output;

    const CtlResult sent =
        runCtl(server.ports().tcp,
               "add-net-media " + (media / "Wide.png").string() + " --name Net --volume 50");
    ASSERT_EQ(sent.exitCode, 0) << sent.output;
    ASSERT_TRUE(server.waitForOutput("showing resource 'Net'", kDeadline)) << server.output();

    const CtlResult saved = runCtl(server.ports().tcp, "prog-thumb 0 --out " + thumbnail);
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    EXPECT_EQ(QImage(QString::fromStdString(thumbnail), "JPG").size(), QSize(128, 64));
}

// A picture of the folder can be put on a layer, as the show's own resources can; a file
// that is neither picture nor clip cannot.
TEST_F(MediaLibraryOverTcp, ALayerCanShowAPictureOfTheFolder) {
    const CtlResult picture = runCtl(server.ports().tcp, "replace 0 20001");
    EXPECT_EQ(picture.exitCode, 0) << picture.output;
    EXPECT_NE(picture.output.find("media-replaced success=yes"), std::string::npos)
        << picture.output;
    const CtlResult notes = runCtl(server.ports().tcp, "replace 0 20002");
    EXPECT_NE(notes.output.find("media-replaced success=no"), std::string::npos) << notes.output;
}

// The show's own resources are listed too, so that a controller finds what `replace` takes:
// live inputs among the inputs (after the library), the rest in the library, under "Show".
TEST(MediaLibraryOfTheShow, TheShowsResourcesAreListedBesideTheFolder) {
    ServerProcess server;
    const std::filesystem::path media = server.folder() / "media";
    ASSERT_TRUE(writePicture(media / "Wide.png", 400, 200));
    const std::string project = R"({"resources": [
        {"id": 5001, "name": "Camera", "kind": "liveInput"},
        {"id": 5002, "name": "Film", "kind": "video", "durationMs": 1000}],
      "groups": [{"name": "G", "programs": []}]})";
    ASSERT_TRUE(server.start(project, {"--media", media.string()})) << server.output();
    const CtlResult list = runCtl(server.ports().tcp, "resources");
    ASSERT_EQ(list.exitCode, 0) << list.output;
    EXPECT_EQ(list.output,
              "resource id=5002 name=\"Film\" kind=1 group=\"Show\" position=0 width=1920 "
              "height=1080\n"
              "resource id=20001 name=\"Wide.png\" kind=2 group=\"\" position=0 width=400 "
              "height=200\n"
              "resource id=5001 name=\"Camera\" kind=6 group=\"Show\" position=1 width=1920 "
              "height=1080\n");
}

}  // namespace
}  // namespace vireo::server::testing
