#pragma once

#include <QObject>

namespace orla::layout {
class FloatingItemWidget;
}

namespace orla::core {

// How other plug-ins show their panels, found as "mainlayout".
class IMainLayout : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows the panel where the layouts want it: beside a panel it shares a tab widget with,
    // or in a tab widget of its own.
    virtual void showItemWidget(orla::layout::FloatingItemWidget* panel) = 0;
    // Hides the tab widgets lying outside the main window (false), or shows them again (true).
    virtual void setOutOfWindowVisible(bool visible) = 0;
    // Applies the default layout, or its alternative.
    virtual void recoverDefaultLayout(bool alternative) const = 0;
    virtual bool isCurrentLayoutDefault() = 0;
};

}  // namespace orla::core
