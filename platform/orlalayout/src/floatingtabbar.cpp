#include "orlalayout/floatingtabbar.h"

#include <QApplication>
#include <QMouseEvent>

#include "orlalayout/floatingtabwidget.h"

namespace orla::layout {

struct FloatingTabBar::Impl {
    // The tab under the left button, -1 when no drag is under way.
    int draggedTab = -1;
};

FloatingTabBar::FloatingTabBar(QWidget* parent)
    : QTabBar(parent), _impl(std::make_unique<Impl>()) {}

FloatingTabBar::~FloatingTabBar() = default;

void FloatingTabBar::mousePressEvent(QMouseEvent* event) {
    _impl->draggedTab = event->button() == Qt::LeftButton ? tabAt(event->pos()) : -1;
    QTabBar::mousePressEvent(event);
}

void FloatingTabBar::mouseMoveEvent(QMouseEvent* event) {
    const int margin = QApplication::startDragDistance();
    const bool offTheBar =
        !rect().adjusted(-margin, -margin, margin, margin).contains(event->pos());
    auto* tabs = qobject_cast<FloatingTabWidget*>(parentWidget());
    // The last tab stays: dragging it out would leave an empty tab widget behind.
    if (_impl->draggedTab >= 0 && (event->buttons() & Qt::LeftButton) && offTheBar && tabs &&
        tabs->count() > 1) {
        const QSize size = tabs->size();
        FloatingItemWidget* item = tabs->takeItemWidget(_impl->draggedTab);
        _impl->draggedTab = -1;
        if (item) {
            emit signalAddTabWidget(item, size);
        }
        return;
    }
    QTabBar::mouseMoveEvent(event);
}

void FloatingTabBar::mouseReleaseEvent(QMouseEvent* event) {
    _impl->draggedTab = -1;
    QTabBar::mouseReleaseEvent(event);
}

}  // namespace orla::layout
