#pragma once

#include <QPoint>
#include <QStyle>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace orla::widgets {

// The title bar of a frameless window: title, menu bar, window buttons. Dragging it moves the
// window; double-clicking it or its maximise button asks for maximise or restore.
class TitleBar : public QWidget {
    Q_OBJECT

public:
    explicit TitleBar(QWidget* window);

    // Deletes the menu bar it replaces.
    void setMenuBar(QWidget* menuBar);
    // Shows the maximise button as restore while the window is maximised.
    void setMaximized(bool maximized);
    // Style sheets see it as the dynamic property "active".
    void setActive(bool active);

signals:
    void minimizeRequested();
    void toggleMaximizeRequested();
    void closeRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QToolButton* addWindowButton(const char* name, QStyle::StandardPixmap icon,
                                 const QString& toolTip);

    QHBoxLayout* _layout = nullptr;
    QLabel* _title = nullptr;
    QWidget* _menuBar = nullptr;
    QToolButton* _maximizeButton = nullptr;
    bool _dragging = false;
    QPoint _dragOffset;  // from the window's top-left corner to the pressed point, global
};

}  // namespace orla::widgets
