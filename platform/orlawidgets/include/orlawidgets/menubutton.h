#pragma once

#include <QPushButton>
#include <memory>

#include "orlawidgets/orlawidgets_export.h"

namespace orla::widgets {

// A flat button of the menu bar; a menu set with setMenu opens when it is clicked. The index
// orders the buttons in the menu bar.
class ORLAWIDGETS_EXPORT MenuButton : public QPushButton {
    Q_OBJECT

public:
    explicit MenuButton(QWidget* parent = nullptr);
    ~MenuButton() override;

    // Takes effect when the button is inserted into a menu bar.
    void setIndex(int index);
    int index() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::widgets
