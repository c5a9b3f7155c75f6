#pragma once

#include <QPushButton>
#include <memory>

#include "orlawidgets/orlawidgets_export.h"
#include "orlawidgets/shortcuttype.h"

namespace orla::widgets {

class ShortCutCover;

// A push button that stands for a configurable shortcut: its cover carries the shortcut index
// and the key text bound to it.
class ORLAWIDGETS_EXPORT PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(QWidget* parent = nullptr);
    ~PushButton() override;

    void setShortCutIndex(EnumShortCutType index);
    // The key text of the bound shortcut, empty when none is bound.
    QString getShortCutText() const;
    // Owned by the button.
    ShortCutCover* getShortCutCover() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::widgets
