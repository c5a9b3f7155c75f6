/*
 * Tests MainWindow on its own. It covers the initial title and geometry, how key presses become
 * signals (throttling, held shortcuts, arrow keys and page turning), and the desktop shortcuts
 * that arrive through the fake keyboard hook. It also covers finding and clearing tab widgets, the
 * deferred move after a primary-screen change, and the warning for placing a null widget. The
 * fixture installs the fake hook before the window's init and removes it at tear-down. Time is the
 * member now, read through the lambda given to the window; tests advance it by hand instead of
 * waiting.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <orlalayout/floatingitemwidget.h>
#include <orlalayout/floatingtabwidget.h>

#include "fakekeyboardhook.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/shortcutfilter.h"
#include "qtwarnings.h"

namespace orla::core {
namespace {

using widgets::FramelessMainWindow;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // fakeHook keeps a plain pointer because ownership of the hook passes to
        // setProcessKeyboardHook.
        auto hook = std::make_unique<testing::FakeKeyboardHook>();
        fakeHook = hook.get();
        setProcessKeyboardHook(std::move(hook));
        QRect screen(0, 0, 1920, 1080);
        // Init comes after the hook is installed, so the handler the window gives reaches the
        // fake.
        window.init(screen);
    }
    void TearDown() override { setProcessKeyboardHook(nullptr); }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // sendEvent delivers at once, so the signals a press causes are already counted when it
        // returns.
        QCoreApplication::sendEvent(&window, &event);
    }
    // A tab widget of the central area holding panels of the given types.
    layout::FloatingTabWidget* tabWidgetOf(const QList<QString>& types) {
        // Parented to the central widget, which is where the window looks for tab widgets; the
        // central widget owns it until clearTabWidget.
        auto* tabWidget = new layout::FloatingTabWidget(window.centralWidget());
        for (const QString& type : types) {
            tabWidget->addItemWidget(new layout::FloatingItemWidget(type));
        }
        return tabWidget;
    }

    qint64 now = 1000;
    testing::FakeKeyboardHook* fakeHook = nullptr;
    // Declared after now, so it is destroyed before the member its clock lambda reads.
    MainWindow window{[this] { return now; }};
};

TEST_F(MainWindowTest, InitGivesTheTitleAndTheNormalGeometryAndStaysHidden) {
    EXPECT_EQ(window.windowTitle(), "Vireo_DU4_Max ");
    // Each side is 80% of the screen's, and x is a tenth of the width in (192 on 1920). y is 86 on
    // 1080 and 57 on 720. Both offsets are added to the screen's origin, as in 2048 = 1920 + 128.
    EXPECT_EQ(MainWindow::normalGeometryOn(QRect(0, 0, 1920, 1080)), QRect(192, 86, 1536, 864));
    EXPECT_EQ(MainWindow::normalGeometryOn(QRect(1920, 0, 1280, 720)), QRect(2048, 57, 1024, 576));
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(window.mainMenuBar(), nullptr);
    EXPECT_NE(window.mainToolBar(), nullptr);
    EXPECT_NE(window.mainStatusBar(), nullptr);
}

// A press within 300 ms of the last one handled is ignored; after it, handled again.
TEST_F(MainWindowTest, KeyPressesAreThrottled) {
    // A goes out at 1000 and B at 1200 is ignored. C at 1400 is only 200 after B but 400 after A,
    // so it goes out: the gap counts from the last handled press.
    QSignalSpy shortcuts(&window, &FramelessMainWindow::signalShortCutsCome);
    press(Qt::Key_A);
    now += 200;
    press(Qt::Key_B);
    now += 200;
    press(Qt::Key_C);
    ASSERT_EQ(shortcuts.count(), 2);
    EXPECT_EQ(shortcuts[0][0].toString(), "A");
    EXPECT_EQ(shortcuts[1][0].toString(), "C");
}

// While shortcuts are held only the pass-through ones go out; Ctrl+S still saves.
TEST_F(MainWindowTest, HeldShortcutsLetOnlyThePassThroughOnesOut) {
    QSignalSpy shortcuts(&window, &FramelessMainWindow::signalShortCutsCome);
    QSignalSpy save(&window, &FramelessMainWindow::signalCtrlSKeyPressed);
    // Emitting the window's own signal turns holding on.
    Q_EMIT window.signalHoldShortCutSend(true);
    press(Qt::Key_S, Qt::ControlModifier);
    // 400 ms puts the next press past the throttle.
    now += 400;
    press(Qt::Key_C, Qt::ControlModifier);
    // Ctrl+S is still saved while held, but it is not sent as a shortcut.
    EXPECT_EQ(save.count(), 1);
    ASSERT_EQ(shortcuts.count(), 1);
    EXPECT_EQ(shortcuts[0][0].toString(), "Ctrl + C");

    // Under holding, matching is by exact text, so "ctrl + c" does not pass. Without holding,
    // every non-empty text goes out, and the empty one never does.
    const std::pair<QString, bool> texts[] = {
        {"Ctrl + C", true},         {"Shift + H", true}, {"Esc", true},
        {"Ctrl + S", false},        {"ctrl + c", false}, {"F5", false},
        {"Ctrl + Shift + K", true},
    };
    for (const auto& [text, passes] : texts) {
        EXPECT_EQ(shortCutGoesOut(text, true), passes) << text.toStdString();
        EXPECT_TRUE(shortCutGoesOut(text, false)) << text.toStdString();
    }
    EXPECT_FALSE(shortCutGoesOut("", false));
}

// The arrow keys turn pages and, unless presentation page turning is on, announce themselves.
TEST_F(MainWindowTest, KeysBecomeTheirSignals) {
    QSignalSpy right(&window, &FramelessMainWindow::sigRightKeyPressed);
    QSignalSpy turn(&window, &FramelessMainWindow::signalTurnPage);
    QSignalSpy space(&window, &FramelessMainWindow::sigSpaceKeyPressed);
    QSignalSpy enter(&window, &FramelessMainWindow::sigReturnKeyPressed);
    for (const int key : {Qt::Key_Right, Qt::Key_Up, Qt::Key_Space, Qt::Key_Enter}) {
        press(key);
        // 400 ms gaps keep every press past the throttle.
        now += 400;
    }
    window.setPPTPageTurnOn(true);
    press(Qt::Key_Right);
    // One, from the loop: with page turning on, the last Right press only turns the page, giving
    // the third turn signal.
    EXPECT_EQ(right.count(), 1);
    ASSERT_EQ(turn.count(), 3);
    // Right turns forward (true), Up turns back (false).
    EXPECT_EQ(turn[0][0].toBool(), true);
    EXPECT_EQ(turn[1][0].toBool(), false);
    EXPECT_EQ(space.count(), 1);
    EXPECT_EQ(enter.count(), 1);
}

TEST_F(MainWindowTest, TheDesktopShortcutsMoveBetweenScreens) {
    QSignalSpy moves(&window, &FramelessMainWindow::signalHookMoveScreen);
    ASSERT_TRUE(fakeHook->handler);
    fakeHook->handler(HookKey::CtrlLeft);
    fakeHook->handler(HookKey::CtrlRight);
    ASSERT_EQ(moves.count(), 2);
    // Ctrl+Left moves with false, Ctrl+Right with true.
    EXPECT_EQ(moves[0][0].toBool(), false);
    EXPECT_EQ(moves[1][0].toBool(), true);
}

// By list the types must match in order; by type any panel may hold it.
TEST_F(MainWindowTest, TabWidgetsAreFoundByTheirPanelTypes) {
    auto* both = tabWidgetOf({"orla.a", "orla.b"});
    auto* single = tabWidgetOf({"orla.c"});
    EXPECT_EQ(window.getTabWidget(QList<QString>{"orla.a", "orla.b"}), both);
    // By list the order counts, and a list must name every panel: a reversed list and a subset
    // both find nothing.
    EXPECT_EQ(window.getTabWidget(QList<QString>{"orla.b", "orla.a"}), nullptr);
    EXPECT_EQ(window.getTabWidget(QList<QString>{"orla.a"}), nullptr);
    EXPECT_EQ(window.getTabWidget(QString("orla.b")), both);
    EXPECT_EQ(window.getTabWidget(QString("orla.c")), single);
    EXPECT_EQ(window.getTabWidget(QString("orla.d")), nullptr);
    // One entry per tab widget, whatever the number of panels in it.
    EXPECT_EQ(window.currentLayoutInfo().size(), 2);
}

// The panels survive the clearing for reuse; the tab widgets go.
TEST_F(MainWindowTest, ClearingKeepsThePanels) {
    auto* tabWidget = tabWidgetOf({"orla.a"});
    // QPointer becomes null when its object is deleted, so the test can see which of the two was
    // destroyed.
    QPointer<layout::FloatingItemWidget> panel = tabWidget->widgetList().first();
    QPointer<layout::FloatingTabWidget> gone = tabWidget;
    window.clearTabWidget();
    // The tab widgets go by deferred deletion, so those events are flushed before checking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    ASSERT_FALSE(panel.isNull());
    EXPECT_EQ(panel->parent(), nullptr);
    // Unparented by the clearing, the panel is the test's to delete.
    delete panel;
}

// A primary-screen change while the window is not shown moves it back once it is restored.
TEST_F(MainWindowTest, APrimaryScreenChangeWaitsForTheRestore) {
    QSignalSpy moved(&window, &FramelessMainWindow::sigGeoOffset);
    QSignalSpy restored(&window, &FramelessMainWindow::signalChange);
    // The window is not shown, so the change only waits and nothing moves yet.
    window.onPrimaryScreenChange("10.0.0.5");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(moved.count(), 0);
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
    // Minimising emits false and restoring emits true; the waiting move happens on the restore.
    ASSERT_EQ(restored.count(), 2);
    EXPECT_FALSE(restored[0][0].toBool());
    EXPECT_TRUE(restored[1][0].toBool());
    EXPECT_EQ(moved.count(), 1);
    // Once moved, a later restore does not move it again.
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(moved.count(), 1);
    window.hide();
}

// A null widget is refused with a warning instead of being placed.
TEST_F(MainWindowTest, PlacingByRatioWantsAWidget) {
    const testing::ExpectedQtWarning warning("nullptr == widget");
    window.setChildWindowGeometry(nullptr, {0.1, 0.1, 0.5, 0.5});
}

}  // namespace
}  // namespace orla::core
