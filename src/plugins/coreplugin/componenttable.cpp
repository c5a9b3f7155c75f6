// The plug-in's exports: its descriptor with the ten components, and the context it is given.

#include <tkp/plugin.h>

#include <orlawidgets/menubutton.h>

#include "core.h"
#include "coreplugin.h"
#include "mainlayout/mainlayout.h"
#include "mainwindow/mainwindow.h"
#include "managers/managers.h"
#include "managers/propertycontainer.h"
#include "plugincontext.h"
#include "theme/theme.h"

namespace orla::core {

namespace {

// Metadata of the components that state no interface.
constexpr char kPlainMetadata[] = "{\"end\":0 }\r\n";

// A component making `Concrete`, handed out (and destroyed) as the `Interface` its users know.
template <typename Concrete, typename Interface>
tkp::ComponentInfo componentOf(const char* id, const char* metadata = kPlainMetadata) {
    // The creator upcasts to Interface before erasing the type, and the deleter casts back to that
    // same type. Users must therefore cast the void* to Interface, never to Concrete. These
    // components have no message handler.
    return {[]() -> void* { return static_cast<Interface*>(new Concrete); },
            [](void* object) { delete static_cast<Interface*>(object); },
            [](void*) -> tkp::IMessageHandler* { return nullptr; }, id, metadata};
}

// The plug-in object itself; its handler hook hands it back as the IMessageHandler that receives
// the framework's messages.
tkp::ComponentInfo gCorePlugin{
    []() -> void* { return new CorePlugin; },
    [](void* object) { delete static_cast<CorePlugin*>(object); },
    [](void* object) -> tkp::IMessageHandler* { return static_cast<CorePlugin*>(object); },
    "orla.coreplugin",
    "{\"interface\":orla::tkputils::constants::COMP_INTERFACE_SPLASHSCREEN_NAME,\r\n\"end\":0 "
    "}\r\n"};
// Core is handed out as ICore, so the plug-in makes it as ICore and casts down to Core.
tkp::ComponentInfo gCore = componentOf<Core, ICore>("orla.core");
tkp::ComponentInfo gMainWindow = componentOf<MainWindow, IMainWindow>("orla.mainwindow");
tkp::ComponentInfo gMainLayout = componentOf<MainLayout, IMainLayout>("orla.mainlayout");
tkp::ComponentInfo gTheme = componentOf<Theme, Theme>("orla.core.theme");
tkp::ComponentInfo gMenuManager = componentOf<MenuManager, IMenuManager>("orla.menumanager");
tkp::ComponentInfo gMenuButton =
    componentOf<widgets::MenuButton, widgets::MenuButton>("orla.menubutton");
tkp::ComponentInfo gToolManager = componentOf<ToolManager, IToolManager>("orla.toolmanager");
tkp::ComponentInfo gStatusManager =
    componentOf<StatusManager, IStatusManager>("orla.statusmanager");
tkp::ComponentInfo gPropertyContainer =
    componentOf<PropertyContainer, IPropertyContainer>("orla.propertycontainer");

// The null entry ends the list.
tkp::ComponentInfo* gComponents[] = {
    &gCorePlugin, &gCore,        &gMainWindow,    &gMainLayout,        &gTheme, &gMenuManager,
    &gMenuButton, &gToolManager, &gStatusManager, &gPropertyContainer, nullptr,
};

const tkp::PluginInfo gInfo{"0.1", gComponents, "orla.coreplugin", "2.3.0", "{\"end\":0 }"};

}  // namespace

}  // namespace orla::core

// The framework reads this descriptor to learn the plug-in's components.
TKP_PLUGIN_EXPORT const tkp::PluginInfo* pluginfo() {
    return &orla::core::gInfo;
}

// Stores the framework's context in the singleton through which every find and createNamedObject
// of the plug-in goes, so this must run before any of them.
TKP_PLUGIN_EXPORT void pluginit(tkp::IPluginContext* context) {
    orla::core::PluginContext::instance().set(context);
}
