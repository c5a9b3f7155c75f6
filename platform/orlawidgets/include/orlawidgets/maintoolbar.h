#pragma once

#include <QToolBar>

#include "orlawidgets/orlawidgets_export.h"

namespace orla::widgets {

// The main window's fixed tool bar. Widgets are ordered by their dynamic property "index";
// widgets without one follow the indexed ones in the order they came.
class ORLAWIDGETS_EXPORT MainToolBar : public QToolBar {
    Q_OBJECT

public:
    explicit MainToolBar(QWidget* parent = nullptr);

    // Ignores null and widgets already in the bar.
    void insertWidget(QWidget* widget);
};

}  // namespace orla::widgets
