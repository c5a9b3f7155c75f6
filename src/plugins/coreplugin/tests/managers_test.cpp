/*
 * Tests the menu, tool and status managers, which find the main window through PluginContext and
 * then put the widgets they are given into its bars. It also tests PropertyContainer, which shows
 * one editor at a time in a stacked widget and reports each change of type through a sigslot
 * signal. The context is current only while the managers are constructed, so the window must be
 * looked up there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QLabel>
#include <QStackedWidget>

#include <orlawidgets/mainmenubar.h>
#include <orlawidgets/mainstatusbar.h>
#include <orlawidgets/maintoolbar.h>
#include <orlawidgets/menubutton.h>

#include "fakekeyboardhook.h"
#include "mainwindow/mainwindow.h"
#include "managers/managers.h"
#include "managers/propertycontainer.h"
#include "plugincontext.h"
#include "qtwarnings.h"

namespace orla::core {
namespace {

// A framework holding only the main window.
class WindowContext final : public tkp::IPluginContext {
public:
    explicit WindowContext(IMainWindow* window) : _window(window) {}
    void* CreateNamedObject(const char*, const char*, void*, void*, void*, int) override {
        return nullptr;
    }
    void* FindObject(const char* name) override {
        // Only the main window's name is known; every other lookup gets null.
        return QString(name) == "orlaMainWindow" ? _window : nullptr;
    }
    void ReleaseObject(void*, int, int) override {}

private:
    IMainWindow* _window;
};

TEST(Managers, HandTheirWidgetsToTheMainWindowsBars) {
    // Installed before the window is made and initialised, and removed at the end of the test.
    setProcessKeyboardHook(std::make_unique<testing::FakeKeyboardHook>());
    MainWindow window;
    QRect screen(0, 0, 1280, 720);
    window.init(screen);
    WindowContext context(&window);
    PluginContext::instance().set(&context);
    MenuManager menus;
    ToolManager tools;
    StatusManager status;
    // Cleared right after the managers are made, so later calls must work without the context.
    PluginContext::instance().set(nullptr);

    auto* button = new widgets::MenuButton;
    menus.insertMenuBtn(button);
    EXPECT_EQ(button->parentWidget(), window.mainMenuBar());
    auto* tool = new QLabel("tool");
    tools.insertWidget(tool);
    EXPECT_TRUE(window.mainToolBar()->isAncestorOf(tool));
    auto* label = new QLabel("status");
    status.insertWidget(label, true);
    EXPECT_TRUE(window.mainStatusBar()->isAncestorOf(label));
    // Not checked, but it must not raise an unexpected warning.
    status.setStatusText("ready");

    {
        const testing::ExpectedQtWarning menuWarning("nullptr == menuBtn");
        const testing::ExpectedQtWarning widgetWarning("nullptr == widget");
        menus.insertMenuBtn(nullptr);
        tools.insertWidget(nullptr);
        status.insertWidget(nullptr, false);
        // The widget expectation catches two warnings, one each from the tool and status managers;
        // the menu one catches the third.
        EXPECT_EQ(widgetWarning.seen().size(), 2);
    }
    // Called while button still exists, before the test deletes it.
    window.deleteMenuBtn();
    delete button;
    setProcessKeyboardHook(nullptr);
}

class PropertyContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records each reported (from, to) pair, in order of emission.
        connection = container.signalCurrentTypeChanged.connect(
            [this](currentType from, currentType to) { changes.emplace_back(from, to); });
    }
    // The first QStackedWidget found under the container.
    int stackSize() const { return container.findChild<QStackedWidget*>()->count(); }

    PropertyContainer container;
    std::vector<std::pair<currentType, currentType>> changes;
    // Declared last, so it disconnects before changes and container are destroyed.
    sigslot::scoped_connection connection;
};

TEST_F(PropertyContainerTest, ShowsOneEditorAtATimeAndTellsItsType) {
    EXPECT_EQ(container.widgetType(), "orla.propertycontainer");
    EXPECT_EQ(container.getCurrentType(), kNoProperty);
    auto* editor = new QLabel("editor");
    container.setCurrentProperty(static_cast<currentType>(3), editor);
    container.setCurrentProperty(static_cast<currentType>(4), editor);
    EXPECT_EQ(container.getCurrentWidget(), editor);
    // The same editor given under two types stays one page of the stack.
    EXPECT_EQ(stackSize(), 1);
    // Type 0 is the placeholder, whatever widget comes with it.
    container.setCurrentProperty(kNoProperty, editor);
    EXPECT_NE(container.getCurrentWidget(), editor);
    // The placeholder page is added next to the editor, making two pages.
    EXPECT_EQ(stackSize(), 2);
    using Change = std::pair<currentType, currentType>;
    // Each call reports its old and new type, starting from the placeholder.
    EXPECT_EQ(changes,
              (std::vector<Change>{{kNoProperty, static_cast<currentType>(3)},
                                   {static_cast<currentType>(3), static_cast<currentType>(4)},
                                   {static_cast<currentType>(4), kNoProperty}}));
}

TEST_F(PropertyContainerTest, ANullEditorChangesNothingAndABlockedSignalStillChangesTheType) {
    // A null editor leaves the type at the placeholder and reports nothing.
    container.setCurrentProperty(static_cast<currentType>(3), nullptr);
    EXPECT_EQ(container.getCurrentType(), kNoProperty);
    EXPECT_TRUE(changes.empty());
    // Blocking stops only the report: the type still becomes 5.
    container.signalCurrentTypeChanged.block();
    container.setCurrentProperty(static_cast<currentType>(5), new QLabel("editor"));
    EXPECT_EQ(container.getCurrentType(), static_cast<currentType>(5));
    EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace orla::core
