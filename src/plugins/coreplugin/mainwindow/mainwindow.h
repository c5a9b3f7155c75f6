#pragma once

#include <memory>

#include "mainwindow/imainwindow.h"
#include "mainwindow/keythrottle.h"

namespace orla::core {

// The application's main window: a frameless window whose central area holds floating tab
// widgets. It keeps them in step with its own visibility, position and size, turns key
// presses into shortcut signals (at most one every 300 ms), follows the desktop-wide
// shortcuts and the primary screen, and can block all input with an overlay.
class MainWindow final : public IMainWindow {
    Q_OBJECT

public:
    // `clock` drives the key throttle; empty for the steady clock.
    explicit MainWindow(KeyThrottle::Clock clock = {});
    ~MainWindow() override;

    void init(QRect& screen) override;
    void uninit() override {}
    void retranslateUi() override {}
    layout::FloatingTabWidget* getTabWidget(const QList<QString>& types) override;
    layout::FloatingTabWidget* getTabWidget(const QString& type) override;
    void clearTabWidget() override;
    QList<layout::LayoutInfo> currentLayoutInfo() override;
    void setChildWindowGeometry(QWidget* widget, const layout::GeometryRatio& ratio) override;
    void setFloatingVisible(bool visible) override;
    void setTabWidgetColor(QColor background, QColor tabBar, QColor tab, QColor current) override;
    void deleteMenuBtn() override;
    widgets::MainMenuBar* mainMenuBar() override;
    widgets::MainToolBar* mainToolBar() override;
    widgets::MainStatusBar* mainStatusBar() override;
    void onPrimaryScreenChange(const std::string& screen) override;
    void primaryScreenPosChange() override;
    void connectTabWidget(layout::FloatingTabWidget* tabWidget) override;
    void onShortCutPressed(const QKeyEvent* event) override;

    // The floating tab widgets of the central area, in child order.
    QList<layout::FloatingTabWidget*> tabWidgets() const;
    // The normal geometry `init` gives on a screen: 80 % of it, 10 % and 8 % in from its
    // left and top.
    static QRect normalGeometryOn(const QRect& screen);

public Q_SLOTS:
    void addTabWidget(orla::layout::FloatingItemWidget* page, QSize size) override;
    void slotPrimaryScreenChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where a ratio of the central area lies on the desktop, in whole pixels.
    QRect placedBy(const layout::GeometryRatio& ratio) const;
    // Places every locked tab widget by its own ratio; its size too when `withSize`.
    void relayoutLocked(bool withSize);
    void followVisibility();
    void onHookKey(int key);
    void setGlobalBlocking(bool isBlocking);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::core
