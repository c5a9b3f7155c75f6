#pragma once

#include <QWidget>

#include "orlawidgets/orlawidgets_export.h"

namespace orla::widgets {

class MenuButton;

// The row of menu buttons in the window's title bar, ordered by their index.
class ORLAWIDGETS_EXPORT MainMenuBar : public QWidget {
    Q_OBJECT

public:
    explicit MainMenuBar(QWidget* parent = nullptr);

    // Places the button after every button of a lower or equal index; takes it as a child.
    void insertMenuBtn(MenuButton* button);
    // Takes every button out of the bar, hidden and without parent, for its owner to release.
    void deleteMenuBtn();
    // Clears pressed and hover looks that an open menu or dialog left on the buttons.
    void updateMenuButton();
};

}  // namespace orla::widgets
