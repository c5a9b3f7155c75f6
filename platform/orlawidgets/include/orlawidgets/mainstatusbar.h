#pragma once

#include <QStatusBar>
#include <memory>

#include "orlawidgets/orlawidgets_export.h"

namespace orla::widgets {

// The main window's status bar: widgets on the left in the order they came, then the status
// text, then the permanent widgets on the right edge.
class ORLAWIDGETS_EXPORT MainStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit MainStatusBar(QWidget* parent = nullptr);
    ~MainStatusBar() override;

    // A permanent widget goes to the right edge, any other before the status text. Ignores null.
    void insertWidget(QWidget* widget, bool permanent);
    void setStatusText(const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::widgets
