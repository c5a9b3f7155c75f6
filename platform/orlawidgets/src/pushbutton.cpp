/*
 * A push button that creates its own ShortCutCover as a child and passes shortcut index and text
 * calls through to it. As a Qt child, the cover lives exactly as long as the button, and
 * getShortCutCover exposes it.
 */
#include "orlawidgets/pushbutton.h"

#include "orlawidgets/shortcutcover.h"

namespace orla::widgets {

struct PushButton::Impl {
    ShortCutCover* cover = nullptr;
};

PushButton::PushButton(QWidget* parent) : QPushButton(parent), _impl(std::make_unique<Impl>()) {
    _impl->cover = new ShortCutCover(this);
}

PushButton::~PushButton() = default;

void PushButton::setShortCutIndex(EnumShortCutType index) {
    _impl->cover->setShortCutIndex(index);
}

QString PushButton::getShortCutText() const {
    return _impl->cover->shortCutText();
}

ShortCutCover* PushButton::getShortCutCover() const {
    return _impl->cover;
}

}  // namespace orla::widgets
