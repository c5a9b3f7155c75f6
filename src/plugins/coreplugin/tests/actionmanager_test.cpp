#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <QtTest/QTest>

#include <orlalayout/layoutmanager.h>
#include <orlasettingswidgets/shortcutmgr.h>
#include <orlawidgets/mainmenubar.h>
#include <orlawidgets/menubutton.h>

#include "actions/actionmanager.h"
#include "mainlayout/mainlayout.h"
#include "managers/managers.h"
#include "windowfixture.h"

namespace orla::core {
namespace {

class ActionManagerTest : public testing::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        menus = std::make_unique<MenuManager>();
        tools = std::make_unique<ToolManager>();
        context.objects["menumanager"] = static_cast<IMenuManager*>(menus.get());
        context.objects["toolmanager"] = static_cast<IToolManager*>(tools.get());
        mainLayout.layoutManager().setInitLayoutInfo({});
        mainLayout.initLayout();
        actions.setLayoutMgr(&mainLayout);
        actions.initActions();
        actions.translateLanguage();
    }

    std::unique_ptr<MenuManager> menus;
    std::unique_ptr<ToolManager> tools;
    MainLayout mainLayout;
    ActionManager actions;
};

// One "Window" button in the menu bar however often the actions are built.
TEST_F(ActionManagerTest, TheWindowButtonIsMadeOnce) {
    actions.initActions();
    EXPECT_EQ(context.made.size(), 1u);
    auto* button = static_cast<widgets::MenuButton*>(context.objects["windowmenubtn"]);
    EXPECT_EQ(button->index(), 55);
    EXPECT_EQ(button->parentWidget(), window.mainMenuBar());
    EXPECT_FALSE(button->text().isEmpty());
}

// A press disables the restore button for half a second, so a second press does nothing.
TEST_F(ActionManagerTest, TheRestoreButtonRestsAfterAPress) {
    auto* restore = static_cast<QAbstractButton*>(actions.restoreButton());
    ASSERT_NE(restore, nullptr);
    restore->click();
    EXPECT_FALSE(restore->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([restore] { return restore->isEnabled(); }, 3000));
}

// The layout holding the time-code panel comes back as the alternative default layout.
TEST_F(ActionManagerTest, RestoringKeepsTheTimecodeLayout) {
    mainLayout.recoverDefaultLayout(true);
    static_cast<QAbstractButton*>(actions.restoreButton())->click();
    EXPECT_TRUE(MainLayout::sameLayout(window.currentLayoutInfo(),
                                       mainLayout.layoutManager().defaultLayoutInfo(true)));
}

// A bound shortcut presses its button; an unknown one nothing.
TEST_F(ActionManagerTest, ShortcutsPressTheirButtons) {
    settings::ShortCutMgr shortCuts;
    shortCuts.setShortCut(193, QKeySequence(Qt::CTRL + Qt::Key_R));
    actions.setShortCutMgr(&shortCuts);
    auto* restore = static_cast<QAbstractButton*>(actions.restoreButton());
    Q_EMIT window.signalShortCutsCome("Ctrl + Q");
    EXPECT_TRUE(restore->isEnabled());
    Q_EMIT window.signalShortCutsCome("Ctrl + R");
    EXPECT_FALSE(restore->isEnabled());
}

}  // namespace
}  // namespace orla::core
