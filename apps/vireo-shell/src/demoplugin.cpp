/*
 * Offers five placeholder panels and the plug-in object that creates them, all described through
 * one static plug-in record. The shell passes its context to demoPluginInit and reads the record
 * through demoPluginInfo. When the system-ready message arrives, DemoPlugin asks that context to
 * create one named object per panel row. The framework then builds each panel through that row's
 * component creator.
 */
#include "demoplugin.h"

#include <QLabel>
#include <QVBoxLayout>

#include <orlalayout/floatingitemwidget.h>

namespace vireo::shell {

namespace {

// Stays null until demoPluginInit runs; until then handleMessage creates nothing.
tkp::IPluginContext* gContext = nullptr;

// A panel showing what it stands for.
class DemoPanel final : public orla::layout::FloatingItemWidget {
public:
    DemoPanel(const QString& type, const QString& text) : FloatingItemWidget(type) {
        // The layout and the label are parented to the panel, so Qt deletes them with it.
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
};

// component is the id that CreateNamedObject asks for, name is the object's name, type goes to
// FloatingItemWidget, and text is the label shown.
struct PanelRow {
    const char* component;
    const char* name;
    const char* type;
    const char* text;
};
constexpr PanelRow kPanels[] = {
    {"demo.resourcewidget", "resourcewidget", "orla.resourcewidget", "Media library"},
    {"demo.outputwidget", "outputwidget", "orla.outputwidget", "Outputs"},
    {"demo.previewwidget", "previewwidget", "orla.previewwidget", "Preview"},
    {"demo.programwidget", "programwidget", "orla.programwidget", "Programs"},
    {"demo.timecodewidget", "timecodewidget", "orla.timecodewidget", "--:--:--:--"},
};

// The row index is a template argument so the lambdas need no captures.
template <std::size_t Row>
tkp::ComponentInfo panelComponent() {
    return {[]() -> void* {
                const PanelRow& row = kPanels[Row];
                // Cast to the base before it becomes void*, so the deleter's cast back to that
                // same base gets the pointer it started from.
                return static_cast<orla::layout::FloatingItemWidget*>(
                    new DemoPanel(row.type, row.text));
            },
            [](void* object) { delete static_cast<orla::layout::FloatingItemWidget*>(object); },
            [](void*) -> tkp::IMessageHandler* { return nullptr; }, kPanels[Row].component, "{}"};
}

// The plug-in object: makes the panels when the system is ready.
class DemoPlugin final : public tkp::IMessageHandler {
public:
    const tkp::IMessage* handleMessage(const tkp::IMessage* message) override {
        if (message->id() == tkp::messages::kSystemReady && gContext) {
            for (const PanelRow& row : kPanels) {
                gContext->CreateNamedObject(row.component, row.name, nullptr, nullptr, nullptr, 0);
            }
        }
        return nullptr;
    }
};

tkp::ComponentInfo gPlugin{
    []() -> void* { return new DemoPlugin; },
    [](void* object) { delete static_cast<DemoPlugin*>(object); },
    [](void* object) -> tkp::IMessageHandler* { return static_cast<DemoPlugin*>(object); },
    "vireo.demoplugin", "{}"};
tkp::ComponentInfo gPanels[] = {panelComponent<0>(), panelComponent<1>(), panelComponent<2>(),
                                panelComponent<3>(), panelComponent<4>()};
// The list ends with nullptr.
tkp::ComponentInfo* gComponents[] = {&gPlugin,    &gPanels[0], &gPanels[1], &gPanels[2],
                                     &gPanels[3], &gPanels[4], nullptr};
const tkp::PluginInfo gInfo{tkp::kFrameworkVersion, gComponents, "vireo.demoplugin", "0.1.0", "{}"};

}  // namespace

const tkp::PluginInfo* demoPluginInfo() {
    return &gInfo;
}

void demoPluginInit(tkp::IPluginContext* context) {
    gContext = context;
}

}  // namespace vireo::shell
