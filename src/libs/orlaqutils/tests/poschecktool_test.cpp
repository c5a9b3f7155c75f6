#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "orlaqutils/pathhelper.h"
#include "poscheck.h"

namespace orla::qutils {
namespace {

struct PosCase {
    QPoint pos;
    int size;
    QPoint expected;
};

::testing::Message describe(const PosCase& c) {
    return ::testing::Message() << c.pos.x() << "," << c.pos.y() << " size " << c.size;
}

// The offscreen platform offers one 800 x 600 screen at the origin.
TEST(PosCheckTool, KeepsASquareOfTheGivenSizeInsideTheOffscreenScreen) {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));

    const PosCase cases[] = {
        {{100, 100}, 200, {100, 100}},   // inside
        {{600, 400}, 200, {600, 400}},   // touching the right and bottom edges
        {{601, 401}, 200, {600, 400}},   // one past them
        {{3800, 500}, 200, {600, 400}},  // far right; the size counts for both axes
        {{-50, 2000}, 200, {0, 400}},    // left and below
        {{-1, -1}, 0, {0, 0}},           // left of and above the area
        {{790, 300}, 50, {750, 300}},
        {{0, 0}, 1000, {-200, -400}},  // larger than the area: aligned to the far edges
    };
    for (const PosCase& c : cases) {
        SCOPED_TRACE(describe(c));
        const QPoint corrected = PosCheckTool::correctPosInMonitor(c.pos, QRect(), c.size);
        EXPECT_EQ(corrected, c.expected);
        // The rectangle does not take part.
        EXPECT_EQ(PosCheckTool::correctPosInMonitor(c.pos, QRect(5, 5, 10, 10), c.size), corrected);
    }
}

TEST(PosCheckTool, SeveralScreensFormOneBoundingArea) {
    struct AreaCase {
        const char* name;
        QList<QRect> screens;
        QRect expected;
    };
    const AreaCase areas[] = {
        {"none", {}, QRect()},
        {"side by side", {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, {0, 0, 3840, 1080}},
        {"different heights", {{0, 0, 1920, 1080}, {1920, 0, 1280, 720}}, {0, 0, 3200, 1080}},
        {"left of the primary",
         {{0, 0, 1920, 1080}, {-1280, 200, 1280, 1024}},
         {-1280, 0, 3200, 1224}},
    };
    for (const AreaCase& c : areas) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(coveredArea(c.screens), c.expected);
    }

    // Two 1920 x 1080 screens side by side, then screens of different heights.
    const QRect sideBySide(0, 0, 3840, 1080);
    const QRect uneven = coveredArea({{0, 0, 1920, 1080}, {1920, 0, 1280, 720}});
    const std::pair<QRect, PosCase> points[] = {
        {sideBySide, {{3800, 500}, 200, {3640, 500}}},
        {sideBySide, {{-50, 2000}, 200, {0, 880}}},
        {sideBySide, {{1900, 500}, 200, {1900, 500}}},  // across the seam: inside
        {uneven, {{3000, 800}, 100, {3000, 800}}},      // uncovered corner: not moved
    };
    for (const auto& [area, c] : points) {
        SCOPED_TRACE(describe(c));
        EXPECT_EQ(keepInArea(c.pos, area, c.size), c.expected);
    }
}

}  // namespace
}  // namespace orla::qutils
