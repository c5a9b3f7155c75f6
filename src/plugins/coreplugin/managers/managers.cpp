/*
 * Three thin managers forward widgets to the main window's menu, tool and status bars. Each looks
 * the window up once, in its constructor, through the plug-in context and keeps that pointer;
 * every later call goes straight to the matching bar.
 */
#include "managers/managers.h"

#include <QDebug>

#include <orlawidgets/mainmenubar.h>
#include <orlawidgets/mainstatusbar.h>
#include <orlawidgets/maintoolbar.h>

#include "mainwindow/imainwindow.h"
#include "plugincontext.h"

namespace orla::core {

namespace {

IMainWindow* mainWindow() {
    // Null when no context is set or no object is registered under that name.
    return PluginContext::instance().find<IMainWindow>("orlaMainWindow");
}

}  // namespace

MenuManager::MenuManager(QObject*) : _mainWindow(mainWindow()) {}

void MenuManager::insertMenuBtn(orla::widgets::MenuButton* button) {
    if (!button) {
        qWarning() << "nullptr == menuBtn";
        return;
    }
    _mainWindow->mainMenuBar()->insertMenuBtn(button);
}

ToolManager::ToolManager(QObject*) : _mainWindow(mainWindow()) {}

void ToolManager::insertWidget(QWidget* widget) {
    if (!widget) {
        qWarning() << "nullptr == widget";
        return;
    }
    _mainWindow->mainToolBar()->insertWidget(widget);
}

StatusManager::StatusManager(QObject*) : _mainWindow(mainWindow()) {}

void StatusManager::insertWidget(QWidget* widget, bool permanent) {
    if (!widget) {
        qWarning() << "nullptr == widget";
        return;
    }
    _mainWindow->mainStatusBar()->insertWidget(widget, permanent);
}

// Unlike the insert calls, the text is passed on unchecked, so an empty text also goes through.
void StatusManager::setStatusText(const QString& text) {
    _mainWindow->mainStatusBar()->setStatusText(text);
}

}  // namespace orla::core
