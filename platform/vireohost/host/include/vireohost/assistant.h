#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <vireo/aiassistant/iaicontroller.h>

namespace vireo::host {

// The AI assistant of the replacement host: it understands nothing by itself, but carries
// agent commands given to it as JSON (from the operator's console or a test) to whoever
// listens, and keeps the resource list it is told.
//
// The JSON is one command object or an array of them:
//   {"type": 1, "text": "20001", "program": 1, "layer": 2, "value": 0.5,
//    "target": 0, "volume": 80}
// "type" is required; the other keys default as AgentCmd does.
class Assistant final : public vireo::aiassistant::IAiController {
public:
    // Any thread.
    void setResources(const std::vector<vireo::aiassistant::ResourcePair>& resources) override;
    std::vector<vireo::aiassistant::ResourcePair> resources() const;

    // Emits the commands on agentCmds, in the calling thread.
    void issue(const std::vector<vireo::aiassistant::AgentCmd>& cmds);
    // As when its window opens: asks for the resource list (aiWidgetShow).
    void open();

    // The commands of a JSON text; nothing, with *problem set, when it is not valid.
    static std::optional<std::vector<vireo::aiassistant::AgentCmd>> parseCommands(
        const std::string& json, std::string* problem);

private:
    mutable std::mutex _mutex;
    std::vector<vireo::aiassistant::ResourcePair> _resources;
};

}  // namespace vireo::host
