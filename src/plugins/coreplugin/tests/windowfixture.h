/*
 * Supplies the shared fixture for tests that need the main window inside a plug-in framework.
 * TestContext serves named objects from a map, and WindowFixture fills it in SetUp with the window
 * and six panels before making the context current. Tear-down undoes this in reverse: menu buttons
 * and tab widgets are cleared while the panels still exist, and then the context and the hook are
 * removed.
 */
#pragma once

// A framework holding an initialised main window and the panels of the default layouts, each
// named as the layouts name it ("orla.programwidget": "programwidget"); menu buttons are made
// on request.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <orlalayout/floatingitemwidget.h>
#include <orlawidgets/menubutton.h>

#include "fakekeyboardhook.h"
#include "mainwindow/mainwindow.h"
#include "plugincontext.h"

namespace orla::core::testing {

class TestContext final : public tkp::IPluginContext {
public:
    void* CreateNamedObject(const char* componentId, const char* name, void*, void*, void*,
                            int) override {
        // Only the menu button component is made; a name already in the map gives null rather than
        // a second button.
        if (std::string(componentId) != "orla.menubutton" || objects.count(name)) {
            return nullptr;
        }
        made.emplace_back(new widgets::MenuButton);
        // made owns the button, while objects only points at it.
        objects[name] = made.back().get();
        return made.back().get();
    }
    void* FindObject(const char* name) override {
        const auto found = objects.find(name);
        return found == objects.end() ? nullptr : found->second;
    }
    void ReleaseObject(void*, int, int) override {}

    // Values are void*, so callers must cast back to the exact type that was stored.
    std::map<std::string, void*> objects;
    std::vector<std::unique_ptr<widgets::MenuButton>> made;
};

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto hook = std::make_unique<FakeKeyboardHook>();
        fakeHook = hook.get();
        setProcessKeyboardHook(std::move(hook));
        QRect screen(0, 0, 1920, 1080);
        window.init(screen);
        // Cast to IMainWindow* before storing, so FindObject hands out the interface pointer that
        // users cast back to.
        context.objects["orlaMainWindow"] = static_cast<IMainWindow*>(&window);
        for (const char* type :
             {"orla.resourcewidget", "orla.outputwidget", "orla.previewwidget",
              "orla.programwidget", "orla.propertycontainer", "orla.timecodewidget"}) {
            panels.emplace_back(new layout::FloatingItemWidget(type));
            // The part after the first dot is the key: "orla.programwidget" is stored as
            // "programwidget".
            context.objects[QString(type).section('.', 1).toStdString()] = panels.back().get();
        }
        PluginContext::instance().set(&context);
    }
    void TearDown() override {
        window.deleteMenuBtn();
        // Runs before the members are destroyed, so the tab widgets go while the panels they hold
        // still exist.
        window.clearTabWidget();
        PluginContext::instance().set(nullptr);
        setProcessKeyboardHook(nullptr);
    }
    layout::FloatingItemWidget* panel(const char* name) {
        // at throws std::out_of_range for a name not in the map.
        return static_cast<layout::FloatingItemWidget*>(context.objects.at(name));
    }

    TestContext context;
    FakeKeyboardHook* fakeHook = nullptr;
    MainWindow window;
    // Declared after window, so the panels are destroyed before the window.
    std::vector<std::unique_ptr<layout::FloatingItemWidget>> panels;
};

}  // namespace orla::core::testing
