#pragma once

#include <QMainWindow>
#include <memory>

#include "orlawidgets/orlawidgets_export.h"

class QKeyEvent;

namespace orla::widgets {

class MainMenuBar;

// A top-level main window without the system frame. Its own title bar shows the window title
// and the menu bar, moves the window when dragged, maximises or restores it on a double-click
// and has minimise, maximise and close buttons. A plain central widget is created with it.
//
// Besides the signals it emits itself, it declares the signals of the application's main
// window so that a derived window emits them and other parts connect to them through this
// class (getMainWindow).
class ORLAWIDGETS_EXPORT FramelessMainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit FramelessMainWindow(QWidget* parent = nullptr);
    ~FramelessMainWindow() override;

    // The process's main window: the latest one constructed that still exists, or null.
    static FramelessMainWindow* getMainWindow();

    // Puts the menu bar into the title bar; the window owns it and deletes the one it replaces.
    void setMenuBar(MainMenuBar* menuBar);
    // Maximises or restores the window; a hidden window takes the state when it is shown.
    void maximizeWindow(bool maximize);

    // While presentation page turning is on, the arrow-key slots emit nothing.
    void setPPTPageTurnOn(bool on);
    bool getPPTPageTurnOn() const;

public Q_SLOTS:
    // Emits signalShortCutsCome with the key's text (ShortCutCover::key2String) unless it is
    // empty. Called by the window's key handling and by its panels.
    virtual void onShortCutPressed(const QKeyEvent* event);
    // Emit sigRightKeyPressed and sigLeftKeyPressed, unless page turning is on.
    void slotRightKeyPress();
    void slotLeftKeyPress();
    // A panel of the window became active or inactive; the title bar keeps its active look
    // while the window or one of its panels is active.
    void setActivateChanged(bool active);

Q_SIGNALS:
    // The window is being closed, by its close button or otherwise.
    void closeWindow();
    // A dialog of the application was closed.
    void signalDialogClose();
    void signalShortCutsCome(const QString& keyText);

    // Emitted by others to the window: hold back shortcuts, block all input.
    void signalHoldShortCutSend(bool hold);
    void signalGlobalBlocking(bool isBlocking);

    // Emitted by the derived window from its own event handling.
    void signalCtrlSKeyPressed();
    void sigRightKeyPressed();
    void sigLeftKeyPressed();
    void sigReturnKeyPressed();
    void sigSpaceKeyPressed();
    void signalTurnPage(bool forward);
    void signalHookMoveScreen(bool toRight);
    void signalMove();
    void signalResize();
    void signalChange(bool restored);
    void signalScreenChanged();
    void sigGeoOffset();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::widgets
