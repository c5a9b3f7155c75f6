#pragma once

#include "managers/imanagers.h"

namespace orla::core {

class IMainWindow;

// Each manager hands widgets to one bar of the main window, which it finds as
// "orlaMainWindow" when it is made (so after the window). A given parent is ignored: the
// framework owns them. A null widget is refused with a warning.

class MenuManager final : public IMenuManager {
    Q_OBJECT

public:
    explicit MenuManager(QObject* parent = nullptr);
    void insertMenuBtn(orla::widgets::MenuButton* button) override;

private:
    IMainWindow* const _mainWindow;
};

class ToolManager final : public IToolManager {
    Q_OBJECT

public:
    explicit ToolManager(QObject* parent = nullptr);
    void insertWidget(QWidget* widget) override;

private:
    IMainWindow* const _mainWindow;
};

class StatusManager final : public IStatusManager {
    Q_OBJECT

public:
    explicit StatusManager(QObject* parent = nullptr);
    void insertWidget(QWidget* widget, bool permanent) override;
    void setStatusText(const QString& text) override;

private:
    IMainWindow* const _mainWindow;
};

}  // namespace orla::core
