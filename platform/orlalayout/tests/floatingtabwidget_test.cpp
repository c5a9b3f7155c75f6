/*
 * Drives a FloatingTabWidget placed over a shown central area and checks its behaviour through its
 * signals, lists and flags. The tab-drag case is traced through synthetic mouse events sent to its
 * FloatingTabBar. Other tests cover panel order and corner tools, geometry ratios measured against
 * the area, and deferred deletion that leaves panels without a parent. The rest cover the lock and
 * enable flags, style sheet colours, key presses turned into signals, and activation changes. Each
 * test gets a fresh area and tab widget from the fixture.
 */
#include "orlalayout/floatingtabwidget.h"

#include <gtest/gtest.h>

#include "qtprinters.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include "orlalayout/floatingitemwidget.h"

namespace {

using orla::layout::FloatingItemWidget;
using orla::layout::FloatingTabBar;
using orla::layout::FloatingTabWidget;
using orla::layout::GeometryRatio;

// Builds a test panel type, e.g. type("a") gives "test.tabs.a".
QString type(const char* name) {
    return QStringLiteral("test.tabs.") + QLatin1String(name);
}

// A central area with a floating tab widget over it.
class FloatingTabWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The area sits at (100, 50) and is 800x400. The ratio test measures against these
        // numbers.
        _area.setGeometry(100, 50, 800, 400);
        _area.show();
        // The tab widget is a child of the area, so the area owns and deletes it unless a test
        // deletes it first.
        _tabs = new FloatingTabWidget(&_area);
    }

    // Adds a panel of the given test type as the next tab and returns it, so tests can compare by
    // pointer.
    FloatingItemWidget* addItem(const char* name) {
        auto* item = new FloatingItemWidget(type(name));
        _tabs->addItemWidget(item);
        return item;
    }

    QWidget _area;
    FloatingTabWidget* _tabs = nullptr;
};

// Presses the left button on a tab, moves the mouse to `to` with `buttons` held, releases.
void dragTab(FloatingTabBar* bar, int tab, QPoint to, Qt::MouseButtons buttons) {
    // The press lands in the centre of the chosen tab, so the bar sees a drag start on that tab.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
    // The move is sent by hand so the test controls which buttons count as held. With Qt::NoButton
    // in `buttons` the widget sees a move after the button was let go. The changed button is
    // NoButton because a move changes none.
    QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
}

TEST_F(FloatingTabWidgetTest, DraggingATab_OffTheBarOnly_EmitsSignalAddTabWidget) {
    // Each case gives the number of tabs, the tab dragged, where it is dropped, the buttons held
    // during the move, and whether one signalAddTabWidget is expected.
    struct Case {
        const char* label;
        int tabs;
        int dragged;
        bool offTheBar;
        Qt::MouseButtons buttons;
        bool emitted;
    };
    // Only a drag that leaves the bar with the left button held, from a bar with more than one
    // tab, is expected to split off a panel.
    const Case cases[] = {
        {"off the bar", 2, 1, true, Qt::LeftButton, true},
        {"first of three off the bar", 3, 0, true, Qt::LeftButton, true},
        {"along the bar", 2, 1, false, Qt::LeftButton, false},
        {"button let go", 2, 1, true, Qt::NoButton, false},
        {"the last tab", 1, 0, true, Qt::LeftButton, false},
    };
    const char* names[] = {"a", "b", "c"};
    for (const Case& c : cases) {
        // Each case uses its own tab widget, deleted at the end of the loop, so one case's tabs
        // never carry into the next.
        auto* tabs = new FloatingTabWidget(&_area);
        QList<FloatingItemWidget*> items;
        for (int i = 0; i < c.tabs; ++i) {
            items.append(new FloatingItemWidget(type(names[i])));
            tabs->addItemWidget(items.last());
        }
        // The size 300x200 is what the signal is expected to report for the split-off panel.
        tabs->resize(300, 200);
        tabs->show();
        QList<QPair<FloatingItemWidget*, QSize>> added;
        QObject::connect(tabs->tabBar(), &FloatingTabBar::signalAddTabWidget,
                         [&added](FloatingItemWidget* item, QSize size) {
                             added.append({item, size});
                         });

        FloatingTabBar* bar = tabs->tabBar();
        // Off the bar means the dragged tab's centre x at 60 px below the bar's bottom edge. Along
        // the bar means 2 px right of the first tab's centre, still inside the bar.
        const QPoint to = c.offTheBar
                              ? QPoint(bar->tabRect(c.dragged).center().x(), bar->height() + 60)
                              : bar->tabRect(0).center() + QPoint(2, 0);
        dragTab(bar, c.dragged, to, c.buttons);

        // ASSERT stops the case here, so added.first() below is never read from an empty list.
        ASSERT_EQ(added.size(), c.emitted ? 1 : 0) << c.label;
        QList<FloatingItemWidget*> remaining = items;
        if (c.emitted) {
            EXPECT_EQ(added.first().first, items[c.dragged]) << c.label;
            EXPECT_EQ(added.first().second, QSize(300, 200)) << c.label;
            // The split-off panel comes out with no parent, so the test must delete it itself. It
            // is also dropped from the list of panels expected to stay.
            EXPECT_EQ(items[c.dragged]->parent(), nullptr) << c.label;
            remaining.removeAt(c.dragged);
            delete items[c.dragged];
        }
        // The panels that stay keep their tab order.
        EXPECT_EQ(tabs->widgetList(), remaining) << c.label;
        delete tabs;
    }
}

TEST_F(FloatingTabWidgetTest, Panels_TypesToolsAndTitlesInTabOrder) {
    FloatingItemWidget* a = addItem("a");
    FloatingItemWidget* b = addItem("b");
    // Types and panels are listed in tab order. Tab titles come from each panel's title().
    EXPECT_EQ(_tabs->typeList(), (QList<QString>{type("a"), type("b")}));
    EXPECT_EQ(_tabs->widgetList(), (QList<FloatingItemWidget*>{a, b}));
    EXPECT_EQ(_tabs->tabText(1), b->title());

    // The current panel's tools sit in the corner.
    EXPECT_EQ(_tabs->cornerWidget(Qt::TopRightCorner), a->floatingToolWidget());
    _tabs->setCurrentIndex(1);
    // The corner widget follows the current tab, switching to the second panel's tools.
    EXPECT_EQ(_tabs->cornerWidget(Qt::TopRightCorner), b->floatingToolWidget());

    FloatingItemWidget* taken = _tabs->takeItemWidget(1);
    ASSERT_EQ(taken, b);
    // Taking a panel hands its tool widget back to the panel, and the corner falls back to the
    // tools of the remaining current panel.
    EXPECT_EQ(b->floatingToolWidget()->parent(), b);
    EXPECT_EQ(_tabs->cornerWidget(Qt::TopRightCorner), a->floatingToolWidget());
    // An index past the last tab gives nullptr and changes nothing.
    EXPECT_EQ(_tabs->takeItemWidget(5), nullptr);
    // The taken panel has no owner any more, so the test deletes it.
    delete b;
}

TEST_F(FloatingTabWidgetTest, UpdateGeometryInfo_RatioOfTheAreaForWidgetAndPanels) {
    FloatingItemWidget* a = addItem("a");
    // Before any measurement a panel's last geometry is the whole area.
    EXPECT_EQ(a->lastGeometry(), (GeometryRatio{0.0, 0.0, 1.0, 1.0}));
    _tabs->setGeometry(300, 150, 200, 100);
    _tabs->show();
    _tabs->updateGeometryInfo();
    // Each 0.25 comes from the tab widget's rectangle taken relative to the area's own position:
    // (300−100)/800, (150−50)/400, 200/800 and 100/400.
    const GeometryRatio expected{0.25, 0.25, 0.25, 0.25};
    EXPECT_EQ(_tabs->geometryRatio(), expected);
    EXPECT_EQ(a->lastGeometry(), expected);

    // Without an area there is nothing to measure against.
    FloatingTabWidget alone;
    alone.setGeometryRatio(expected);
    // With no parent area, updateGeometryInfo leaves the ratio that was set by hand in place.
    alone.updateGeometryInfo();
    EXPECT_EQ(alone.geometryRatio(), expected);
}

TEST_F(FloatingTabWidgetTest, DeleteTabWidget_PanelsSurviveWithoutParent) {
    FloatingItemWidget* a = addItem("a");
    FloatingItemWidget* b = addItem("b");
    // A QPointer turns null when the tab widget is destroyed, which lets the test see the
    // deletion.
    const QPointer<FloatingTabWidget> tabs = _tabs;
    _tabs->deleteTabWidget();
    // Sending the posted DeferredDelete events carries out a deletion that was queued rather than
    // done at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tabs.isNull());
    for (FloatingItemWidget* item : {a, b}) {
        // The panels outlive the tab widget, without a parent and with their tools under
        // themselves again, so the test owns and deletes them.
        EXPECT_EQ(item->parent(), nullptr);
        EXPECT_EQ(item->floatingToolWidget()->parent(), item);
        delete item;
    }
}

TEST_F(FloatingTabWidgetTest, Flags_LockStaticAndBlocking) {
    EXPECT_FALSE(_tabs->isLocked());
    EXPECT_FALSE(_tabs->isStatic());
    EXPECT_FALSE(_tabs->isGlobalBlocking());
    // All three flags are switched together. The widget is expected to be disabled whenever they
    // are on and enabled again when they are off.
    for (const bool on : {true, false}) {
        _tabs->setLocked(on);
        _tabs->setStatic(on);
        _tabs->setGlobalBlocking(on);
        EXPECT_EQ(_tabs->isLocked(), on);
        EXPECT_EQ(_tabs->isStatic(), on);
        EXPECT_EQ(_tabs->isGlobalBlocking(), on);
        EXPECT_EQ(_tabs->isEnabled(), !on);
    }
}

TEST_F(FloatingTabWidgetTest, SetBackgroundColor_ValidColoursStyleTheWidget) {
    const QColor colours[] = {QColor("#101112"), QColor("#202122"), QColor("#303132"),
                              QColor("#ff8000")};
    _tabs->setBackgroundColor(colours[0], colours[1], colours[2], colours[3]);
    for (const QColor& colour : colours) {
        // Colours are looked for in the style sheet by their #AARRGGBB names.
        EXPECT_TRUE(_tabs->styleSheet().contains(colour.name(QColor::HexArgb)))
            << colour.name().toStdString();
    }
    // Passing four invalid colours clears the style sheet completely.
    _tabs->setBackgroundColor(QColor(), QColor(), QColor(), QColor());
    EXPECT_TRUE(_tabs->styleSheet().isEmpty());
}

TEST_F(FloatingTabWidgetTest, KeyPresses_PassedOnAsSignals) {
    QStringList got;
    // Makes a slot that appends the given name. The inner lambda copies `name` because it runs
    // after `record` has returned.
    auto record = [&got](const char* name) { return [&got, name] { got.append(name); }; };
    // Every key press is first passed on as signalShortCutPressed, which is why "shortcut" leads
    // each expected list.
    QObject::connect(_tabs, &FloatingTabWidget::signalShortCutPressed,
                     [&got](const QKeyEvent*) { got.append("shortcut"); });
    QObject::connect(_tabs, &FloatingTabWidget::signalCtrlSKeyPressed, record("ctrl+s"));
    QObject::connect(_tabs, &FloatingTabWidget::sigRightKeyPressed, record("right"));
    QObject::connect(_tabs, &FloatingTabWidget::sigLeftKeyPressed, record("left"));
    QObject::connect(_tabs, &FloatingTabWidget::sigReturnKeyPressed, record("return"));
    QObject::connect(_tabs, &FloatingTabWidget::sigSpaceKeyPressed, record("space"));
    QObject::connect(_tabs, &FloatingTabWidget::signalTurnPage,
                     [&got](bool forward) { got.append(forward ? "forward" : "back"); });

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList expected;
    };
    // Right and Left give their own signal followed by a page turn. Down and PageDown turn forward
    // and Up and PageUp turn back, with no key signal of their own. Keypad Enter counts as Return.
    // S gives ctrl+s only with Control held, and other keys give only the shortcut signal.
    const Case cases[] = {
        {Qt::Key_S, Qt::ControlModifier, {"shortcut", "ctrl+s"}},
        {Qt::Key_S, Qt::NoModifier, {"shortcut"}},
        {Qt::Key_Right, Qt::NoModifier, {"shortcut", "right", "forward"}},
        {Qt::Key_Left, Qt::NoModifier, {"shortcut", "left", "back"}},
        {Qt::Key_Down, Qt::NoModifier, {"shortcut", "forward"}},
        {Qt::Key_PageDown, Qt::NoModifier, {"shortcut", "forward"}},
        {Qt::Key_Up, Qt::NoModifier, {"shortcut", "back"}},
        {Qt::Key_PageUp, Qt::NoModifier, {"shortcut", "back"}},
        {Qt::Key_Return, Qt::NoModifier, {"shortcut", "return"}},
        {Qt::Key_Enter, Qt::KeypadModifier, {"shortcut", "return"}},
        {Qt::Key_Space, Qt::NoModifier, {"shortcut", "space"}},
        {Qt::Key_A, Qt::NoModifier, {"shortcut"}},
    };
    for (const Case& c : cases) {
        got.clear();
        // Sent as one event: QTest would press the modifier keys first, each a key press too.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(_tabs, &press);
        // The failure message prints the key's numeric code.
        EXPECT_EQ(got, c.expected) << c.key;
    }
}

TEST_F(FloatingTabWidgetTest, Activation_PassedOnAsSignal) {
    QList<bool> got;
    QObject::connect(_tabs, &FloatingTabWidget::signalActivateChanged,
                     [&got](bool active) { got.append(active); });
    _tabs->show();
    // Activating the tab widget and then the area should give exactly one true followed by one
    // false.
    QApplication::setActiveWindow(_tabs);
    QApplication::setActiveWindow(&_area);
    EXPECT_EQ(got, (QList<bool>{true, false}));
}

}  // namespace
