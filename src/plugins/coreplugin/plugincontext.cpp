/*
 * Forwards the making, finding and releasing of objects to the one framework context of the
 * process, while one is set.
 */
#include "plugincontext.h"

namespace orla::core {

PluginContext& PluginContext::instance() {
    static PluginContext holder;
    return holder;
}

void* PluginContext::createNamedObject(const char* componentId, const char* name) const {
    // The atomic is loaded once into a local, so the null check and the call use the same pointer.
    tkp::IPluginContext* context = _context;
    return context ? context->CreateNamedObject(componentId, name, nullptr, nullptr, nullptr, 0)
                   : nullptr;
}

void* PluginContext::findObject(const char* name) const {
    tkp::IPluginContext* context = _context;
    return context ? context->FindObject(name) : nullptr;
}

void PluginContext::release(void* object) const {
    if (tkp::IPluginContext* context = _context; context && object) {
        context->ReleaseObject(object, 0, 0);
    }
}

}  // namespace orla::core
