/*
 * Loads plug-ins, either from shared files through dlopen or from the host program, and keeps
 * their components in a map by id and the named objects in a list in the order they were made.
 * Impl::add checks a descriptor in full before changing anything, then registers its components,
 * calls the plug-in's init and creates its plug-in object, whose message handler sendMessage later
 * calls. CreateNamedObject and registerObject append to the same object list, which FindObject and
 * ReleaseObject search linearly. The destructor undoes this in a fixed order that keeps each
 * plug-in's code loaded until everything it made has been destroyed.
 */
#include "tkp/framework.h"

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <vector>

#include <tkspdlog/tklog.h>

namespace tkp {

namespace {

// A plug-in added to the framework, with its plug-in object.
struct Plugin {
    std::string id;
    std::string version;
    // The loaded file; null for a plug-in of the host program.
    void* library = nullptr;
    // The component whose id equals the plug-in's id; it stays null when there is none, and then
    // the plug-in has no plug-in object and receives no messages.
    const ComponentInfo* entry = nullptr;
    void* object = nullptr;
    IMessageHandler* handler = nullptr;
};

struct NamedObject {
    std::string name;
    void* object = nullptr;
    // Empty for a host's object the framework does not own.
    std::function<void(void*)> destroy;
    // Registered by the host: it outlives every plug-in object, which may use it to the end.
    bool host = false;
};

// Turns every null C string from a descriptor or caller into "", so the comparisons and messages
// below never read a null pointer.
std::string textOf(const char* text) {
    return text ? text : "";
}

}  // namespace

struct Framework::Impl {
    bool add(PluginInfoFunction info, PluginInitFunction init, void* library, std::string* error,
             Framework& context) {
        const PluginInfo* descriptor = info ? info() : nullptr;
        if (!descriptor || !init) {
            *error = "the plug-in has no descriptor or no init function";
            return false;
        }
        // An exact string match: a descriptor with a null version becomes "" and is refused.
        if (textOf(descriptor->frameworkVersion) != kFrameworkVersion) {
            *error = "plug-in '" + textOf(descriptor->id) + "' is built for framework version " +
                     textOf(descriptor->frameworkVersion) + ", not " + kFrameworkVersion;
            return false;
        }
        // Every id is checked before any is registered, so a refused plug-in leaves the components
        // map unchanged. An id is refused when it is empty, already held by an earlier plug-in, or
        // offered twice in this descriptor.
        std::vector<const ComponentInfo*> offered;
        for (ComponentInfo** at = descriptor->components; at && *at; ++at) {
            const std::string id = textOf((*at)->id);
            if (id.empty() || components.count(id) ||
                std::any_of(offered.begin(), offered.end(),
                            [&id](const ComponentInfo* c) { return c->id == id; })) {
                *error = "plug-in '" + textOf(descriptor->id) + "' offers component '" + id +
                         "', which is empty or taken";
                return false;
            }
            offered.push_back(*at);
        }
        // For a descriptor "a" with components "a" and "b", both ids are registered and entry
        // points at "a".
        Plugin plugin{textOf(descriptor->id), textOf(descriptor->version), library};
        for (const ComponentInfo* component : offered) {
            components[component->id] = component;
            if (plugin.id == component->id) {
                plugin.entry = component;
            }
        }
        // Called after the components are registered, so the plug-in's init can already make its
        // own components through the context.
        init(&context);
        if (plugin.entry && plugin.entry->create) {
            plugin.object = plugin.entry->create();
            plugin.handler = plugin.entry->messageHandler
                                 ? plugin.entry->messageHandler(plugin.object)
                                 : nullptr;
        }
        TK_INFO("plug-in '{}' {} added, {} components", plugin.id, plugin.version, offered.size());
        plugins.push_back(std::move(plugin));
        return true;
    }

    // Destroys the named objects of one kind (host or made), newest first.
    void destroyObjects(bool host) {
        // Walks down from the back so that erasing an element does not shift the ones still to
        // visit; the post-decrement test also ends at once on an empty list.
        for (auto at = objects.size(); at-- > 0;) {
            if (objects[at].host != host) {
                continue;
            }
            const NamedObject gone = std::move(objects[at]);
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(at));
            if (gone.destroy) {
                gone.destroy(gone.object);
            }
        }
    }

    std::vector<Plugin> plugins;
    std::map<std::string, const ComponentInfo*> components;
    // In the order they were made.
    std::vector<NamedObject> objects;
};

Framework::Framework() : _impl(std::make_unique<Impl>()) {}

Framework::~Framework() {
    // The objects plug-ins made, then the plug-in objects, then the host's objects, and only
    // then the plug-ins' code.
    _impl->destroyObjects(false);
    // Newest plug-in first, the reverse of the order in which they were added.
    for (auto plugin = _impl->plugins.rbegin(); plugin != _impl->plugins.rend(); ++plugin) {
        if (plugin->entry && plugin->entry->destroy) {
            plugin->entry->destroy(plugin->object);
        }
    }
    _impl->destroyObjects(true);
    _impl->components.clear();
    for (auto plugin = _impl->plugins.rbegin(); plugin != _impl->plugins.rend(); ++plugin) {
        if (plugin->library) {
            ::dlclose(plugin->library);
        }
    }
}

bool Framework::loadPlugin(const std::string& path, std::string* error) {
    // With RTLD_NOW, unresolved symbols fail here instead of on a later call.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        *error = "cannot load " + path + ": " + textOf(::dlerror());
        return false;
    }
    const auto info = reinterpret_cast<PluginInfoFunction>(::dlsym(library, "pluginfo"));
    const auto init = reinterpret_cast<PluginInitFunction>(::dlsym(library, "pluginit"));
    if (!info || !init) {
        *error = path + " is not a plug-in: it does not export pluginfo and pluginit";
        ::dlclose(library);
        return false;
    }
    if (!_impl->add(info, init, library, error, *this)) {
        ::dlclose(library);
        return false;
    }
    return true;
}

bool Framework::addPlugin(PluginInfoFunction info, PluginInitFunction init, std::string* error) {
    return _impl->add(info, init, nullptr, error, *this);
}

bool Framework::registerObject(const std::string& name, void* object,
                               std::function<void(void*)> destroy) {
    // Stored objects are never null and names never empty, which is what lets FindObject and
    // ReleaseObject treat null and "" as not found.
    if (name.empty() || !object || FindObject(name.c_str())) {
        TK_WARN("cannot register object '{}': no object, or the name is empty or taken", name);
        return false;
    }
    _impl->objects.push_back({name, object, std::move(destroy), true});
    return true;
}

void Framework::sendMessage(const IMessage& message) {
    // Plug-ins are visited in the order they were added; a handler's answer is discarded.
    for (const Plugin& plugin : _impl->plugins) {
        if (plugin.handler) {
            plugin.handler->handleMessage(&message);
        }
    }
}

void Framework::sendMessage(int32_t id, const std::string& text) {
    sendMessage(Message(id, text));
}

std::string Framework::pluginVersion(const std::string& pluginId) const {
    // The first plug-in added with that id; an unknown id gives an empty string.
    for (const Plugin& plugin : _impl->plugins) {
        if (plugin.id == pluginId) {
            return plugin.version;
        }
    }
    return {};
}

void* Framework::CreateNamedObject(const char* componentId, const char* name, void*, void*, void*,
                                   int) {
    const auto component = _impl->components.find(textOf(componentId));
    if (component == _impl->components.end() || !component->second->create) {
        TK_WARN("no component '{}' to make '{}' of", textOf(componentId), textOf(name));
        return nullptr;
    }
    // FindObject also turns a null name into "", so a null name is refused here as well.
    if (textOf(name).empty() || FindObject(name)) {
        TK_WARN("an object named '{}' exists already", textOf(name));
        return nullptr;
    }
    void* object = component->second->create();
    // A null result is returned but not registered, so nothing needs releasing.
    if (object) {
        // The destroy function is copied from the component, so the framework destroys this object
        // when it is released or when the framework goes.
        _impl->objects.push_back({name, object, component->second->destroy, false});
    }
    return object;
}

void* Framework::FindObject(const char* name) {
    const std::string wanted = textOf(name);
    for (const NamedObject& named : _impl->objects) {
        if (named.name == wanted) {
            return named.object;
        }
    }
    return nullptr;
}

void Framework::ReleaseObject(void* object, int, int) {
    const auto named =
        std::find_if(_impl->objects.begin(), _impl->objects.end(),
                     [object](const NamedObject& candidate) { return candidate.object == object; });
    if (!object || named == _impl->objects.end()) {
        return;
    }
    // Taken out first, so that a destructor releasing other objects finds the list whole.
    const NamedObject released = std::move(*named);
    _impl->objects.erase(named);
    // A host object registered with a destroy function is destroyed here as well; one registered
    // without a destroy function is only removed from the list.
    if (released.destroy) {
        released.destroy(released.object);
    }
}

}  // namespace tkp
