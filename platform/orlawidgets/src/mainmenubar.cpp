/*
 * Keeps a row of menu buttons in a horizontal layout with no margins or spacing, ordered by each
 * button's index. insertMenuBtn puts a button after every button whose index is equal or lower, so
 * equal indexes keep the order they arrived in. deleteMenuBtn takes all buttons out without
 * deleting them, and updateMenuButton clears a pressed or hovered look. All three find the buttons
 * through buttonsOf, which skips any layout item that is not a MenuButton.
 */
#include "orlawidgets/mainmenubar.h"

#include <QHBoxLayout>
#include <QVector>

#include "orlawidgets/menubutton.h"

namespace orla::widgets {

namespace {

QVector<MenuButton*> buttonsOf(const QLayout* layout) {
    QVector<MenuButton*> buttons;
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* button = qobject_cast<MenuButton*>(layout->itemAt(i)->widget())) {
            buttons.append(button);
        }
    }
    return buttons;
}

}  // namespace

MainMenuBar::MainMenuBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void MainMenuBar::insertMenuBtn(MenuButton* button) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    if (button == nullptr || row->indexOf(button) >= 0) {
        return;
    }
    const QVector<MenuButton*> buttons = buttonsOf(row);
    int position = 0;
    // Example: with indexes 1, 55, 99 present, inserting another 55 stops at position 2, giving 1,
    // 55, 55, 99.
    while (position < buttons.size() && buttons[position]->index() <= button->index()) {
        ++position;
    }
    row->insertWidget(position, button);
}

void MainMenuBar::deleteMenuBtn() {
    for (MenuButton* button : buttonsOf(layout())) {
        layout()->removeWidget(button);
        button->hide();
        // Once the bar no longer parents the button, the caller owns it and must delete it.
        button->setParent(nullptr);
    }
}

void MainMenuBar::updateMenuButton() {
    for (MenuButton* button : buttonsOf(layout())) {
        button->setDown(false);
        button->setAttribute(Qt::WA_UnderMouse, false);
        button->update();
    }
}

}  // namespace orla::widgets
