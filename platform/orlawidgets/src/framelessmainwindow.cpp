/*
 * Builds a frameless main window whose title bar stands in as the menu widget and forwards its
 * minimise, maximise and close requests back to the window. The window records itself as the
 * process's main window and turns application-wide dialog closes into signalDialogClose. It keeps
 * the title bar's maximised and active looks in step with the window state and with panel
 * activity. The key slots turn key presses into signals, except that the arrow keys emit nothing
 * while page turning is on.
 */
#include "orlawidgets/framelessmainwindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

#include "dialogclosewatcher.h"
#include "orlawidgets/mainmenubar.h"
#include "orlawidgets/shortcutcover.h"
#include "titlebar.h"

namespace orla::widgets {

namespace {

// One main window per process; parts that do not hold it find it here. GUI thread only.
QPointer<FramelessMainWindow>& latestMainWindow() {
    // A QPointer clears itself when its window is destroyed, so getMainWindow returns null rather
    // than a dangling pointer. Each new window overwrites the one stored before.
    static QPointer<FramelessMainWindow> window;
    return window;
}

}  // namespace

struct FramelessMainWindow::Impl {
    TitleBar* titleBar = nullptr;
    bool pptPageTurnOn = false;
    bool panelActive = false;
};

FramelessMainWindow::FramelessMainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint), _impl(std::make_unique<Impl>()) {
    _impl->titleBar = new TitleBar(this);
    setMenuWidget(_impl->titleBar);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);

    connect(_impl->titleBar, &TitleBar::minimizeRequested, this, &QWidget::showMinimized);
    connect(_impl->titleBar, &TitleBar::toggleMaximizeRequested, this,
            [this] { maximizeWindow(!isMaximized()); });
    connect(_impl->titleBar, &TitleBar::closeRequested, this, &QWidget::close);
    // The watcher is a child of the window, so it is deleted with the window.
    new DialogCloseWatcher([this] { emit signalDialogClose(); }, this);

    latestMainWindow() = this;
}

FramelessMainWindow::~FramelessMainWindow() = default;

FramelessMainWindow* FramelessMainWindow::getMainWindow() {
    return latestMainWindow().data();
}

void FramelessMainWindow::setMenuBar(MainMenuBar* menuBar) {
    _impl->titleBar->setMenuBar(menuBar);
}

void FramelessMainWindow::maximizeWindow(bool maximize) {
    // Clears the minimised, maximised and full-screen bits and keeps the rest, such as active. For
    // example, maximising a minimised window leaves Maximized alone, and restoring from full
    // screen leaves a normal window.
    const Qt::WindowStates others =
        windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    setWindowState(maximize ? others | Qt::WindowMaximized : others);
}

void FramelessMainWindow::setPPTPageTurnOn(bool on) {
    _impl->pptPageTurnOn = on;
}

bool FramelessMainWindow::getPPTPageTurnOn() const {
    return _impl->pptPageTurnOn;
}

void FramelessMainWindow::onShortCutPressed(const QKeyEvent* event) {
    if (event == nullptr) {
        return;
    }
    const QString text = ShortCutCover::key2String(event->modifiers(), event->key());
    if (!text.isEmpty()) {
        emit signalShortCutsCome(text);
    }
}

void FramelessMainWindow::slotRightKeyPress() {
    if (!_impl->pptPageTurnOn) {
        emit sigRightKeyPressed();
    }
}

void FramelessMainWindow::slotLeftKeyPress() {
    if (!_impl->pptPageTurnOn) {
        emit sigLeftKeyPressed();
    }
}

void FramelessMainWindow::setActivateChanged(bool active) {
    // Stored so that a later activation change of the window still counts the active panel.
    _impl->panelActive = active;
    _impl->titleBar->setActive(isActiveWindow() || active);
}

void FramelessMainWindow::closeEvent(QCloseEvent* event) {
    // Emitted before the base handling runs.
    emit closeWindow();
    QMainWindow::closeEvent(event);
}

void FramelessMainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // Catches maximising from any source, whether maximizeWindow, the title bar or the window
        // system.
        _impl->titleBar->setMaximized(isMaximized());
    } else if (event->type() == QEvent::ActivationChange) {
        _impl->titleBar->setActive(isActiveWindow() || _impl->panelActive);
    }
    QMainWindow::changeEvent(event);
}

}  // namespace orla::widgets
