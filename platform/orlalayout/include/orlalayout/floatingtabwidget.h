#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTabWidget>

#include <memory>

#include "orlalayout/floatingtabbar.h"
#include "orlalayout/layoutinfo.h"
#include "orlalayout/orlalayout_export.h"

class QKeyEvent;

namespace orla::layout {

class FloatingItemWidget;

// Panels as tabs of a frameless tool window that floats over the central area of the main
// window (its parent), placed by a ratio of that area. Key presses in it are passed on as
// signals, since they do not reach the main window.
class ORLALAYOUT_EXPORT FloatingTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit FloatingTabWidget(QWidget* parent = nullptr);
    ~FloatingTabWidget() override;

    // Hides QTabWidget::tabBar() to give the bar with its drag-out signal.
    FloatingTabBar* tabBar() const;

    // The theme's colours: the pane, the tab bar, a tab, the current tab's mark. Invalid
    // colours keep the style's own.
    void setBackgroundColor(const QColor& background, const QColor& tabBar, const QColor& tab,
                            const QColor& current);

    // Adds the panel as the last tab, titled by the panel.
    void addItemWidget(FloatingItemWidget* item);
    // Removes the panel of that tab and hands it over without parent; null for a tab that
    // holds no panel.
    FloatingItemWidget* takeItemWidget(int index);
    QList<FloatingItemWidget*> widgetList() const;
    // The panels' widget types in tab order.
    QList<QString> typeList() const;

    GeometryRatio geometryRatio() const;
    void setGeometryRatio(const GeometryRatio& ratio);
    // Takes the ratio from where the widget now is in its parent, also as the panels' last
    // geometry; nothing changes without a parent of some size.
    void updateGeometryInfo();

    // A locked tab widget follows the main window's central area by its ratio.
    bool isLocked() const;
    void setLocked(bool locked);
    // A static tab widget is left hidden when the main window shows its tab widgets.
    bool isStatic() const;
    void setStatic(bool isStatic);
    // While blocking, the tab widget takes no input.
    bool isGlobalBlocking() const;
    void setGlobalBlocking(bool isBlocking);

    // Re-reads the tab texts in the layout translator's current language.
    void translateLanguage();

    // Hands every panel over without parent, then deletes the tab widget later.
    void deleteTabWidget();

Q_SIGNALS:
    void signalCtrlSKeyPressed();
    void sigRightKeyPressed();
    void sigLeftKeyPressed();
    void sigReturnKeyPressed();
    void sigSpaceKeyPressed();
    // Every key press, before the signals of single keys.
    void signalShortCutPressed(const QKeyEvent* event);
    // Right, Down and Page Down turn forward; Left, Up and Page Up back.
    void signalTurnPage(bool forward);
    void signalActivateChanged(bool active);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::layout
