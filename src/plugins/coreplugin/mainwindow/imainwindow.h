#pragma once

#include <string>

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <orlalayout/layoutinfo.h>
#include <orlawidgets/framelessmainwindow.h>

namespace orla::layout {
class FloatingItemWidget;
class FloatingTabWidget;
}  // namespace orla::layout
namespace orla::widgets {
class MainMenuBar;
class MainStatusBar;
class MainToolBar;
}  // namespace orla::widgets

namespace orla::core {

// The application's main window as the plug-in's parts and other plug-ins see it, registered
// as "orlaMainWindow": its bars, and the floating tab widgets of its central area.
class IMainWindow : public widgets::FramelessMainWindow {
    Q_OBJECT

public:
    using widgets::FramelessMainWindow::FramelessMainWindow;

    // Title, geometry on `screen`, bars, shortcuts and the panels' visibility follow-up; the
    // window stays hidden.
    virtual void init(QRect& screen) = 0;
    virtual void uninit() = 0;
    virtual void retranslateUi() = 0;
    // The first tab widget whose panel types are `types`, in that order; null for none.
    virtual layout::FloatingTabWidget* getTabWidget(const QList<QString>& types) = 0;
    // The first tab widget holding a panel of `type`; null for none.
    virtual layout::FloatingTabWidget* getTabWidget(const QString& type) = 0;
    // Takes the panels out (they survive for reuse) and deletes the tab widgets.
    virtual void clearTabWidget() = 0;
    virtual QList<layout::LayoutInfo> currentLayoutInfo() = 0;
    // Places `widget` by fractions of the central area, in global coordinates.
    virtual void setChildWindowGeometry(QWidget* widget, const layout::GeometryRatio& ratio) = 0;
    virtual void setFloatingVisible(bool visible) = 0;
    // The colours new tab widgets get.
    virtual void setTabWidgetColor(QColor background, QColor tabBar, QColor tab,
                                   QColor current) = 0;
    virtual void deleteMenuBtn() = 0;
    virtual widgets::MainMenuBar* mainMenuBar() = 0;
    virtual widgets::MainToolBar* mainToolBar() = 0;
    virtual widgets::MainStatusBar* mainStatusBar() = 0;
    // Any thread: the primary screen changed (the text is not used).
    virtual void onPrimaryScreenChange(const std::string& screen) = 0;
    // Moves the window back onto the primary screen.
    virtual void primaryScreenPosChange() = 0;
    // Connects a tab widget's signals to the window's, as for the window's own tab widgets.
    virtual void connectTabWidget(layout::FloatingTabWidget* tabWidget) = 0;

public Q_SLOTS:
    // Wraps the panel in a new floating tab widget of `size` at the cursor.
    virtual void addTabWidget(orla::layout::FloatingItemWidget* page, QSize size) = 0;
};

}  // namespace orla::core
