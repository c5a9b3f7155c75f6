/*
 * Tests the core plug-in as the framework sees it: its exported descriptor, loading the plug-in
 * file, the messages that make, run and release its named objects, a framework that refuses one
 * object, and the language switch for Qt's own texts. The lifecycle tests register host objects, a
 * theme and a FakeKeyboardHook under the names the plug-in looks up, then add the plug-in through
 * its exported functions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include <QCoreApplication>
#include <QDir>

#include <orlasettingswidgets/shortcutmgr.h>
#include <tkp/framework.h>
#include <xqtheme/theme.h>

#include "core.h"
#include "coreplugin.h"
#include "fakekeyboardhook.h"
#include "hostobjects.h"
#include "mainwindow/mainwindow.h"
#include "plugincontext.h"
#include "qtwarnings.h"

// The plug-in's exports, linked in.
extern "C" const tkp::PluginInfo* pluginfo();
extern "C" void pluginit(tkp::IPluginContext* context);

namespace orla::core {
namespace {

TEST(CorePluginDescriptor, NamesItsTenComponentsInOrder) {
    const tkp::PluginInfo* info = pluginfo();
    // A second call returns the same pointer, so the descriptor is one static table.
    EXPECT_EQ(pluginfo(), info);
    EXPECT_STREQ(info->frameworkVersion, "0.1");
    EXPECT_STREQ(info->id, "orla.coreplugin");
    EXPECT_STREQ(info->version, "2.3.0");
    EXPECT_STREQ(info->metadata, "{\"end\":0 }");
    const char* ids[] = {"orla.coreplugin",       "orla.core",        "orla.mainwindow",
                         "orla.mainlayout",       "orla.core.theme",  "orla.menumanager",
                         "orla.menubutton",       "orla.toolmanager", "orla.statusmanager",
                         "orla.propertycontainer"};
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        ASSERT_NE(info->components[i], nullptr) << i;
        EXPECT_STREQ(info->components[i]->id, ids[i]);
        // Only component 0, the plug-in entry, carries the interface metadata; every component's
        // text ends with CR LF.
        const bool entry = i == 0;
        EXPECT_STREQ(info->components[i]->metadata,
                     entry ? "{\"interface\":orla::tkputils::constants::"
                             "COMP_INTERFACE_SPLASHSCREEN_NAME,\r\n\"end\":0 }\r\n"
                           : "{\"end\":0 }\r\n");
        // With a null object, every component's handler is null, the plug-in entry's included.
        EXPECT_EQ(info->components[i]->messageHandler(nullptr), nullptr) << ids[i];
    }
    // The component list ends with a null pointer right after the tenth entry.
    EXPECT_EQ(info->components[std::size(ids)], nullptr);
    // Only the plug-in object handles messages.
    const tkp::ComponentInfo& plugin = *info->components[0];
    // Each object is made and destroyed through the same descriptor entry.
    void* object = plugin.create();
    EXPECT_NE(plugin.messageHandler(object), nullptr);
    plugin.destroy(object);
    void* core = info->components[1]->create();
    EXPECT_EQ(info->components[1]->messageHandler(core), nullptr);
    info->components[1]->destroy(core);
}

// The plug-in file itself loads into a framework and exports the same descriptor.
TEST(CorePluginDescriptor, ThePluginFileLoads) {
    tkp::Framework framework;
    std::string error;
    ASSERT_TRUE(framework.loadPlugin(CORE_PLUGIN_FILE, &error)) << error;
    EXPECT_EQ(framework.pluginVersion("orla.coreplugin"), "2.3.0");
}

// The host's objects a running plug-in asks for.
struct HostObjects : IOutputArea, IPhysicsOutputMgrs, ILinkMgrFacade {
    QRect outputRect() const override { return QRect(0, 0, 1920, 1080); }
    std::shared_ptr<IPhysicsOutputMgr> sharedInterface() const override { return outputs; }
    std::string localAddress() const override { return "10.0.0.5"; }

    std::shared_ptr<IPhysicsOutputMgr> outputs = std::make_shared<IPhysicsOutputMgr>();
    settings::ShortCutMgr shortCuts;
    XQ::Theme theme{"global"};
};

class CorePluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process-wide keyboard hook is replaced before the plug-in is added and cleared in
        // TearDown, so it does not outlive the test.
        setProcessKeyboardHook(std::make_unique<testing::FakeKeyboardHook>());
        // The theme is loaded from the core folder of the themes path before it is registered.
        XQ::changeTheme(&host.theme, {}, Core().themePath() + "/core");
        framework.registerObject("orlaThemeGlobal", &host.theme);
        framework.registerObject("renderfacade", static_cast<IOutputArea*>(&host));
        framework.registerObject("physicsoutputmgr", static_cast<IPhysicsOutputMgrs*>(&host));
        framework.registerObject("linkmgrfacade", static_cast<ILinkMgrFacade*>(&host));
        framework.registerObject("settingsshortcutmanager", &host.shortCuts);
        std::string error;
        // addPlugin takes the exported functions directly instead of loading the plug-in file.
        ASSERT_TRUE(framework.addPlugin(&pluginfo, &pluginit, &error)) << error;
    }
    void TearDown() override { setProcessKeyboardHook(nullptr); }

    HostObjects host;
    tkp::Framework framework;
};

// Ready makes the named objects, run sets them going, stop releases all but the property
// container.
TEST_F(CorePluginTest, TheLifecycleMakesRunsAndReleasesTheWindow) {
    framework.sendMessage(tkp::messages::kSystemReady);
    for (const char* name : {"orlaCore", "orlaCoreTheme", "orlaMainWindow", "mainlayout",
                             "menumanager", "toolmanager", "statusmanager", "propertycontainer"}) {
        EXPECT_NE(framework.FindObject(name), nullptr) << name;
    }
    auto* window = static_cast<IMainWindow*>(framework.FindObject("orlaMainWindow"));
    EXPECT_FALSE(window->isVisible());
    {
        // The default layout names panels other plug-ins would offer.
        const testing::ExpectedQtWarning panels("nullptr == itemWidget");
        framework.sendMessage(tkp::messages::kSystemRun);
    }
    // Matches normalGeometryOn for a 1920 x 1080 screen: 80 % gives 1536 x 864, 10 % of 1920 is
    // 192 and 8 % of 1080 is 86.4, kept as 86.
    EXPECT_EQ(window->normalGeometry(), QRect(192, 86, 1536, 864));
    EXPECT_NE(framework.FindObject("windowmenubtn"), nullptr);

    framework.sendMessage(tkp::messages::kSystemStop);
    for (const char* name : {"orlaCore", "orlaCoreTheme", "orlaMainWindow", "mainlayout",
                             "menumanager", "toolmanager", "statusmanager"}) {
        EXPECT_EQ(framework.FindObject(name), nullptr) << name;
    }
    EXPECT_NE(framework.FindObject("propertycontainer"), nullptr);
    framework.sendMessage(tkp::messages::kSystemShutdown);
}

// A framework that refuses to make the main layout.
class RefusingContext final : public tkp::IPluginContext {
public:
    explicit RefusingContext(tkp::IPluginContext& framework) : _framework(framework) {}
    void* CreateNamedObject(const char* id, const char* name, void* a, void* b, void* c,
                            int flags) override {
        // Only the main layout's id is refused; every other call passes through unchanged.
        return std::string(id) == "orla.mainlayout"
                   ? nullptr
                   : _framework.CreateNamedObject(id, name, a, b, c, flags);
    }
    void* FindObject(const char* name) override { return _framework.FindObject(name); }
    void ReleaseObject(void* object, int a, int b) override {
        _framework.ReleaseObject(object, a, b);
    }

private:
    tkp::IPluginContext& _framework;
};

// The objects before the refused one stay, the later ones are not made, and running builds no
// actions.
TEST_F(CorePluginTest, AnObjectThatCannotBeMadeEndsTheMaking) {
    RefusingContext refusing(framework);
    // Points the process-wide context at the refusing wrapper for the rest of this test.
    PluginContext::instance().set(&refusing);
    // The plug-in is made directly, not by the framework, so its messages are sent by hand.
    CorePlugin plugin;
    {
        const testing::ExpectedQtWarning refused("CreateNamedObject: mainlayout failed.");
        const tkp::Message ready(tkp::messages::kSystemReady);
        // Ready yields null even when a making fails.
        EXPECT_EQ(plugin.handleMessage(&ready), nullptr);
    }
    // The main window, made before the main layout, stays registered; the menu manager, made after
    // it, never appears.
    EXPECT_NE(framework.FindObject("orlaMainWindow"), nullptr);
    EXPECT_EQ(framework.FindObject("menumanager"), nullptr);
    const tkp::Message run(tkp::messages::kSystemRun);
    plugin.handleMessage(&run);
    EXPECT_EQ(framework.FindObject("windowmenubtn"), nullptr);
    const tkp::Message unknown(12345);
    // An unknown message id is ignored and yields null.
    EXPECT_EQ(plugin.handleMessage(&unknown), nullptr);
    const tkp::Message stop(tkp::messages::kSystemStop);
    plugin.handleMessage(&stop);
    // Restores the real context for the tests that follow, since the singleton outlives this test.
    PluginContext::instance().set(&framework);
}

// Qt's own texts follow the language: Simplified Chinese for "zh_CN", English for any other.
TEST(CorePluginLanguage, QtsOwnTextsFollowTheLanguage) {
    CorePlugin plugin;
    const auto switchTo = [&plugin](const char* language) {
        const tkp::Message message(tkp::messages::kLanguageSwitched, language);
        plugin.handleMessage(&message);
        // The switch is queued to the plug-in's own object.
        QCoreApplication::sendPostedEvents();
        // The translated "Cancel" of Qt's platform theme shows which Qt translation is installed.
        return QCoreApplication::translate("QPlatformTheme", "Cancel");
    };
    EXPECT_EQ(switchTo("zh_CN"), QString::fromUtf8("取消"));
    EXPECT_EQ(switchTo("en"), "Cancel");
    // The third switch checks that a language can be chosen again after another one.
    EXPECT_EQ(switchTo("zh_CN"), QString::fromUtf8("取消"));
    EXPECT_EQ(switchTo("ko"), "Cancel");
}

}  // namespace
}  // namespace orla::core
