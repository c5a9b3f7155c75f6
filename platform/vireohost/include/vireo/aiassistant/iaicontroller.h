#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <sigslot/signal.hpp>

namespace vireo::aiassistant {

// One step of what the assistant understood a user to want.
struct AgentCmd {
    // What to do: import, play, block screen, extension window, test screen, layer control,
    // volume, or wait for a media (the bridge of the control service gives each number its
    // meaning).
    int32_t type = 0;
    // The resource the command is about: its identifier in decimal, its path or its name.
    std::string text;
    // Counted from 1, as controllers number them.
    int32_t programNumber = 0;
    int32_t layerNumber = 0;
    // A fraction 0 to 1 (volume).
    double value = 0.0;
    // For a media still being fetched: what to do with it once it is there, and its volume.
    int32_t targetKind = 0;
    int32_t volume = 100;
};

// A pair of texts describing one resource to the assistant.
using ResourcePair = std::pair<std::string, std::string>;

// The host's assistant: it turns a spoken or typed request into agent commands.
class IAiController {
public:
    virtual ~IAiController() = default;

    // The resources the assistant may name, replacing the list it had.
    virtual void setResources(const std::vector<ResourcePair>& resources) = 0;

    // Commands to carry out, in order; emitted on any thread.
    sigslot::signal<std::vector<AgentCmd>> agentCmds;
    // The assistant's window opened: it wants the resource list.
    sigslot::signal<> aiWidgetShow;
};

}  // namespace vireo::aiassistant
