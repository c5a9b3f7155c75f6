#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tkp/plugin.h"

namespace tkp {

// The plug-in framework: loads plug-in files, keeps their components and the named objects,
// and sends messages to every plug-in object that handles them, in the order the plug-ins were
// added. When the framework goes, the objects plug-ins made are destroyed newest first, then
// the plug-in objects, then the host's objects; the plug-in files are unloaded last.
//
// Everything runs on the calling thread; a host drives the framework from its GUI thread.
class Framework final : public IPluginContext {
public:
    Framework();
    ~Framework() override;
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    // Loads the plug-in file and adds it. False, with *error set, when the file cannot be
    // loaded, lacks an export, was built for another framework version, or names a component
    // another plug-in has.
    bool loadPlugin(const std::string& path, std::string* error);
    // Adds a plug-in that is part of the host program (its two exports called directly).
    bool addPlugin(PluginInfoFunction info, PluginInitFunction init, std::string* error);

    // A host's own object, found by name; `destroy` (optional) runs when the framework goes.
    // False when the name is taken.
    bool registerObject(const std::string& name, void* object,
                        std::function<void(void*)> destroy = {});

    // Sends the message to every plug-in object with a message handler, in order.
    void sendMessage(const IMessage& message);
    void sendMessage(int32_t id, const std::string& text = {});

    // The plug-ins added, by id, with their version.
    std::string pluginVersion(const std::string& pluginId) const;

    void* CreateNamedObject(const char* componentId, const char* name, void* reserved1,
                            void* reserved2, void* reserved3, int flags) override;
    void* FindObject(const char* name) override;
    void ReleaseObject(void* object, int reserved1, int reserved2) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace tkp
