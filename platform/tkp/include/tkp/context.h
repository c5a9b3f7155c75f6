#pragma once

namespace tkp {

// What a plug-in asks of the framework: named objects, made from any plug-in's components or
// registered by the host, found by name and given back. Objects travel as void*: each is
// found as the type its maker registered, which its users know.
class IPluginContext {
public:
    virtual ~IPluginContext() = default;

    // Makes an object of the component and registers it under `name`; null when the component
    // is unknown, the name taken or the component makes nothing. The further arguments are
    // reserved (null, null, null, 0).
    virtual void* CreateNamedObject(const char* componentId, const char* name, void* reserved1,
                                    void* reserved2, void* reserved3, int flags) = 0;
    // The object registered under `name`, or null.
    virtual void* FindObject(const char* name) = 0;
    // Forgets the object's name and destroys it, if the framework made it (a host's object is
    // only forgotten). Unknown objects are ignored.
    virtual void ReleaseObject(void* object, int reserved1, int reserved2) = 0;
};

}  // namespace tkp
