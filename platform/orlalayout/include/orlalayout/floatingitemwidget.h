#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "orlalayout/layoutinfo.h"
#include "orlalayout/orlalayout_export.h"

namespace orla::layout {

// A panel that layouts place in floating tab widgets, known by its widget type (a component
// id such as "orla.propertycontainer").
class ORLALAYOUT_EXPORT FloatingItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit FloatingItemWidget(const QString& widgetType = QString(), QWidget* parent = nullptr);
    ~FloatingItemWidget() override;

    QString widgetType() const;
    // Also makes the type one that layout files may name (registerWidgetType).
    void setWidgetType(const QString& widgetType);

    // Where the panel was last, (0, 0, 1, 1) until it has been placed.
    GeometryRatio lastGeometry() const;
    void setLastGeometry(const GeometryRatio& ratio);

    // The panel's own tools, shown in the corner of the tab widget while the panel is its
    // current tab; the panel deletes it with itself.
    QWidget* floatingToolWidget() const;

    // The tab text: the widget type translated by the layout translator.
    virtual QString title() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::layout
