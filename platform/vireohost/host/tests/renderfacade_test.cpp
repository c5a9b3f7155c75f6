#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <QImage>
#include <QString>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/globalctrl.h>
#include <vireohost/renderfacade.h>

#include "engineshow.h"

namespace vireo::host {
namespace {

using testing::Show;

// Red + green + blue of the pixel at (x, y).
int brightnessAt(const vireo::render::StagePicture& picture, int x, int y) {
    const uint8_t* pixel = &picture.pixels[static_cast<std::size_t>(y) * picture.stride + x * 4];
    return pixel[0] + pixel[1] + pixel[2];
}

class RenderFacadeTest : public ::testing::Test {
protected:
    vireo::render::StagePicture drawn() {
        facade.redraw();
        vireo::render::StagePicture picture;
        EXPECT_TRUE(facade.grabStage(picture));
        return picture;
    }
    void changeGlobal(const std::function<void(orla::mediaoutput::GlobalOutputState&)>& change) {
        orla::mediaoutput::GlobalOutputState state;
        show.engine.globalCtrl()->getGlobalState(state);
        change(state);
        show.engine.globalCtrl()->setGlobalState(state);
    }

    TK::testing::LogCapture log;
    Show show;
    RenderFacade facade{show.engine};
};

// The stage program's patches are drawn over black; the master brightness dims them, the
// block screen hides them and the test screen replaces them with its bars.
TEST_F(RenderFacadeTest, DrawsTheStageAsTheGlobalOutputShowsIt) {
    vireo::render::StagePicture none;
    EXPECT_FALSE(facade.grabStage(none));

    const auto full = drawn();
    ASSERT_EQ(full.width, 1920);
    ASSERT_EQ(full.height, 1080);
    ASSERT_EQ(full.stride, 1920 * 4);
    ASSERT_EQ(full.pixels.size(), 1920u * 1080u * 4u);
    // The logo fills the output; inside its frame the patch's colour shows.
    const int lit = brightnessAt(full, 1000, 600);
    EXPECT_GT(lit, 200);

    changeGlobal([](auto& s) { s.brightness = 50; });
    const int dimmed = brightnessAt(drawn(), 1000, 600);
    EXPECT_LT(dimmed, lit * 3 / 4);
    EXPECT_GT(dimmed, lit / 4);

    changeGlobal([](auto& s) { s.ftb = true; });
    const auto blocked = drawn();
    for (const auto& [x, y] : {std::pair{1000, 600}, std::pair{5, 5}, std::pair{1915, 1075}}) {
        EXPECT_EQ(brightnessAt(blocked, x, y), 0) << x << "," << y;
    }

    changeGlobal([](auto& s) {
        s.ftb = false;
        s.testScreen = true;
    });
    const auto pattern = drawn();
    EXPECT_EQ(brightnessAt(pattern, 10, 500), 3 * 255);  // white bar first
    EXPECT_EQ(brightnessAt(pattern, 1910, 500), 0);      // black bar last
}

// Only a watched stage is drawn again: the first drawing, then while grabs come.
TEST_F(RenderFacadeTest, AnUnwatchedStageIsNotRedrawn) {
    facade.redrawIfWatched();
    vireo::render::StagePicture picture;
    ASSERT_TRUE(facade.grabStage(picture));
    EXPECT_GT(brightnessAt(picture, 1000, 600), 0);
    // Grabbed just now: the block screen shows at the next turn.
    changeGlobal([](auto& s) { s.ftb = true; });
    facade.redrawIfWatched();
    ASSERT_TRUE(facade.grabStage(picture));
    EXPECT_EQ(brightnessAt(picture, 1000, 600), 0);
}

TEST_F(RenderFacadeTest, ThePlaceholderIsOneSquarePicture) {
    const std::string path = facade.placeholderImagePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(256, 256));
    EXPECT_EQ(facade.placeholderImagePath(), path);
}

}  // namespace
}  // namespace vireo::host
