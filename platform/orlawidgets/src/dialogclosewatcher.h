#pragma once

#include <QObject>
#include <functional>

namespace orla::widgets {

// Watches the whole application and calls back whenever one of its dialogs is closed or hidden
// by the program (not when the window system minimises it).
class DialogCloseWatcher : public QObject {
public:
    DialogCloseWatcher(std::function<void()> onClosed, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> _onClosed;
};

}  // namespace orla::widgets
