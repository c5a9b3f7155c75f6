#include <gtest/gtest.h>

#include <QApplication>

#include "core.h"
#include "plugincontext.h"
#include "qtwarnings.h"
#include "theme/theme.h"

namespace orla::core {
namespace {

// A framework that knows the core by its name.
class CoreContext final : public tkp::IPluginContext {
public:
    void* CreateNamedObject(const char*, const char*, void*, void*, void*, int) override {
        return nullptr;
    }
    void* FindObject(const char* name) override {
        return QString(name) == "orlaCore" ? static_cast<ICore*>(&core) : nullptr;
    }
    void ReleaseObject(void*, int, int) override {}

    Core core;
};

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.core.settings()->remove("General/OverrideTheme");
        PluginContext::instance().set(&context);
    }
    void TearDown() override {
        // The settings file is the test program's: no choice outlives the test.
        context.core.settings()->remove("General/OverrideTheme");
        context.core.syncSettings();
        PluginContext::instance().set(nullptr);
    }

    CoreContext context;
};

// Without a chosen theme the folder's own is applied, from the plug-in's folder of the themes
// folder; its colours are then the theme's.
TEST_F(ThemeTest, TheFoldersOwnThemeAppliesWithoutAChoice) {
    Theme theme;
    EXPECT_EQ(theme.name(), "core.theme");
    theme.init();
    EXPECT_EQ(theme.folder(), context.core.themePath() + "/core");
    EXPECT_TRUE(theme.color("BackgroundColor_4").isValid());
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

// Every init reads the setting again: a theme the folder lacks falls back to its own, with a
// warning naming it.
TEST_F(ThemeTest, TheSettingIsReadAgainOnEveryInit) {
    Theme theme;
    theme.init();
    context.core.settings()->setValue("General/OverrideTheme", "neon");
    {
        const testing::ExpectedQtWarning fallback("neon");
        theme.init();
    }
    EXPECT_EQ(theme.folder(), context.core.themePath() + "/core");
}

TEST(Theme, WithoutTheCoreNothingChanges) {
    PluginContext::instance().set(nullptr);
    Theme theme;
    {
        const testing::ExpectedQtWarning invalid("CorePlugin's Core comp is invalid.");
        theme.init();
    }
    EXPECT_EQ(theme.folder(), "");
}

}  // namespace
}  // namespace orla::core
