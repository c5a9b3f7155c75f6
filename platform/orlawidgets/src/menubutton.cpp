/*
 * A flat push button that never takes focus and carries an integer sort index, 0 by default, which
 * MainMenuBar uses to order its buttons.
 */
#include "orlawidgets/menubutton.h"

namespace orla::widgets {

struct MenuButton::Impl {
    int index = 0;
};

MenuButton::MenuButton(QWidget* parent) : QPushButton(parent), _impl(std::make_unique<Impl>()) {
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
}

MenuButton::~MenuButton() = default;

void MenuButton::setIndex(int index) {
    _impl->index = index;
}

int MenuButton::index() const {
    return _impl->index;
}

}  // namespace orla::widgets
