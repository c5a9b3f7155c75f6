/*
 * Inserts widgets into a toolbar that cannot be moved or floated, sorted by each widget's "index"
 * property. Equal indexes keep the order they arrived in, and a widget without the property goes
 * after all indexed ones. A widget already on the bar is ignored.
 */
#include "orlawidgets/maintoolbar.h"

#include <QAction>
#include <QVariant>
#include <limits>

namespace orla::widgets {

namespace {

// Widgets without an index sort after every indexed one.
int sortIndexOf(const QWidget* widget) {
    const QVariant index = widget->property("index");
    return index.isValid() ? index.toInt() : std::numeric_limits<int>::max();
}

}  // namespace

MainToolBar::MainToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("mainToolBar"));
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void MainToolBar::insertWidget(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    const int index = sortIndexOf(widget);
    QAction* before = nullptr;
    for (QAction* action : actions()) {
        const QWidget* present = widgetForAction(action);
        if (present == widget) {
            return;
        }
        // before becomes the first action whose widget sorts strictly after the new one, so equal
        // indexes go behind it. Example: with 15 and 17 present, 16 goes before 17. If no widget
        // sorts after it, before stays nullptr and the widget is appended.
        if (before == nullptr && present != nullptr && sortIndexOf(present) > index) {
            before = action;
        }
    }
    QToolBar::insertWidget(before, widget);
}

}  // namespace orla::widgets
