/*
 * Hosts the core plug-in. start registers the host's own objects under the names the core looks
 * up, loads the core file and adds the demo plug-in. It then sends system-ready, sets the global
 * theme from the core's theme path and sends system-run. The main window is then looked up by
 * name. stop sends stop and shutdown once, whether it is called by the caller or by the
 * destructor.
 */
#include "shellhost.h"

#include <QGuiApplication>
#include <QScreen>

#include <hostobjects.h>
#include <icore.h>
#include <mainwindow/imainwindow.h>
#include <orlasettingswidgets/shortcutmgr.h>
#include <tkp/framework.h>
#include <xqtheme/theme.h>

#include "demoplugin.h"

namespace vireo::shell {

namespace {

// The host's objects the core plug-in asks for.
struct HostObjects final : orla::core::IOutputArea,
                           orla::core::IPhysicsOutputMgrs,
                           orla::core::ILinkMgrFacade {
    QRect outputRect() const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // With no primary screen, a 1280 x 720 area stands in.
        return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
    }
    std::shared_ptr<orla::core::IPhysicsOutputMgr> sharedInterface() const override {
        // Each call hands out the same shared manager.
        return outputs;
    }
    std::string localAddress() const override { return "127.0.0.1"; }

    std::shared_ptr<orla::core::IPhysicsOutputMgr> outputs =
        std::make_shared<orla::core::IPhysicsOutputMgr>();
    orla::settings::ShortCutMgr shortCuts;
    XQ::Theme theme{QStringLiteral("global")};
};

}  // namespace

struct ShellHost::Impl {
    HostObjects host;
    // After the host's objects, which it outlives the plug-ins' use of.
    tkp::Framework framework;
    bool running = false;
};

ShellHost::ShellHost() : _impl(std::make_unique<Impl>()) {}

ShellHost::~ShellHost() {
    stop();
}

bool ShellHost::start(const QString& corePluginFile, QString* error) {
    HostObjects& host = _impl->host;
    tkp::Framework& framework = _impl->framework;
    // Each cast selects the base the name stands for; with three bases, these pointers can differ
    // from &host and from each other.
    framework.registerObject("renderfacade", static_cast<orla::core::IOutputArea*>(&host));
    framework.registerObject("physicsoutputmgr",
                             static_cast<orla::core::IPhysicsOutputMgrs*>(&host));
    framework.registerObject("linkmgrfacade", static_cast<orla::core::ILinkMgrFacade*>(&host));
    framework.registerObject("settingsshortcutmanager", &host.shortCuts);
    framework.registerObject("orlaThemeGlobal", &host.theme);

    std::string problem;
    // If either plug-in fails, no message is sent and running stays false, so stop does nothing.
    if (!framework.loadPlugin(corePluginFile.toStdString(), &problem) ||
        !framework.addPlugin(&demoPluginInfo, &demoPluginInit, &problem)) {
        *error = QString::fromStdString(problem);
        return false;
    }
    // System-ready is when DemoPlugin creates its panels. The theme is then changed only if the
    // core registered an object named orlaCore.
    framework.sendMessage(tkp::messages::kSystemReady);
    // The global theme is the core's theme folder, whose colours the tab widgets take.
    if (auto* core = static_cast<orla::core::ICore*>(framework.FindObject("orlaCore"))) {
        XQ::changeTheme(&host.theme, {}, core->themePath() + "/core");
    }
    framework.sendMessage(tkp::messages::kSystemRun);
    // Set before the main-window check, so a start that fails there is still stopped and shut down
    // by the destructor.
    _impl->running = true;
    if (!mainWindow()) {
        *error = QStringLiteral("the core plug-in made no main window");
        return false;
    }
    return true;
}

void ShellHost::switchLanguage(const QString& language) {
    _impl->framework.sendMessage(tkp::messages::kLanguageSwitched, language.toStdString());
}

void ShellHost::stop() {
    // Makes a second call, such as the destructor's after main's, return without sending the
    // messages again.
    if (!_impl->running) {
        return;
    }
    _impl->running = false;
    _impl->framework.sendMessage(tkp::messages::kSystemStop);
    _impl->framework.sendMessage(tkp::messages::kSystemShutdown);
}

orla::core::IMainWindow* ShellHost::mainWindow() const {
    return static_cast<orla::core::IMainWindow*>(_impl->framework.FindObject("orlaMainWindow"));
}

}  // namespace vireo::shell
