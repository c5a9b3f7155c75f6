#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/globalctrl.h>
#include <vireohost/medialibrary.h>
#include <vireohost/renderfacade.h>

#include "engineshow.h"

namespace vireo::host {
namespace {

using testing::Show;

// Red + green + blue of the pixel at (x, y).
int brightnessAt(const vireo::render::StagePicture& picture, int x, int y) {
    const uint8_t* pixel =
        &picture.pixels->at(static_cast<std::size_t>(y) * picture.stride + x * 4);
    return pixel[0] + pixel[1] + pixel[2];
}

QColor colourAt(const vireo::render::StagePicture& picture, int x, int y) {
    const uint8_t* pixel =
        &picture.pixels->at(static_cast<std::size_t>(y) * picture.stride + x * 4);
    return QColor(pixel[0], pixel[1], pixel[2]);
}

bool isRed(const QColor& c) {
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}
bool isBlue(const QColor& c) {
    return c.red() < 60 && c.green() < 60 && c.blue() > 200;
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
    std::shared_ptr<MediaLibrary> library = std::make_shared<MediaLibrary>();
    RenderFacade facade{show.engine, [this](uint64_t id) { return library->resource(id); }};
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
    ASSERT_EQ(full.pixels->size(), 1920u * 1080u * 4u);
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
    // A picture handed out stays as it was drawn: later drawings go to buffers of their own.
    EXPECT_EQ(brightnessAt(full, 1000, 600), lit);

    changeGlobal([](auto& s) {
        s.ftb = false;
        s.testScreen = true;
    });
    const auto pattern = drawn();
    EXPECT_EQ(brightnessAt(pattern, 10, 500), 3 * 255);  // white bar first
    EXPECT_EQ(brightnessAt(pattern, 1910, 500), 0);      // black bar last
}

// Only a watched stage is drawn again: the first drawing, then while grabs come. Each drawing
// is announced.
TEST_F(RenderFacadeTest, AnUnwatchedStageIsNotRedrawn) {
    int drawings = 0;
    const sigslot::scoped_connection counting = facade.redrawn.connect([&] { ++drawings; });
    facade.redrawIfWatched();
    EXPECT_EQ(drawings, 1);
    vireo::render::StagePicture picture;
    ASSERT_TRUE(facade.grabStage(picture));
    EXPECT_GT(brightnessAt(picture, 1000, 600), 0);
    // Grabbed just now: the block screen shows at the next turn.
    changeGlobal([](auto& s) { s.ftb = true; });
    facade.redrawIfWatched();
    EXPECT_EQ(drawings, 2);
    ASSERT_TRUE(facade.grabStage(picture));
    EXPECT_EQ(brightnessAt(picture, 1000, 600), 0);
}

// A patch shows the small thumbnail of its media's resource, stretched over it; a patch whose
// resource has no picture (its file is gone, or the library does not have it) shows its
// colour, as every patch does for a facade without a library.
TEST_F(RenderFacadeTest, EachPatchShowsItsMediasThumbnailOrItsColour) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Red on the left, blue on the right, to see it is not mirrored or turned.
    QImage halves(256, 128, QImage::Format_RGB32);
    QPainter painter(&halves);
    painter.fillRect(0, 0, 128, 128, Qt::red);
    painter.fillRect(128, 0, 128, 128, Qt::blue);
    painter.end();
    const QString picturePath = folder.filePath("halves.png");
    ASSERT_TRUE(halves.save(picturePath, "PNG"));

    const struct {
        const char* what;
        uint64_t resourceId;
        // Empty: the library does not have the resource.
        QString path;
        bool pictured;
    } cases[] = {
        {"picture", 9001, picturePath, true},
        {"file gone", 9002, folder.filePath("gone.png"), false},
        {"not in the library", 9003, {}, false},
    };
    const int top = 100;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        ResourceSpec spec;
        spec.id = c.resourceId;
        spec.name = c.what;
        spec.kind = orla::mediadispatch::kProgramMediaImage;
        ASSERT_TRUE(show.engine.addResource(spec));
        if (!c.path.isEmpty()) {
            ASSERT_TRUE(library->add(
                {c.resourceId, c.what, resource::kResourceImage, {}, c.path.toStdString()}));
        }
        LayerSpec layer = testing::layer(c.what, orla::mediadispatch::kProgramMediaImage);
        layer.x = 100.0f + 600.0f * i;
        layer.y = top;
        layer.width = 400.0f;
        layer.height = 200.0f;
        layer.resourceId = c.resourceId;
        ASSERT_NE(show.engine.addLayer(show.opening, layer), 0u) << c.what;
    }

    const auto picture = drawn();
    RenderFacade colours(show.engine);
    colours.redraw();
    vireo::render::StagePicture plain;
    ASSERT_TRUE(colours.grabStage(plain));
    // Below the name, left and right of the middle.
    const int y = top + 120;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const int left = 100 + 600 * static_cast<int>(i) + 100;
        const int right = left + 200;
        if (c.pictured) {
            EXPECT_TRUE(isRed(colourAt(picture, left, y))) << c.what;
            EXPECT_TRUE(isBlue(colourAt(picture, right, y))) << c.what;
        } else {
            EXPECT_EQ(colourAt(picture, left, y), colourAt(plain, left, y)) << c.what;
            EXPECT_EQ(colourAt(picture, right, y), colourAt(plain, right, y)) << c.what;
        }
        // Without a library the patch has a plain colour.
        EXPECT_FALSE(isRed(colourAt(plain, left, y))) << c.what;
        EXPECT_EQ(colourAt(plain, left, y), colourAt(plain, right, y)) << c.what;
    }
}

// The patch's name is written white in its top left corner; no patch colour is that light.
TEST_F(RenderFacadeTest, APatchCarriesItsName) {
    const auto picture = drawn();
    const auto whiteIn = [&picture](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const QColor c = colourAt(picture, x, y);
                count += c.red() > 220 && c.green() > 220 && c.blue() > 220;
            }
        }
        return count;
    };
    // The logo fills the output: "Logo" is at the stage's top left, inside the frame.
    EXPECT_GT(whiteIn(8, 8, 120, 60), 20);
    // Elsewhere in the patch there is no writing.
    EXPECT_EQ(whiteIn(1000, 500, 1112, 552), 0);
}

TEST_F(RenderFacadeTest, ThePlaceholderIsOneSquarePicture) {
    const std::string path = facade.placeholderImagePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(256, 256));
    EXPECT_EQ(facade.placeholderImagePath(), path);
}

}  // namespace
}  // namespace vireo::host
