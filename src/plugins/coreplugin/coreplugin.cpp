/*
 * Drives the core plug-in's life through framework messages: CorePlugin's constructor fills a
 * table mapping message ids to handlers, and handleMessage dispatches to it. systemReady makes the
 * named objects in a fixed order and colours the tab widgets. systemRun sets up the window, the
 * layout actions, the shortcuts and the primary-screen hookup, and systemStop disconnects and
 * releases them. The objects live as pointers in CorePluginPrivate, and each step checks them, so
 * whatever failed earlier is passed over.
 */
#include "coreplugin.h"

#include <QCoreApplication>
#include <QDebug>

#include <orlalayout/layouttranslatemanager.h>
#include <orlaqutils/pathhelper.h>
#include <orlasettingswidgets/shortcutmgr.h>
#include <vxtranslate/translator.h>
#include <xqtheme/theme.h>

#include "actions/actionmanager.h"
#include "core.h"
#include "corepluginprivate.h"
#include "hostobjects.h"
#include "mainlayout/mainlayout.h"
#include "mainwindow/mainwindow.h"
#include "managers/managers.h"
#include "managers/propertycontainer.h"
#include "plugincontext.h"
#include "theme/theme.h"

namespace orla::core {

namespace {

// The named objects the plug-in makes, as their components hand them out (see
// componenttable.cpp): each as the interface its users know.
template <typename Object>
Object* make(const char* componentId, const char* name) {
    // Logs a failure and returns null. The static_cast is correct only when Object is the type the
    // component upcast to before erasing it.
    void* object = PluginContext::instance().createNamedObject(componentId, name);
    if (!object) {
        qCritical().noquote() << QStringLiteral("CreateNamedObject: %1 failed.").arg(name);
    }
    return static_cast<Object*>(object);
}

template <typename Object>
Object* findHostObject(const char* name) {
    return PluginContext::instance().find<Object>(name);
}

QString missing(const char* name) {
    return QStringLiteral("FindObject: %1 failed.").arg(name);
}

}  // namespace

CorePluginPrivate::CorePluginPrivate() {
    // Each themeChanged re-initialises the theme; with this as the context, a signal emitted on
    // another thread is queued to this object's thread.
    connect(this, &CorePluginPrivate::themeChanged, this, [this] {
        if (theme) {
            theme->init();
        }
    });
}

CorePluginPrivate::~CorePluginPrivate() = default;

void CorePluginPrivate::systemReady() {
    qInfo() << "++plugin++ coreplugin systemReady start!";
    // In order, up to the first that cannot be made; the later steps pass over what is missing.
    [this] {
        // The component hands out an ICore pointer, so the object is made as ICore and then cast
        // down to Core.
        if (!(core = static_cast<Core*>(make<ICore>("orla.core", "orlaCore")))) {
            return;
        }
        if (!(theme = make<Theme>("orla.core.theme", "orlaCoreTheme"))) {
            return;
        }
        theme->init();
        auto* window = make<IMainWindow>("orla.mainwindow", "orlaMainWindow");
        if (!(mainWindow = static_cast<MainWindow*>(window))) {
            return;
        }
        mainWindow->hide();
        connect(mainWindow, &widgets::FramelessMainWindow::closeWindow, this,
                &CorePluginPrivate::saveLayout);
        auto* layout = make<IMainLayout>("orla.mainlayout", "mainlayout");
        // The || chain short-circuits, so the first failed make leaves that pointer and every
        // later one null.
        if (!(mainLayout = static_cast<MainLayout*>(layout)) ||
            !(menuManager = static_cast<MenuManager*>(
                  make<IMenuManager>("orla.menumanager", "menumanager"))) ||
            !(toolManager = static_cast<ToolManager*>(
                  make<IToolManager>("orla.toolmanager", "toolmanager"))) ||
            !(statusManager = static_cast<StatusManager*>(
                  make<IStatusManager>("orla.statusmanager", "statusmanager"))) ||
            !(propertyContainer =
                  make<IPropertyContainer>("orla.propertycontainer", "propertycontainer"))) {
            return;
        }
        propertyContainer->hide();
    }();

    // Without the host's global theme, every colour stays an invalid QColor.
    const auto* global = findHostObject<XQ::Theme>("orlaThemeGlobal");
    QColor colours[4];
    // The colours are passed by position to setTabWidgetColor, so this order is the order of its
    // parameters.
    const char* names[4] = {"BackgroundColor_4", "BackgroundColor_3", "BackgroundColor_5",
                            "Color_Brand_6"};
    for (int i = 0; i < 4; ++i) {
        colours[i] = global ? global->color(names[i]) : QColor();
    }
    if (mainWindow) {
        mainWindow->setTabWidgetColor(colours[0], colours[1], colours[2], colours[3]);
    }
    if (mainLayout) {
        mainLayout->setTabWidgetColor(colours[0], colours[1], colours[2], colours[3]);
    }
    qInfo() << "++plugin++ coreplugin systemReady end!";
}

void CorePluginPrivate::systemRun() {
    qInfo() << "++plugin++ coreplugin systemRun start!";
    QRect screen;
    if (const auto* area = findHostObject<IOutputArea>("renderfacade")) {
        screen = area->outputRect();
    }
    if (mainWindow) {
        mainWindow->init(screen);
    }
    if (mainLayout) {
        // setLayoutMgr must come before initActions, which wires the dialogs and the restore
        // button only to a layout already set. translateLanguage must come after it, since the
        // texts go onto the buttons it makes.
        actionManager = std::make_unique<ActionManager>();
        actionManager->setLayoutMgr(mainLayout);
        actionManager->initActions();
        actionManager->translateLanguage();
        mainLayout->initLayout();
    }
    // A missing output manager or shortcut manager ends the run here, leaving the buttons without
    // bound shortcuts and with no primary-screen hookup.
    const auto* outputs = findHostObject<IPhysicsOutputMgrs>("physicsoutputmgr");
    if (!outputs) {
        qWarning().noquote() << missing("physicsoutputmgr");
        return;
    }
    auto* shortCuts = findHostObject<settings::ShortCutMgr>("settingsshortcutmanager");
    if (!shortCuts) {
        qCritical().noquote() << missing("settingsshortcutmanager");
        return;
    }
    if (actionManager) {
        actionManager->setShortCutMgr(shortCuts);
    }
    if (const auto* links = findHostObject<ILinkMgrFacade>("linkmgrfacade")) {
        localAddress = QString::fromStdString(links->localAddress());
    }
    const auto shared = outputs->sharedInterface();
    if (!shared) {
        qWarning() << "nullptr == sharedPhysicsOutputMgr";
        return;
    }
    // The window only queues its work, whatever thread the signal comes on.
    primaryScreen = shared->primaryScreenChanged.connect(
        [window = static_cast<IMainWindow*>(mainWindow),
         address = localAddress.toStdString()](const std::string& screenAddress) {
            // The address is copied at connect time, so a later change of localAddress is not
            // seen; only a primary screen on this machine reaches the window.
            if (window && screenAddress == address) {
                window->onPrimaryScreenChange(screenAddress);
            }
        });
    qInfo() << "++plugin++ coreplugin systemRun end!";
}

void CorePluginPrivate::systemStop() {
    qInfo() << "++plugin++ coreplugin systemStop start!";
    // Disconnecting first keeps the output manager's thread from calling into a window that is
    // about to be released.
    primaryScreen.disconnect();
    PluginContext& context = PluginContext::instance();
    // Releases each object as the pointer type its component handed out, then nulls the member so
    // later handlers skip it.
    const auto release = [&context](auto*& object, auto* asRegistered) {
        context.release(asRegistered);
        object = nullptr;
    };
    release(theme, theme);
    release(core, static_cast<ICore*>(core));
    // The window drops its menu button and tab contents before it is released.
    if (mainWindow) {
        mainWindow->deleteMenuBtn();
        mainWindow->clearTabWidget();
    }
    release(mainWindow, static_cast<IMainWindow*>(mainWindow));
    release(mainLayout, static_cast<IMainLayout*>(mainLayout));
    release(menuManager, static_cast<IMenuManager*>(menuManager));
    release(toolManager, static_cast<IToolManager*>(toolManager));
    release(statusManager, static_cast<IStatusManager*>(statusManager));
    qInfo() << "++plugin++ coreplugin systemStop end!";
}

// Clears the current property first; with no layout, the failure is only logged and nothing is
// saved.
void CorePluginPrivate::saveLayout() {
    if (propertyContainer) {
        propertyContainer->setCurrentProperty(kNoProperty, nullptr);
    }
    if (!mainLayout) {
        qCritical() << "_layoutMgr is nullptr, the current layout file could not be saved!!!!";
        return;
    }
    mainLayout->updateInitLayout();
}

void CorePluginPrivate::onLanguageSwitched(QString language) {
    // zh_CN selects Qt's Chinese translation, and every other language gets the English one.
    const QString file =
        QCoreApplication::applicationDirPath() + qutils::sharePath() +
        (language == QLatin1String("zh_CN") ? "/language/qm/qt_zh_CN.qm" : "/language/qm/qt_en.qm");
    // The old translator is removed before reloading, and the new one is installed only if the
    // file loaded.
    QCoreApplication::removeTranslator(&qtTranslator);
    if (qtTranslator.load(file)) {
        QCoreApplication::installTranslator(&qtTranslator);
    }
    // The layout translator switches before translateLanguage reads from it.
    layout::LayoutTranslateManager::instance().translator().switchLanguage(language);
    if (actionManager) {
        actionManager->translateLanguage();
    }
    if (mainLayout) {
        mainLayout->setCurrentLanguage(language);
    }
}

CorePlugin::CorePlugin(QObject* parent)
    : QObject(parent), _d(std::make_unique<CorePluginPrivate>()) {
    CorePluginPrivate* d = _d.get();
    // Adapts a task with no arguments into a handler that ignores the message and answers null.
    const auto handled = [](auto work) {
        return [work](const tkp::IMessage*) -> const tkp::IMessage* {
            work();
            return nullptr;
        };
    };
    d->handlers[tkp::messages::kSystemReady] = handled([d] { d->systemReady(); });
    d->handlers[tkp::messages::kSystemRun] = handled([d] { d->systemRun(); });
    d->handlers[tkp::messages::kSystemStop] = handled([d] { d->systemStop(); });
    d->handlers[tkp::messages::kSystemShutdown] = handled([] {
        qInfo() << "++plugin++ coreplugin systemShutdown start!";
        qInfo() << "++plugin++ coreplugin systemShutdown end!";
    });
    d->handlers[tkp::messages::kLanguageSwitched] =
        [d](const tkp::IMessage* message) -> const tkp::IMessage* {
        // Queued, so the switch runs on this object's thread after the handler returns. The text
        // is copied into the QString argument first, so the message need not outlive the call.
        QMetaObject::invokeMethod(d, "onLanguageSwitched", Qt::QueuedConnection,
                                  Q_ARG(QString, QString::fromLatin1(message->text())));
        return nullptr;
    };
    d->handlers[tkp::messages::kThemeChanged] =
        [d](const tkp::IMessage* message) -> const tkp::IMessage* {
        // Emitted directly; the connection made in CorePluginPrivate's constructor decides the
        // thread init runs on.
        Q_EMIT d->themeChanged(QString::fromLatin1(message->text()));
        return nullptr;
    };
}

CorePlugin::~CorePlugin() = default;

const tkp::IMessage* CorePlugin::handleMessage(const tkp::IMessage* message) {
    if (!message) {
        return nullptr;
    }
    // find, unlike operator[], adds no entry for an unknown identifier.
    const auto handler = _d->handlers.find(message->id());
    return handler == _d->handlers.end() ? nullptr : handler->second(message);
}

}  // namespace orla::core
