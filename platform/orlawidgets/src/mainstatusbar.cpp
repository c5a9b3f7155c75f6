#include "orlawidgets/mainstatusbar.h"

#include <QLabel>

namespace orla::widgets {

struct MainStatusBar::Impl {
    QLabel* text = nullptr;
};

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent), _impl(std::make_unique<Impl>()) {
    _impl->text = new QLabel(this);
    _impl->text->setObjectName(QStringLiteral("statusText"));
    addWidget(_impl->text, 1);
}

MainStatusBar::~MainStatusBar() = default;

void MainStatusBar::insertWidget(QWidget* widget, bool permanent) {
    if (widget == nullptr) {
        return;
    }
    if (permanent) {
        addPermanentWidget(widget);
        return;
    }
    // The status text moves behind the new widget, so it stays last of the left-hand ones.
    removeWidget(_impl->text);
    addWidget(widget);
    addWidget(_impl->text, 1);
    _impl->text->show();
}

void MainStatusBar::setStatusText(const QString& text) {
    _impl->text->setText(text);
}

}  // namespace orla::widgets
