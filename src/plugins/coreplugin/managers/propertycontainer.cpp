/*
 * Stacks property editors and shows one at a time. An editor is added to the stack on first use
 * and stays there; the shown type is tracked beside the stack and each change is announced before
 * it is stored.
 */
#include "managers/propertycontainer.h"

#include <QHBoxLayout>
#include <QStackedWidget>

namespace orla::core {

struct PropertyContainer::Impl {
    QWidget* placeholder = nullptr;
    QStackedWidget* stack = nullptr;
    currentType type = kNoProperty;
};

PropertyContainer::PropertyContainer(QWidget* parent)
    : IPropertyContainer(QString(), parent), _impl(std::make_unique<Impl>()) {
    setWidgetType(kWidgetType);
    _impl->placeholder = new QWidget(this);
    _impl->stack = new QStackedWidget(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_impl->stack);
}

PropertyContainer::~PropertyContainer() = default;

void PropertyContainer::setCurrentProperty(currentType type, QWidget* widget) {
    if (type == kNoProperty) {
        widget = _impl->placeholder;
    }
    if (!widget) {
        return;
    }
    // An editor already in the stack is not added twice; showing it again only switches to it.
    if (_impl->stack->indexOf(widget) < 0) {
        _impl->stack->addWidget(widget);
    }
    _impl->stack->setCurrentWidget(widget);
    // Showing type 2 right after construction emits (0, 2); showing type 2 again emits (2, 2).
    if (!signalCurrentTypeChanged.blocked()) {
        signalCurrentTypeChanged(_impl->type, type);
    }
    _impl->type = type;
}

currentType PropertyContainer::getCurrentType() {
    return _impl->type;
}

QWidget* PropertyContainer::getCurrentWidget() {
    return _impl->stack->currentWidget();
}

}  // namespace orla::core
