/*
 * Builds the title bar of a frameless window: a title label kept in step with the window title, a
 * stretch, then minimise, maximise and close buttons. A menu bar can be slotted in right after the
 * title. The buttons only emit request signals; the window acts on them and reports back through
 * setMaximized and setActive. A left press starts a move by the window system where it is offered.
 * Otherwise a manual drag runs from press through move to release, using _dragging and
 * _dragOffset.
 */
#include "titlebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace orla::widgets {

namespace {

// The bar and each window button share this height.
constexpr int kTitleBarHeight = 32;
constexpr int kWindowButtonWidth = 40;

// Moving a maximised or full-screen window would leave it in that state somewhere else.
bool isMovable(const QWidget* window) {
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

}  // namespace

TitleBar::TitleBar(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(kTitleBarHeight);
    setAttribute(Qt::WA_StyledBackground);

    _title = new QLabel(window->windowTitle(), this);
    _title->setObjectName(QStringLiteral("titleLabel"));
    // The label tracks every later change of the window title. The connection ends when the label
    // is destroyed.
    connect(window, &QWidget::windowTitleChanged, _title, &QLabel::setText);

    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(8, 0, 0, 0);
    _layout->setSpacing(8);
    _layout->addWidget(_title);
    // The stretch pushes the window buttons to the right edge.
    _layout->addStretch(1);

    connect(addWindowButton("minimizeButton", QStyle::SP_TitleBarMinButton, tr("Minimize")),
            &QToolButton::clicked, this, &TitleBar::minimizeRequested);
    // The tooltip is left empty here because setMaximized(false) below sets both the tooltip and
    // the icon.
    _maximizeButton = addWindowButton("maximizeButton", QStyle::SP_TitleBarMaxButton, QString());
    connect(_maximizeButton, &QToolButton::clicked, this, &TitleBar::toggleMaximizeRequested);
    connect(addWindowButton("closeButton", QStyle::SP_TitleBarCloseButton, tr("Close")),
            &QToolButton::clicked, this, &TitleBar::closeRequested);
    setMaximized(false);
    // This sets the "active" property to false from the start, so style sheets see it before any
    // activation.
    setActive(false);
}

QToolButton* TitleBar::addWindowButton(const char* name, QStyle::StandardPixmap icon,
                                       const QString& toolTip) {
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setIcon(style()->standardIcon(icon));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // Clicking a window button does not take keyboard focus from the window's content.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kWindowButtonWidth, kTitleBarHeight);
    _layout->addWidget(button);
    return button;
}

void TitleBar::setMenuBar(QWidget* menuBar) {
    // Setting the current menu bar again returns here, so it is not deleted. Passing nullptr
    // removes the current menu bar.
    if (menuBar == _menuBar) {
        return;
    }
    if (_menuBar != nullptr) {
        _menuBar->hide();
        // deleteLater defers deletion of the replaced bar until control returns to the event loop.
        _menuBar->deleteLater();
    }
    _menuBar = menuBar;
    if (_menuBar != nullptr) {
        // Example: the title is item 0 and the stretch item 1, so the menu bar goes in at 1,
        // before the stretch.
        _layout->insertWidget(_layout->indexOf(_title) + 1, _menuBar);
    }
}

void TitleBar::setMaximized(bool maximized) {
    _maximizeButton->setToolTip(maximized ? tr("Restore") : tr("Maximize"));
    _maximizeButton->setIcon(style()->standardIcon(maximized ? QStyle::SP_TitleBarNormalButton
                                                             : QStyle::SP_TitleBarMaxButton));
}

void TitleBar::setActive(bool active) {
    setProperty("active", active);
    // Unpolishing and polishing again makes the style re-read the changed "active" property in its
    // selectors.
    style()->unpolish(this);
    style()->polish(this);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isMovable(window())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window system moves the window where it can (Wayland moves no window itself).
    QWindow* handle = window()->windowHandle();
    // startSystemMove returns false where the platform has no system move, and the manual drag
    // below takes over.
    if (handle != nullptr && handle->startSystemMove()) {
        return;
    }
    _dragging = true;
    // Example: with the frame at (100,100) and a press at global (420,116), the offset is
    // (320,16). A move to (470,146) then places the window at (150,130).
    _dragOffset = event->globalPos() - window()->frameGeometry().topLeft();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    // Motion without the left button held never moves the window.
    if (_dragging && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPos() - _dragOffset);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    // The drag ends on release of any button.
    _dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Clearing the flag stops the press that began the double-click from dragging the window after
    // it toggles.
    _dragging = false;
    emit toggleMaximizeRequested();
}

}  // namespace orla::widgets
