// A plug-in file for the framework's tests: its plug-in object notes what happens to it in the
// host's "log" object, makes a named widget on systemReady and releases it on systemStop.

#include <string>

#include <tkp/plugin.h>

#include "testlog.h"

namespace {

// Set by pluginit. Until then, and whenever the host has no "log" object, note writes nothing.
tkp::IPluginContext* gContext = nullptr;

void note(const std::string& event) {
    // Looks up "log" anew on every note instead of keeping the pointer, so events stop once the
    // host no longer finds the object.
    if (auto* log = static_cast<TestLog*>(gContext ? gContext->FindObject("log") : nullptr)) {
        log->events.push_back(event);
    }
}

struct Widget {
    Widget() { note("widget made"); }
    ~Widget() { note("widget gone"); }
};

// The plug-in's entry object: its component shares the plug-in's name "test.plugin", and it is the
// only component here that handles messages.
struct Entry final : tkp::IMessageHandler {
    Entry() { note("entry made"); }
    ~Entry() override { note("entry gone"); }

    const tkp::IMessage* handleMessage(const tkp::IMessage* message) override {
        // The id is printed as a signed number. The tests expect, for example, "message -2 ''" for
        // kSystemStop.
        note("message " + std::to_string(message->id()) + " '" + message->text() + "'");
        if (message->id() == tkp::messages::kSystemReady) {
            gContext->CreateNamedObject("test.widget", "widget", nullptr, nullptr, nullptr, 0);
        } else if (message->id() == tkp::messages::kSystemStop) {
            // If systemReady never came, FindObject yields null, and the framework tests show that
            // releasing null does nothing.
            gContext->ReleaseObject(gContext->FindObject("widget"), 0, 0);
        }
        return nullptr;
    }
};

tkp::ComponentInfo gEntry{
    [] { return static_cast<void*>(new Entry); },
    [](void* object) { delete static_cast<Entry*>(object); },
    [](void* object) -> tkp::IMessageHandler* { return static_cast<Entry*>(object); },
    "test.plugin", "{}"};
// Widgets take no messages, so the handler accessor returns null.
tkp::ComponentInfo gWidget{[] { return static_cast<void*>(new Widget); },
                           [](void* object) { delete static_cast<Widget*>(object); },
                           [](void*) -> tkp::IMessageHandler* { return nullptr; }, "test.widget",
                           "{}"};
// The list ends with a null entry.
tkp::ComponentInfo* gComponents[] = {&gEntry, &gWidget, nullptr};
// "1.2.3" is what the framework reports as pluginVersion("test.plugin").
const tkp::PluginInfo gInfo{TEST_FRAMEWORK_VERSION, gComponents, "test.plugin", "1.2.3", "{}"};

}  // namespace

TKP_PLUGIN_EXPORT const tkp::PluginInfo* pluginfo() {
    return &gInfo;
}

TKP_PLUGIN_EXPORT void pluginit(tkp::IPluginContext* context) {
    // The context is stored before note runs, so "init" reaches the log.
    gContext = context;
    note("init");
}
