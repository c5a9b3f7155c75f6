#pragma once

// What the plug-in asks of the host's own named objects. The host registers each under its
// name as a pointer to the interface here: "renderfacade" (IOutputArea), "physicsoutputmgr"
// (IPhysicsOutputMgrs), "linkmgrfacade" (ILinkMgrFacade); besides them "orlaThemeGlobal" (an
// XQ::Theme) and "settingsshortcutmanager" (an orla::settings::ShortCutMgr).

#include <memory>
#include <string>

#include <QRect>

#include <sigslot/signal.hpp>

namespace orla::core {

// The renderer: where the outputs show, on the desktop.
class IOutputArea {
public:
    virtual ~IOutputArea() = default;
    virtual QRect outputRect() const = 0;
};

// The physical outputs: which machine's screen is the primary one.
class IPhysicsOutputMgr {
public:
    virtual ~IPhysicsOutputMgr() = default;
    // (the address of the machine whose screen became primary), on any thread.
    sigslot::signal<std::string> primaryScreenChanged;
};

// The holder of the physical-output manager, which it shares.
class IPhysicsOutputMgrs {
public:
    virtual ~IPhysicsOutputMgrs() = default;
    virtual std::shared_ptr<IPhysicsOutputMgr> sharedInterface() const = 0;
};

// The links to other machines: this machine's address among them.
class ILinkMgrFacade {
public:
    virtual ~ILinkMgrFacade() = default;
    virtual std::string localAddress() const = 0;
};

}  // namespace orla::core
