#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tkp/framework.h>

#include "testlog.h"

namespace tkp {
namespace {

using Events = std::vector<std::string>;

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(framework.registerObject("log", &log)); }

    // Before the framework, which the plug-in's last notes reach as it goes.
    TestLog log;
    Framework framework;
};

// The file's descriptor is read, its context kept, its plug-in object made; messages reach
// that object in order, and the objects it makes and releases through the context come and go.
TEST_F(FrameworkTest, APluginFileIsLoadedAndDrivenByMessages) {
    std::string error;
    ASSERT_TRUE(framework.loadPlugin(TEST_PLUGIN_FILE, &error)) << error;
    EXPECT_EQ(framework.pluginVersion("test.plugin"), "1.2.3");
    EXPECT_EQ(log.events, (Events{"init", "entry made"}));

    framework.sendMessage(messages::kSystemReady);
    ASSERT_NE(framework.FindObject("widget"), nullptr);
    framework.sendMessage(messages::kLanguageSwitched, "zh_CN");
    framework.sendMessage(messages::kSystemStop);
    EXPECT_EQ(framework.FindObject("widget"), nullptr);
    EXPECT_EQ(log.events, (Events{"init", "entry made", "message -65536 ''", "widget made",
                                  "message -268431600 'zh_CN'", "message -2 ''", "widget gone"}));
}

TEST_F(FrameworkTest, NamedObjectsAreMadeFoundAndReleasedOnce) {
    std::string error;
    ASSERT_TRUE(framework.loadPlugin(TEST_PLUGIN_FILE, &error)) << error;
    void* widget = framework.CreateNamedObject("test.widget", "one", nullptr, nullptr, nullptr, 0);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(framework.FindObject("one"), widget);
    // A name is one object's; a component must be known.
    EXPECT_EQ(framework.CreateNamedObject("test.widget", "one", nullptr, nullptr, nullptr, 0),
              nullptr);
    EXPECT_EQ(framework.CreateNamedObject("no.such", "two", nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_FALSE(framework.registerObject("one", &log));

    framework.ReleaseObject(widget, 0, 0);
    framework.ReleaseObject(widget, 0, 0);
    framework.ReleaseObject(nullptr, 0, 0);
    EXPECT_EQ(framework.FindObject("one"), nullptr);
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "widget gone"), 1);
}

// What is left goes when the framework goes: the named objects newest first, then the plug-in
// objects, before their files are unloaded.
TEST(Framework, EverythingLeftIsDestroyedNewestFirst) {
    TestLog log;
    {
        Framework framework;
        ASSERT_TRUE(framework.registerObject("log", &log));
        std::string error;
        ASSERT_TRUE(framework.loadPlugin(TEST_PLUGIN_FILE, &error)) << error;
        framework.CreateNamedObject("test.widget", "a", nullptr, nullptr, nullptr, 0);
        log.events.push_back("--");
        framework.CreateNamedObject("test.widget", "b", nullptr, nullptr, nullptr, 0);
    }
    EXPECT_EQ(log.events, (Events{"init", "entry made", "widget made", "--", "widget made",
                                  "widget gone", "widget gone", "entry gone"}));
}

TEST(Framework, FilesThatAreNoUsablePluginAreRefused) {
    const struct {
        std::string path;
        std::string error;  // the start of the message
    } cases[] = {
        {"/nonexistent/plugin.so", "cannot load /nonexistent/plugin.so: "},
        {NOT_A_PLUGIN_FILE, std::string(NOT_A_PLUGIN_FILE) + " is not a plug-in"},
        {OTHER_VERSION_PLUGIN_FILE,
         "plug-in 'test.plugin' is built for framework version 9.9, not 0.1"},
    };
    for (const auto& c : cases) {
        Framework framework;
        std::string error;
        EXPECT_FALSE(framework.loadPlugin(c.path, &error)) << c.path;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(framework.pluginVersion("test.plugin"), "");
    }
}

// Two plug-ins may not offer the same component: the second is refused whole.
TEST_F(FrameworkTest, AComponentIsOnePluginsOnly) {
    std::string error;
    ASSERT_TRUE(framework.loadPlugin(TEST_PLUGIN_FILE, &error)) << error;
    EXPECT_FALSE(framework.loadPlugin(TEST_PLUGIN_FILE, &error));
    EXPECT_EQ(error,
              "plug-in 'test.plugin' offers component 'test.plugin', which is empty or taken");
    framework.sendMessage(messages::kSystemShutdown);
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "message -1 ''"), 1);
}

}  // namespace
}  // namespace tkp
