/*
 * Tests how MainLayout arranges the fixture's panels into tab widgets. It covers comparing two
 * layout lists, the default start-up layout, and placing a panel beside a companion or at its
 * stored entry. It also covers hiding tab widgets that lie outside the window, and saving, loading
 * and deleting named custom layouts. Each fixture test starts from WindowFixture's framework and
 * then runs initLayout with an empty stored start-up layout, so every case begins from the default
 * arrangement. Each test that adds a custom layout deletes it before it ends, so later tests do
 * not find it in the store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include <orlalayout/floatingitemwidget.h>
#include <orlalayout/floatingtabwidget.h>
#include <orlalayout/layoutmanager.h>

#include "mainlayout/mainlayout.h"
#include "qtwarnings.h"
#include "windowfixture.h"

namespace orla::core {
namespace {

using layout::FloatingItemWidget;
using layout::LayoutInfo;

class MainLayoutTest : public testing::WindowFixture {
protected:
    // The base SetUp must run first: it makes the window, the panels and the current context that
    // initLayout works with.
    void SetUp() override {
        WindowFixture::SetUp();
        // An empty start-up layout is what makes initLayout build the default one.
        mainLayout.layoutManager().setInitLayoutInfo({});
        mainLayout.initLayout();
    }

    // As a member of the derived fixture it is constructed after the base's context and window and
    // destroyed before them.
    MainLayout mainLayout;
};

// Entry order does not matter, and a ratio off by 1e-13 is within tolerance. An x off by 0.01, tab
// types in another order, or a missing entry makes the layouts differ. Two empty lists are equal.
TEST(MainLayoutCompare, LayoutsAreEqualInAnyOrderWithinFloatTolerance) {
    const LayoutInfo a{{0, 0, 0.5, 1}, {"orla.a"}};
    const LayoutInfo b{{0.5, 0, 0.5, 1}, {"orla.b", "orla.c"}};
    const LayoutInfo bNear{{0.5 + 1e-13, 0, 0.5, 1}, {"orla.b", "orla.c"}};
    const LayoutInfo bSwapped{{0.5, 0, 0.5, 1}, {"orla.c", "orla.b"}};
    const LayoutInfo bMoved{{0.51, 0, 0.5, 1}, {"orla.b", "orla.c"}};
    const struct {
        QList<LayoutInfo> first;
        QList<LayoutInfo> second;
        bool equal;
    } cases[] = {
        {{a, b}, {b, a}, true},       {{a, b}, {a, bNear}, true}, {{a, b}, {a, bSwapped}, false},
        {{a, b}, {a, bMoved}, false}, {{a, b}, {a}, false},       {{}, {}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MainLayout::sameLayout(c.first, c.second), c.equal);
    }
}

// Without a stored start-up layout the default one is built, hidden until the window shows.
TEST_F(MainLayoutTest, TheStartUpLayoutIsTheDefaultOne) {
    // The full default layout has five tab widgets, while recoverDefaultLayout(true) gives four.
    EXPECT_EQ(window.tabWidgets().size(), 5);
    EXPECT_TRUE(mainLayout.isCurrentLayoutDefault());
    for (auto* tabWidget : window.tabWidgets()) {
        // Not visible because the window itself has not been shown.
        EXPECT_FALSE(tabWidget->isVisible());
        EXPECT_TRUE(tabWidget->isLocked());
    }
    ASSERT_NE(window.getTabWidget(QString("orla.propertycontainer")), nullptr);
    EXPECT_EQ(window.getTabWidget(QString("orla.propertycontainer"))->widgetList().first(),
              panel("propertycontainer"));
}

// The time-code panel goes where the alternative layout has it: beside the program panel.
TEST_F(MainLayoutTest, APanelJoinsItsCompanionsTabWidget) {
    auto* programs = window.getTabWidget(QString("orla.programwidget"));
    ASSERT_NE(programs, nullptr);
    // The panel is added as a tab of the existing tab widget and made current (index 1), so the
    // tab widget count stays five.
    mainLayout.showItemWidget(panel("timecodewidget"));
    EXPECT_EQ(programs->typeList(), (QList<QString>{"orla.programwidget", "orla.timecodewidget"}));
    EXPECT_EQ(programs->currentIndex(), 1);
    EXPECT_EQ(window.tabWidgets().size(), 5);
}

// A panel no layout names, never placed before, gets the store's entry for it.
TEST_F(MainLayoutTest, ANewPanelGetsItsEntrysPlace) {
    // A stack object, so it must leave any tab widget before the test ends.
    FloatingItemWidget extra("orla.extrawidget");
    mainLayout.showItemWidget(&extra);
    auto* tabWidget = window.getTabWidget(QString("orla.extrawidget"));
    ASSERT_NE(tabWidget, nullptr);
    const LayoutInfo entry =
        mainLayout.layoutManager().findSpecifiedLayoutInfo("orla.extrawidget", false);
    EXPECT_EQ(tabWidget->geometryRatio(), entry.geometryRatio);
    EXPECT_TRUE(tabWidget->isLocked());
    // Cleared here while the stack panel still lives, so the tab widget holding it is gone before
    // the panel is destroyed at the end of the test.
    window.clearTabWidget();
}

// Tab widgets outside the window are hidden and remembered; showing them again keeps the
// memory until the next hiding.
TEST_F(MainLayoutTest, TabWidgetsOutsideTheWindowAreRemembered) {
    // The window is shown so its frame geometry is real and the far tab widget can be placed
    // outside it.
    window.show();
    auto* far = window.getTabWidget(QString("orla.propertycontainer"));
    ASSERT_NE(far, nullptr);
    // 500 px past the frame's bottom-right corner puts the tab widget wholly outside the window.
    far->move(window.frameGeometry().bottomRight() + QPoint(500, 500));
    mainLayout.setOutOfWindowVisible(false);
    EXPECT_TRUE(far->isHidden());
    EXPECT_TRUE(far->isStatic());
    for (auto* tabWidget : window.tabWidgets()) {
        // Only the tab widget that was outside is marked; the ones inside stay as they were.
        EXPECT_EQ(tabWidget->isStatic(), tabWidget == far);
    }
    mainLayout.setOutOfWindowVisible(true);
    EXPECT_TRUE(far->isVisible());
    EXPECT_FALSE(far->isStatic());
    // isStatic is already false, yet the next showing still brings the widget back: the memory
    // lasts until the next setOutOfWindowVisible(false).
    far->hide();
    mainLayout.setOutOfWindowVisible(true);
    EXPECT_TRUE(far->isVisible());
    window.hide();
}

// A layout saved on one window size and loaded on others keeps every panel's place as
// fractions of the central area, with every tab widget on the window and of some size.
TEST_F(MainLayoutTest, ALayoutKeepsItsFractionsOnOtherWindowSizes) {
    window.show();
    window.setWindowState(Qt::WindowNoState);
    // processEvents and then sendPostedEvents let the resize and any deferred reactions to it
    // finish before the layout is read.
    const auto settle = [this](QSize size) {
        window.resize(size);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    };
    settle(QSize(1920, 1080));
    // The four-tab-widget default, saved from a 1920 by 1080 window.
    mainLayout.recoverDefaultLayout(true);
    const QList<LayoutInfo> saved = window.currentLayoutInfo();
    mainLayout.addCustomLayout("Sizes");
    // Two thirds and twice the saved width: 1280 / 1920 and 3840 / 1920.
    for (const QSize size : {QSize(1280, 720), QSize(3840, 2160)}) {
        settle(size);
        mainLayout.loadCustomLayout("Sizes");
        const QList<LayoutInfo> loaded = window.currentLayoutInfo();
        ASSERT_EQ(loaded.size(), saved.size());
        for (const LayoutInfo& entry : saved) {
            // Entries are matched by type list, since loaded entries need not come in the saved
            // order.
            const auto same = std::find_if(loaded.begin(), loaded.end(), [&entry](const auto& l) {
                return l.typeList == entry.typeList;
            });
            ASSERT_NE(same, loaded.end());
            // A tolerance of 0.005 is about 6 px on the 1280 wide window.
            EXPECT_NEAR(same->geometryRatio.x, entry.geometryRatio.x, 0.005);
            EXPECT_NEAR(same->geometryRatio.y, entry.geometryRatio.y, 0.005);
            EXPECT_NEAR(same->geometryRatio.width, entry.geometryRatio.width, 0.005);
            EXPECT_NEAR(same->geometryRatio.height, entry.geometryRatio.height, 0.005);
        }
        // The central area in global coordinates, the frame in which each tab widget's geometry is
        // checked.
        const QRect area(window.centralWidget()->mapToGlobal(QPoint(0, 0)),
                         window.centralWidget()->size());
        for (auto* tabWidget : window.tabWidgets()) {
            const QRect placed = tabWidget->geometry();
            EXPECT_FALSE(placed.isEmpty());
            // The width tells which of the two sizes failed.
            EXPECT_TRUE(area.contains(placed)) << size.width();
        }
    }
    mainLayout.deleteCustomLayout("Sizes");
    window.hide();
}

TEST_F(MainLayoutTest, CustomLayoutsAreSavedLoadedAndDeleted) {
    mainLayout.recoverDefaultLayout(true);
    // Four tab widgets here, against five for recoverDefaultLayout(false).
    EXPECT_EQ(window.tabWidgets().size(), 4);
    EXPECT_TRUE(mainLayout.isCurrentLayoutDefault());
    mainLayout.addCustomLayout("Four");
    mainLayout.recoverDefaultLayout(false);
    EXPECT_EQ(window.tabWidgets().size(), 5);
    mainLayout.loadCustomLayout("Four");
    // Loading "Four" gives back the four-tab-widget default, whatever the five-widget layout
    // before it.
    EXPECT_TRUE(MainLayout::sameLayout(window.currentLayoutInfo(),
                                       mainLayout.layoutManager().defaultLayoutInfo(true)));
    mainLayout.deleteCustomLayout("Four");
    {
        // A layout the store cannot give leaves the arrangement as it is.
        // The more particular one first: a warning goes to the first expectation it fits.
        const testing::ExpectedQtWarning warning("custom layout Four cannot be loaded");
        const testing::ExpectedQtWarning missing("There is no custom layout \"Four\"");
        mainLayout.loadCustomLayout("Four");
    }
    // Still four, from the load made before the deletion.
    EXPECT_EQ(window.tabWidgets().size(), 4);
}

}  // namespace
}  // namespace orla::core
