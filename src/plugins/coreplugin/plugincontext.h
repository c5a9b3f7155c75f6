#pragma once

#include <atomic>

#include <tkp/context.h>

namespace orla::core {

// The framework's context the plug-in was given (pluginit), for every component of the
// plug-in. Without one, every making, finding and releasing of named objects is skipped.
class PluginContext {
public:
    static PluginContext& instance();

    void set(tkp::IPluginContext* context) { _context = context; }
    tkp::IPluginContext* get() const { return _context; }

    // The new object registered under `name`, or null.
    void* createNamedObject(const char* componentId, const char* name) const;
    // The object registered under `name`, as the type its maker registered; null when there
    // is none.
    template <typename Object>
    Object* find(const char* name) const {
        return static_cast<Object*>(findObject(name));
    }
    void* findObject(const char* name) const;
    void release(void* object) const;

private:
    std::atomic<tkp::IPluginContext*> _context{nullptr};
};

}  // namespace orla::core
