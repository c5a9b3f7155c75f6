/*
 * Installs itself as an application-wide event filter and calls back on each program-driven hide
 * of any QDialog, subclasses included, and still passes the event on.
 */
#include "dialogclosewatcher.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <utility>

namespace orla::widgets {

DialogCloseWatcher::DialogCloseWatcher(std::function<void()> onClosed, QObject* parent)
    : QObject(parent), _onClosed(std::move(onClosed)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool DialogCloseWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && !event->spontaneous() &&
        qobject_cast<QDialog*>(watched) != nullptr) {
        _onClosed();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orla::widgets
