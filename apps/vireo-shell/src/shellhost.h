#pragma once

#include <memory>
#include <string>

#include <QString>

namespace orla::core {
class IMainWindow;
}

namespace vireo::shell {

// The host around the core plug-in: the plug-in framework, the host's own named objects
// (global theme, output area, physical outputs, links, shortcut manager), the core plug-in and
// the shell's demo panels, driven through the framework's lifecycle.
class ShellHost {
public:
    ShellHost();
    ~ShellHost();
    ShellHost(const ShellHost&) = delete;
    ShellHost& operator=(const ShellHost&) = delete;

    // Loads the core plug-in file and sends systemReady and systemRun. False, with *error
    // set, when the plug-in cannot be loaded or gives no main window.
    bool start(const QString& corePluginFile, QString* error);
    // Switches the language of every plug-in (e.g. "zh_CN").
    void switchLanguage(const QString& language);
    // systemStop and systemShutdown; safe to call twice.
    void stop();

    orla::core::IMainWindow* mainWindow() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::shell
