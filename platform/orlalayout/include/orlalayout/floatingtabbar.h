#pragma once

#include <QSize>
#include <QTabBar>

#include <memory>

#include "orlalayout/orlalayout_export.h"

namespace orla::layout {

class FloatingItemWidget;

// The tab bar of a floating tab widget: a tab dragged off the bar leaves its tab widget.
class ORLALAYOUT_EXPORT FloatingTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit FloatingTabBar(QWidget* parent = nullptr);
    ~FloatingTabBar() override;

Q_SIGNALS:
    // A panel was dragged out of the tab widget, which keeps at least one tab; the receiver
    // takes the panel (now without parent) and gives it a tab widget of `size`.
    void signalAddTabWidget(FloatingItemWidget* item, QSize size);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::layout
