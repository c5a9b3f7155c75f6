#pragma once

#include <map>
#include <memory>

#include <QObject>
#include <QString>
#include <QTranslator>

#include <tkp/message.h>
#include <sigslot/signal.hpp>

namespace orla::core {

class ActionManager;
class Core;
class IPropertyContainer;
class MainLayout;
class MainWindow;
class MenuManager;
class StatusManager;
class Theme;
class ToolManager;

// The plug-in object's state: its message handlers, the named objects it made, Qt's own
// translation and the local address.
class CorePluginPrivate final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<const tkp::IMessage*(const tkp::IMessage*)>;

    CorePluginPrivate();
    ~CorePluginPrivate() override;

    void systemReady();
    void systemRun();
    void systemStop();
    // The main window closes: the current arrangement becomes the start-up layout.
    void saveLayout();

    std::map<int32_t, Handler> handlers;
    Core* core = nullptr;
    MainWindow* mainWindow = nullptr;
    MainLayout* mainLayout = nullptr;
    Theme* theme = nullptr;
    MenuManager* menuManager = nullptr;
    ToolManager* toolManager = nullptr;
    StatusManager* statusManager = nullptr;
    IPropertyContainer* propertyContainer = nullptr;
    std::unique_ptr<ActionManager> actionManager;
    QTranslator qtTranslator;
    QString localAddress = QStringLiteral("127.0.0.1");
    sigslot::scoped_connection primaryScreen;

Q_SIGNALS:
    void themeChanged(QString themeName);

public Q_SLOTS:
    void onLanguageSwitched(QString language);
};

}  // namespace orla::core
