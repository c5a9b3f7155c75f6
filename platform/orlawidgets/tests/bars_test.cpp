/*
 * Tests how the menu bar, toolbar and status bar order and hold their widgets. Menu buttons and
 * toolbar widgets sort by index, equal indexes keep arrival order, and null or repeated insertions
 * are ignored. The tests also check that deleteMenuBtn hands back live buttons without a parent
 * and that updateMenuButton clears a pressed state. For the status bar, left widgets come before
 * the status text and permanent widgets to its right.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTest>

#include "orlawidgets/mainmenubar.h"
#include "orlawidgets/mainstatusbar.h"
#include "orlawidgets/maintoolbar.h"
#include "orlawidgets/menubutton.h"

namespace orla::widgets {
namespace {

// The button has no parent until the bar adopts it on insertion.
MenuButton* menuButton(const QString& text, int index) {
    auto* button = new MenuButton;
    button->setText(text);
    button->setIndex(index);
    return button;
}

QStringList buttonTexts(const MainMenuBar& bar) {
    QStringList texts;
    for (int i = 0; i < bar.layout()->count(); ++i) {
        // The cast assumes every layout item is a MenuButton widget, which holds because only
        // insertMenuBtn adds to this layout.
        texts.append(static_cast<MenuButton*>(bar.layout()->itemAt(i)->widget())->text());
    }
    return texts;
}

TEST(MainMenuBar, InsertMenuBtn_OrdersByIndexThenArrival) {
    MainMenuBar bar;
    MenuButton* window = menuButton(QStringLiteral("Window"), 55);
    bar.insertMenuBtn(window);
    bar.insertMenuBtn(menuButton(QStringLiteral("File"), 1));
    bar.insertMenuBtn(menuButton(QStringLiteral("Help"), 99));
    bar.insertMenuBtn(menuButton(QStringLiteral("View"), 55));
    // Window is already in the bar, so inserting it again changes nothing. View, also index 55,
    // went in after Window.
    bar.insertMenuBtn(window);
    bar.insertMenuBtn(nullptr);

    EXPECT_EQ(buttonTexts(bar), (QStringList{"File", "Window", "View", "Help"}));
    EXPECT_EQ(window->parentWidget(), &bar);
}

TEST(MainMenuBar, DeleteMenuBtn_HandsTheButtonsBackAlive) {
    MainMenuBar bar;
    bar.show();
    QPointer<MenuButton> button = menuButton(QStringLiteral("Window"), 55);
    bar.insertMenuBtn(button);
    // The child added to the shown bar becomes visible only once events are processed, hence the
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }));

    bar.deleteMenuBtn();
    ASSERT_FALSE(button.isNull());
    EXPECT_EQ(button->parent(), nullptr);
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(bar.layout()->count(), 0);
    // After deleteMenuBtn the test owns the button and must delete it.
    delete button.data();
}

TEST(MainMenuBar, UpdateMenuButton_ReleasesAButtonLeftPressed) {
    MainMenuBar bar;
    MenuButton* button = menuButton(QStringLiteral("Window"), 55);
    bar.insertMenuBtn(button);
    button->setDown(true);

    bar.updateMenuButton();
    EXPECT_FALSE(button->isDown());
}

QWidget* indexedWidget(QWidget* parent, const QVariant& index) {
    auto* widget = new QWidget(parent);
    widget->setProperty("index", index);
    return widget;
}

TEST(MainToolBar, InsertWidget_OrdersByIndexPropertyThenArrival) {
    MainToolBar bar;
    QWidget* unindexed = indexedWidget(nullptr, QVariant());
    QWidget* save = indexedWidget(nullptr, 17);
    QWidget* cutLine = indexedWidget(nullptr, 15);
    QWidget* manager = indexedWidget(nullptr, 18);
    QWidget* restore = indexedWidget(nullptr, 16);
    // The expected order is 15, 16, 17, 18, then the widget without an index. The second insertion
    // of save is ignored.
    for (QWidget* widget : {unindexed, save, cutLine, manager, restore, save}) {
        bar.insertWidget(widget);
    }
    bar.insertWidget(nullptr);

    QList<QWidget*> order;
    for (QAction* action : bar.actions()) {
        order.append(bar.widgetForAction(action));
    }
    EXPECT_EQ(order, (QList<QWidget*>{cutLine, restore, save, manager, unindexed}));
    EXPECT_FALSE(bar.isMovable());
}

TEST(MainStatusBar, InsertWidget_LeftOnesBeforeTheTextPermanentOnesAtTheRight) {
    MainStatusBar bar;
    // Without the size grip, only the test's labels and the status text are laid out.
    bar.setSizeGripEnabled(false);
    bar.resize(800, 30);
    auto* first = new QLabel(QStringLiteral("first"));
    auto* second = new QLabel(QStringLiteral("second"));
    auto* permanent = new QLabel(QStringLiteral("permanent"));
    bar.insertWidget(first, false);
    bar.insertWidget(permanent, true);
    bar.insertWidget(second, false);
    bar.insertWidget(nullptr, false);
    bar.setStatusText(QStringLiteral("Ready"));
    bar.show();

    auto* text = bar.findChild<QLabel*>(QStringLiteral("statusText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(text->isVisible());
    EXPECT_LT(first->x(), second->x());
    EXPECT_LT(second->x(), text->x());
    EXPECT_LT(text->x(), permanent->x());
    // The status text stretches, which pushes the permanent label into the right half of the
    // 800-pixel bar.
    EXPECT_GT(permanent->x(), bar.width() / 2);
}

}  // namespace
}  // namespace orla::widgets
