#pragma once

// What a plug-in file exports, and what the framework hands it.
//
// A plug-in exports, with C linkage:
//   const tkp::PluginInfo* pluginfo();            its descriptor, static, never freed
//   void pluginit(tkp::IPluginContext* context);  the framework's context, kept for later
// The framework reads the descriptor, registers the components, calls pluginit, and then
// creates the component whose id is the plug-in's own: the plug-in object, which receives the
// framework's messages when it has a message handler.

#include <functional>

#include "tkp/context.h"
#include "tkp/message.h"

namespace tkp {

// The framework version a plug-in is built against; a plug-in of another one is refused.
inline constexpr char kFrameworkVersion[] = "0.1";

// One kind of object a plug-in can make.
struct ComponentInfo {
    std::function<void*()> create;
    // Deletes what create made (through its virtual destructor); nothing for null.
    std::function<void(void*)> destroy;
    // The object's message handler, null when it has none (or for null).
    std::function<IMessageHandler*(void*)> messageHandler;
    const char* id;
    const char* metadata;
};

struct PluginInfo {
    const char* frameworkVersion;
    // Null-terminated.
    ComponentInfo** components;
    const char* id;
    const char* version;
    const char* metadata;
};

using PluginInfoFunction = const PluginInfo* (*)();
using PluginInitFunction = void (*)(IPluginContext*);

}  // namespace tkp

#define TKP_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
