/*
 * Tests FramelessMainWindow through what it shows and emits. These cover the frameless flag, the
 * title bar as menu widget, the static main-window lookup, menu bar hosting, and maximise and
 * restore by double-click and by button. They also cover minimise, close signalling, dragging,
 * shortcut text, arrow-key slots gated by page turning, dialog-close signals and the active state.
 * Fixture tests start from a shown window at (100,100) sized 640x480, while the other tests build
 * their own window and some never show it. The title bar and its buttons are found by object name,
 * so these tests depend on the names TitleBar sets.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "orlawidgets/framelessmainwindow.h"
#include "orlawidgets/mainmenubar.h"

namespace orla::widgets {
namespace {

// A shown, normal window of a known size at a known place.
class FramelessMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<FramelessMainWindow>();
        window->setWindowTitle(QStringLiteral("Vireo"));
        window->setGeometry(100, 100, 640, 480);
        window->show();
        // Waiting until the window is exposed lets the window system place it before any geometry
        // is measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        titleBar = window->findChild<QWidget*>(QStringLiteral("titleBar"));
        ASSERT_NE(titleBar, nullptr);
    }

    QToolButton* windowButton(const char* name) const {
        return titleBar->findChild<QToolButton*>(QLatin1String(name));
    }

    // The window system settles the geometry after the state.
    bool waitForMaximized(bool maximized) const {
        // Both the state and the geometry must agree: maximised means the geometry equals the
        // screen's available area, and restored means it does not.
        return QTest::qWaitFor([&] {
            const bool fillsScreen = window->geometry() == window->screen()->availableGeometry();
            return window->isMaximized() == maximized && fillsScreen == maximized;
        });
    }

    // A spot of the title bar that no child covers.
    QPoint emptyTitleSpot() const { return QPoint(titleBar->width() / 2, titleBar->height() / 2); }

    // Holding the window in a unique_ptr lets a test destroy it early.
    std::unique_ptr<FramelessMainWindow> window;
    QWidget* titleBar = nullptr;
};

TEST_F(FramelessMainWindowTest, New_IsFramelessWithTitleBarAndCentralWidget) {
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The title bar stays the menu widget even after a menu bar is set, as the later test also
    // checks.
    EXPECT_EQ(window->menuWidget(), titleBar);
    ASSERT_NE(window->centralWidget(), nullptr);
    EXPECT_EQ(FramelessMainWindow::getMainWindow(), window.get());
    auto* title = titleBar->findChild<QLabel*>(QStringLiteral("titleLabel"));
    ASSERT_NE(title, nullptr);
    // The label follows the new title through the connection TitleBar makes to windowTitleChanged.
    window->setWindowTitle(QStringLiteral("Vireo_DU4_Max "));
    EXPECT_EQ(title->text(), QStringLiteral("Vireo_DU4_Max "));
}

TEST_F(FramelessMainWindowTest, GetMainWindow_ForgetsADestroyedWindow) {
    window.reset();
    // After the window is destroyed, the static lookup returns nullptr.
    EXPECT_EQ(FramelessMainWindow::getMainWindow(), nullptr);
}

TEST_F(FramelessMainWindowTest, SetMenuBar_PutsItIntoTheTitleBar) {
    auto* menuBar = new MainMenuBar;
    window->setMenuBar(menuBar);
    // The menu bar ends up inside the title bar rather than replacing it.
    EXPECT_EQ(menuBar->parentWidget(), titleBar);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menuBar->isVisible(); }));
    EXPECT_EQ(window->menuWidget(), titleBar);
}

TEST_F(FramelessMainWindowTest, TitleBarDoubleClick_MaximisesThenRestores) {
    const QRect normal = window->geometry();
    QTest::mouseDClick(titleBar, Qt::LeftButton, Qt::NoModifier, emptyTitleSpot());
    ASSERT_TRUE(waitForMaximized(true));
    // The tooltip shows that the window passed its new state back to the title bar through
    // setMaximized.
    EXPECT_EQ(windowButton("maximizeButton")->toolTip(), QStringLiteral("Restore"));

    QTest::mouseDClick(titleBar, Qt::LeftButton, Qt::NoModifier, emptyTitleSpot());
    ASSERT_TRUE(waitForMaximized(false));
    // The restored geometry may settle after the state changes, so it gets its own wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->geometry() == normal; }));
    EXPECT_EQ(windowButton("maximizeButton")->toolTip(), QStringLiteral("Maximize"));
}

TEST_F(FramelessMainWindowTest, MaximizeButton_MaximisesThenRestores) {
    QTest::mouseClick(windowButton("maximizeButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForMaximized(true));
    QTest::mouseClick(windowButton("maximizeButton"), Qt::LeftButton);
    EXPECT_TRUE(waitForMaximized(false));
}

TEST_F(FramelessMainWindowTest, MinimizeButton_MinimisesWithoutClosing) {
    QSignalSpy closes(window.get(), &FramelessMainWindow::closeWindow);
    QTest::mouseClick(windowButton("minimizeButton"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }));
    // Minimising must not be reported as a close.
    EXPECT_EQ(closes.count(), 0);
}

TEST_F(FramelessMainWindowTest, CloseButton_EmitsCloseWindowAndCloses) {
    QSignalSpy closes(window.get(), &FramelessMainWindow::closeWindow);
    QTest::mouseClick(windowButton("closeButton"), Qt::LeftButton);
    // The signal is counted right after the click, with no wait, so closeWindow must be emitted
    // synchronously.
    EXPECT_EQ(closes.count(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FramelessMainWindowTest, CloseByAnyMeans_EmitsCloseWindowOnce) {
    QSignalSpy closes(window.get(), &FramelessMainWindow::closeWindow);
    window->close();
    // A plain close() emits closeWindow exactly once too.
    EXPECT_EQ(closes.count(), 1);
}

TEST_F(FramelessMainWindowTest, TitleBarDrag_MovesTheWindowByTheDragDistance) {
    const QPoint start = window->pos();
    const QPoint pressed = emptyTitleSpot();
    QTest::mousePress(titleBar, Qt::LeftButton, Qt::NoModifier, pressed);
    QTest::mouseMove(titleBar, pressed + QPoint(50, 30));
    // The title bar moved along with the pointer, which is over the pressed spot again.
    QTest::mouseRelease(titleBar, Qt::LeftButton, Qt::NoModifier, pressed);
    // The window must end up moved by the same (50,30) the pointer moved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() == start + QPoint(50, 30); }))
        << "window at " << window->pos().x() << "," << window->pos().y();
}

TEST_F(FramelessMainWindowTest, TitleBarDrag_LeavesAMaximisedWindowInPlace) {
    window->maximizeWindow(true);
    ASSERT_TRUE(waitForMaximized(true));
    const QRect maximized = window->geometry();
    const QPoint pressed = emptyTitleSpot();
    QTest::mousePress(titleBar, Qt::LeftButton, Qt::NoModifier, pressed);
    QTest::mouseMove(titleBar, pressed + QPoint(50, 30));
    // A maximised window is not movable, so the press goes to the base class and no drag starts.
    QTest::mouseRelease(titleBar, Qt::LeftButton, Qt::NoModifier, pressed + QPoint(50, 30));
    // Processing pending events lets any stray move take effect before the geometry is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->geometry(), maximized);
}

TEST(FramelessMainWindow, MaximizeWindowWhileHidden_ShowsMaximised) {
    FramelessMainWindow window;
    window.setGeometry(192, 86, 1536, 864);
    // Maximising a hidden window must not show it, and the state must still apply once it is
    // shown.
    window.maximizeWindow(true);
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }));

    window.maximizeWindow(false);
    // Restoring must bring back exactly the geometry set before maximising.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !window.isMaximized() && window.geometry() == QRect(192, 86, 1536, 864); }));
}

TEST(FramelessMainWindow, OnShortCutPressed_EmitsTheKeyTextOfRealShortcutsOnly) {
    FramelessMainWindow window;
    QSignalSpy shortcuts(&window, &FramelessMainWindow::signalShortCutsCome);
    // Ctrl with S must come out as "Ctrl + S", the same text key2String gives.
    const QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    const QKeyEvent controlAlone(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    window.onShortCutPressed(&save);
    window.onShortCutPressed(&controlAlone);
    // A null event must be ignored without emitting.
    window.onShortCutPressed(nullptr);

    // Only the Ctrl+S press emits: Control alone gives empty text and no signal.
    ASSERT_EQ(shortcuts.count(), 1);
    EXPECT_EQ(shortcuts.at(0).at(0).toString(), QStringLiteral("Ctrl + S"));
}

TEST(FramelessMainWindow, ArrowKeySlots_EmitUnlessPageTurningIsOn) {
    for (bool pageTurnOn : {false, true}) {
        FramelessMainWindow window;
        // With page turning on, neither arrow-key signal may be emitted.
        window.setPPTPageTurnOn(pageTurnOn);
        EXPECT_EQ(window.getPPTPageTurnOn(), pageTurnOn);
        QSignalSpy rights(&window, &FramelessMainWindow::sigRightKeyPressed);
        QSignalSpy lefts(&window, &FramelessMainWindow::sigLeftKeyPressed);
        window.slotRightKeyPress();
        window.slotLeftKeyPress();
        window.slotLeftKeyPress();

        EXPECT_EQ(rights.count(), pageTurnOn ? 0 : 1);
        EXPECT_EQ(lefts.count(), pageTurnOn ? 0 : 2);
    }
}

TEST(FramelessMainWindow, DialogClosed_EmitsSignalDialogClose) {
    FramelessMainWindow window;
    QSignalSpy closes(&window, &FramelessMainWindow::signalDialogClose);
    QDialog child(&window);
    QDialog parentless;
    QWidget notADialog;
    // A dialog owned by the window, a dialog with no parent and a plain widget are each shown and
    // hidden once, then the child dialog is closed again through accept. The expected total of
    // three fixes which of these closings the window reports.
    for (QWidget* widget :
         {static_cast<QWidget*>(&child), static_cast<QWidget*>(&parentless), &notADialog}) {
        widget->show();
        widget->hide();
    }
    child.show();
    child.accept();

    EXPECT_EQ(closes.count(), 3);
}

TEST(FramelessMainWindow, SetActivateChanged_KeepsTheTitleBarActive) {
    FramelessMainWindow window;
    auto* titleBar = window.findChild<QWidget*>(QStringLiteral("titleBar"));
    ASSERT_NE(titleBar, nullptr);
    // The title bar starts inactive because its constructor calls setActive(false).
    EXPECT_FALSE(titleBar->property("active").toBool());
    window.setActivateChanged(true);
    // setActivateChanged must reach the title bar's "active" property in both directions.
    EXPECT_TRUE(titleBar->property("active").toBool());
    window.setActivateChanged(false);
    EXPECT_FALSE(titleBar->property("active").toBool());
}

}  // namespace
}  // namespace orla::widgets
