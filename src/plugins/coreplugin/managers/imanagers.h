#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace orla::widgets {
class MenuButton;
}

namespace orla::core {

// How other plug-ins put their widgets into the main window's bars, found by name:
// "menumanager", "toolmanager" and "statusmanager".
class IMenuManager : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void insertMenuBtn(orla::widgets::MenuButton* button) = 0;
};

class IToolManager : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void insertWidget(QWidget* widget) = 0;
};

class IStatusManager : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // `permanent`: at the bar's right edge, apart from the status text.
    virtual void insertWidget(QWidget* widget, bool permanent) = 0;
    virtual void setStatusText(const QString& text) = 0;
};

}  // namespace orla::core
