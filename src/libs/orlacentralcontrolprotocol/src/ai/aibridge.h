#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <vireo/aiassistant/iaicontroller.h>
#include <sigslot/signal.hpp>

#include "core/servicecontext.h"
#include "output/globaloutput.h"
#include "resources/networkmedia.h"
#include "resources/resourcelookup.h"

namespace orla::centralcontrol {

// What each agent command asks for.
enum AgentCmdType : int32_t {
    kAgentImport = 0,
    kAgentPlay = 1,
    kAgentBlockScreenOn = 2,
    kAgentBlockScreenOff = 3,
    kAgentExWindowHide = 4,
    kAgentExWindowShow = 5,
    kAgentTestScreenOn = 6,
    kAgentTestScreenOff = 7,
    // A layer of a program: played on its own, stopped, removed.
    kAgentLayerPlay = 8,
    kAgentLayerStop = 9,
    kAgentLayerRemove = 10,
    // The volume of a layer's media, or the master volume for program number 0.
    kAgentVolume = 11,
    // Wait for a network media, then do with it what the command's target says.
    kAgentAwaitMedia = 999,
};

// The host's AI assistant, carried out with the services the controllers' requests use: its
// commands run on the host thread in the order given, and it is told the resources it may
// name once it asks, and again on every change of them from then on.
class AiBridge {
public:
    AiBridge(const ServiceContext& context, const ResourceLookup& lookup,
             NetworkMedia& networkMedia, const GlobalOutput& globalOutput)
        : _context(context),
          _lookup(lookup),
          _networkMedia(networkMedia),
          _globalOutput(globalOutput) {}

    // Host thread: listens to the assistant, or stops listening (null).
    void attach(const std::shared_ptr<vireo::aiassistant::IAiController>& controller);
    // Any thread: a resource came or went.
    void resourcesChanged();

    // Host thread.
    void process(const std::vector<vireo::aiassistant::AgentCmd>& cmds);

private:
    // Host thread: marks the list requested and tells the assistant every resource.
    void sendResources();

    void import(const vireo::aiassistant::AgentCmd& cmd) const;
    void play(const vireo::aiassistant::AgentCmd& cmd) const;
    void awaitMedia(const vireo::aiassistant::AgentCmd& cmd);
    // Types kAgentLayerPlay to kAgentVolume.
    void aicontrollerControlProg(const vireo::aiassistant::AgentCmd& cmd) const;
    void setMasterVolume(int32_t volume) const;

    const ServiceContext& _context;
    const ResourceLookup& _lookup;
    NetworkMedia& _networkMedia;
    const GlobalOutput& _globalOutput;
    std::atomic<bool> _resourcesRequested{false};
    sigslot::scoped_connection _commands;
    sigslot::scoped_connection _widgetShown;
    sigslot::scoped_connection _resourceList;
};

}  // namespace orla::centralcontrol
