/*
 * Connects the host's AI assistant to the service. attach hooks the assistant's command and widget
 * signals, each posting its work to the host thread, and forwards the proxy's aiResourcesChanged
 * signal to the assistant. sendResources fills that signal with each resource's name and id, and
 * resourcesChanged repeats this only after the widget has first asked for the list.
 */
#include "ai/aibridge.h"

#include <string>
#include <utility>

#include <tkspdlog/tklog.h>

namespace orla::centralcontrol {

using vireo::aiassistant::AgentCmd;
using vireo::aiassistant::IAiController;
using vireo::aiassistant::ResourcePair;

void AiBridge::attach(const std::shared_ptr<IAiController>& controller) {
    // Dropping the old connections first means a repeated attach, or a null one, replaces the
    // earlier listeners instead of adding to them.
    _commands.disconnect();
    _widgetShown.disconnect();
    _resourceList.disconnect();
    if (!controller) {
        return;
    }
    _commands = controller->agentCmds.connect([this](std::vector<AgentCmd> cmds) {
        POST_TO_HOST(_context, "aiControllerAgentCmdsFunc",
                     [this, cmds = std::move(cmds)] { process(cmds); });
    });
    _widgetShown = controller->aiWidgetShow.connect([this] {
        POST_TO_HOST(_context, "aiControllerAiWidgetShow", [this] { sendResources(); });
    });
    _resourceList = _context.proxy().aiResourcesChanged.connect(
        [assistant =
             std::weak_ptr<IAiController>(controller)](const std::vector<ResourcePair>& resources) {
            if (const auto controller = assistant.lock()) {
                controller->setResources(resources);
            }
        });
}

void AiBridge::resourcesChanged() {
    // Before the first request from the widget, changes send nothing. sendResources sets the flag.
    if (_resourcesRequested) {
        POST_TO_HOST(_context, "aiControllerAiWidgetShow", [this] { sendResources(); });
    }
}

void AiBridge::sendResources() {
    _resourcesRequested = true;
    std::vector<ResourcePair> pairs;
    for (const auto& resource : _lookup.allResources()) {
        // Each id is sent as decimal text.
        pairs.emplace_back(resource->name(), std::to_string(resource->id()));
    }
    auto& signal = _context.proxy().aiResourcesChanged;
    // While the signal is blocked, the list is built but not sent.
    if (!signal.blocked()) {
        signal(pairs);
    }
}

}  // namespace orla::centralcontrol
