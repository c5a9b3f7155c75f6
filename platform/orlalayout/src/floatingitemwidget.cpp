/*
 * A panel that can sit in a floating tab widget. It carries its type, the geometry ratio it last
 * had, and a hidden tool widget that a tab widget may show in its corner. Setting the type also
 * registers it, and the title is the type's translated text.
 */
#include "orlalayout/floatingitemwidget.h"

#include <QPointer>

#include "orlalayout/layouttranslatemanager.h"
#include "orlalayout/widgettypes.h"

namespace orla::layout {

struct FloatingItemWidget::Impl {
    QString widgetType;
    GeometryRatio lastGeometry;
    // The tool widget lives in a tab widget's corner while shown there, which may delete it.
    QPointer<QWidget> toolWidget;
};

FloatingItemWidget::FloatingItemWidget(const QString& widgetType, QWidget* parent)
    : QWidget(parent), _impl(std::make_unique<Impl>()) {
    _impl->toolWidget = new QWidget(this);
    _impl->toolWidget->hide();
    setWidgetType(widgetType);
}

FloatingItemWidget::~FloatingItemWidget() {
    // The guarded pointer is null once the tool widget has been deleted elsewhere, and deleting
    // null does nothing.
    delete _impl->toolWidget.data();
}

QString FloatingItemWidget::widgetType() const {
    return _impl->widgetType;
}

void FloatingItemWidget::setWidgetType(const QString& widgetType) {
    _impl->widgetType = widgetType;
    registerWidgetType(widgetType);
}

GeometryRatio FloatingItemWidget::lastGeometry() const {
    return _impl->lastGeometry;
}

void FloatingItemWidget::setLastGeometry(const GeometryRatio& ratio) {
    _impl->lastGeometry = ratio;
}

QWidget* FloatingItemWidget::floatingToolWidget() const {
    return _impl->toolWidget;
}

QString FloatingItemWidget::title() const {
    return LayoutTranslateManager::instance().text(_impl->widgetType);
}

}  // namespace orla::layout
