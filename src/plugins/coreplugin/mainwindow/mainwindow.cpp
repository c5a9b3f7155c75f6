/*
 * Implements the main window: its bars, the floating tab widgets that are direct children of its
 * central widget, and the shortcuts that reach it. init wires up the desktop keyboard hook, the
 * frameless window's signals, and a 100 ms timer that keeps the tab widgets' visibility in step
 * with the window. Locked tab widgets are placed by fractions of the central area and re-placed on
 * show, move and resize. Key presses pass a throttle before they turn into signals, and a
 * primary-screen change hides the window and brings it back maximised at the desktop's origin.
 */
#include "mainwindow/mainwindow.h"

#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <orlalayout/floatingitemwidget.h>
#include <orlalayout/floatingtabbar.h>
#include <orlalayout/floatingtabwidget.h>
#include <orlawidgets/mainmenubar.h>
#include <orlawidgets/mainstatusbar.h>
#include <orlawidgets/maintoolbar.h>
#include <orlawidgets/shortcutcover.h>

#include "core.h"
#include "keyboardhook/keyboardhook.h"
#include "mainwindow/shortcutfilter.h"

namespace orla::core {

namespace {

using layout::FloatingItemWidget;
using layout::FloatingTabWidget;
using layout::GeometryRatio;

// Period of the timer that runs followVisibility.
constexpr int kFollowUpMs = 100;
// How long the window stays hidden after a primary-screen change before it comes back.
constexpr int kPrimaryScreenSettleMs = 3000;
// A new tab widget appears just up and left of the cursor.
constexpr int kCursorOffset = 8;

}  // namespace

struct MainWindow::Impl {
    explicit Impl(KeyThrottle::Clock clock) : throttle(std::move(clock)) {}

    widgets::MainMenuBar* menuBar = nullptr;
    widgets::MainToolBar* toolBar = nullptr;
    widgets::MainStatusBar* statusBar = nullptr;
    QColor colours[4];
    // The mouse blocker, made on first use by setGlobalBlocking.
    QPointer<QWidget> blocker;
    // A primary-screen change seen while the window was hidden or minimised; it is applied on the
    // next restore from minimised.
    bool primaryScreenPending = false;
    // Last value of signalHoldShortCutSend, passed to shortCutGoesOut.
    bool shortCutsHeld = false;
    QTimer followUp;
    KeyThrottle throttle;
};

MainWindow::MainWindow(KeyThrottle::Clock clock)
    : _impl(std::make_unique<Impl>(std::move(clock))) {}

MainWindow::~MainWindow() = default;

QRect MainWindow::normalGeometryOn(const QRect& screen) {
    // 80% of the screen, offset 10% across and 8% down: a 1920x1080 screen at the origin gives
    // 192, 86, 1536 by 864.
    return QRect(screen.left() + static_cast<int>(screen.width() * 0.1),
                 screen.top() + static_cast<int>(screen.height() * 0.08),
                 static_cast<int>(screen.width() * 0.8), static_cast<int>(screen.height() * 0.8));
}

void MainWindow::init(QRect& screen) {
    setWindowTitle(QStringLiteral("%1 ").arg(Core::kProductName));
    setGeometry(normalGeometryOn(screen));
    maximizeWindow(true);

    _impl->menuBar = new widgets::MainMenuBar(this);
    _impl->toolBar = new widgets::MainToolBar(this);
    _impl->statusBar = new widgets::MainStatusBar(this);
    setMenuBar(_impl->menuBar);
    addToolBar(_impl->toolBar);
    setStatusBar(_impl->statusBar);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // The handler holds a QPointer, so a report that arrives after the window is gone is dropped.
    // start's result is not checked; without a hook, the window's own key handling still works.
    processKeyboardHook().start([window = QPointer<MainWindow>(this)](HookKey key) {
        if (window) {
            window->onHookKey(static_cast<int>(key));
        }
    });
    connect(this, &FramelessMainWindow::signalDialogClose, _impl->menuBar,
            &widgets::MainMenuBar::updateMenuButton);
    connect(this, &FramelessMainWindow::signalHoldShortCutSend, this,
            [this](bool held) { _impl->shortCutsHeld = held; });
    connect(this, &FramelessMainWindow::signalGlobalBlocking, this,
            [this](bool isBlocking) { setGlobalBlocking(isBlocking); });
    // From here on, followVisibility runs every 100 ms.
    connect(&_impl->followUp, &QTimer::timeout, this, [this] { followVisibility(); });
    _impl->followUp.start(kFollowUpMs);
    // The window stays hidden until the caller shows it.
    hide();
}

void MainWindow::onHookKey(int key) {
    switch (static_cast<HookKey>(key)) {
        case HookKey::CtrlH:
            // Centres the cursor on the screen the window is on; nothing happens when there is
            // none.
            if (QScreen* shown = screen()) {
                QCursor::setPos(shown, shown->geometry().center());
            }
            break;
        case HookKey::CtrlLeft:
            Q_EMIT signalHookMoveScreen(false);
            break;
        case HookKey::CtrlRight:
            Q_EMIT signalHookMoveScreen(true);
            break;
    }
}

QList<FloatingTabWidget*> MainWindow::tabWidgets() const {
    QList<FloatingTabWidget*> found;
    if (QWidget* central = centralWidget()) {
        // Only direct children count, so a tab widget taken out of the central area drops out at
        // once.
        for (QObject* child : central->children()) {
            if (auto* tabWidget = qobject_cast<FloatingTabWidget*>(child)) {
                found.append(tabWidget);
            }
        }
    }
    return found;
}

void MainWindow::followVisibility() {
    const bool shown = isVisible() && !isMinimized();
    for (FloatingTabWidget* tabWidget : tabWidgets()) {
        // Static tab widgets, the ones setOutOfWindowVisible hid, stay hidden while the window
        // shows.
        if (shown && tabWidget->isHidden() && !tabWidget->isStatic()) {
            tabWidget->show();
        } else if (!shown && tabWidget->isVisible()) {
            tabWidget->hide();
        }
    }
}

void MainWindow::addTabWidget(FloatingItemWidget* page, QSize size) {
    // Left unlocked, so relayoutLocked never moves it; a cursor at 500, 400 puts its corner at
    // 492, 392.
    auto* tabWidget = new FloatingTabWidget(centralWidget());
    const auto& c = _impl->colours;
    tabWidget->setBackgroundColor(c[0], c[1], c[2], c[3]);
    tabWidget->addItemWidget(page);
    tabWidget->setCurrentIndex(0);
    tabWidget->translateLanguage();
    tabWidget->resize(size);
    tabWidget->move(QCursor::pos() - QPoint(kCursorOffset, kCursorOffset));
    tabWidget->show();
    connectTabWidget(tabWidget);
}

void MainWindow::connectTabWidget(FloatingTabWidget* tabWidget) {
    connect(tabWidget->tabBar(), &layout::FloatingTabBar::signalAddTabWidget, this,
            &MainWindow::addTabWidget);
    connect(tabWidget, &FloatingTabWidget::signalCtrlSKeyPressed, this,
            &FramelessMainWindow::signalCtrlSKeyPressed);
    connect(tabWidget, &FloatingTabWidget::sigRightKeyPressed, this,
            &FramelessMainWindow::slotRightKeyPress);
    connect(tabWidget, &FloatingTabWidget::sigLeftKeyPressed, this,
            &FramelessMainWindow::slotLeftKeyPress);
    connect(tabWidget, &FloatingTabWidget::sigReturnKeyPressed, this,
            &FramelessMainWindow::sigReturnKeyPressed);
    connect(tabWidget, &FloatingTabWidget::sigSpaceKeyPressed, this,
            &FramelessMainWindow::sigSpaceKeyPressed);
    connect(tabWidget, &FloatingTabWidget::signalShortCutPressed, this,
            &MainWindow::onShortCutPressed);
    connect(tabWidget, &FloatingTabWidget::signalTurnPage, this,
            &FramelessMainWindow::signalTurnPage);
    connect(tabWidget, &FloatingTabWidget::signalActivateChanged, this,
            &FramelessMainWindow::setActivateChanged);
}

FloatingTabWidget* MainWindow::getTabWidget(const QList<QString>& types) {
    for (FloatingTabWidget* tabWidget : tabWidgets()) {
        // Exact, ordered comparison; the first match in child order wins.
        if (tabWidget->typeList() == types) {
            return tabWidget;
        }
    }
    return nullptr;
}

FloatingTabWidget* MainWindow::getTabWidget(const QString& type) {
    for (FloatingTabWidget* tabWidget : tabWidgets()) {
        if (tabWidget->typeList().contains(type)) {
            return tabWidget;
        }
    }
    return nullptr;
}

void MainWindow::clearTabWidget() {
    for (FloatingTabWidget* tabWidget : tabWidgets()) {
        for (FloatingItemWidget* panel : tabWidget->widgetList()) {
            panel->setParent(nullptr);
            // A panel's floating tool widget is hidden and detached too, so that it outlives its
            // old parent as the panel does.
            if (QWidget* tool = panel->floatingToolWidget()) {
                tool->hide();
                tool->setParent(nullptr);
            }
        }
        // Out of the central area at once, so that it no longer counts among the tab widgets.
        tabWidget->hide();
        tabWidget->setParent(nullptr);
        tabWidget->deleteLater();
    }
}

QList<layout::LayoutInfo> MainWindow::currentLayoutInfo() {
    QList<layout::LayoutInfo> layout;
    for (FloatingTabWidget* tabWidget : tabWidgets()) {
        // Each ratio is refreshed from the tab widget's current geometry before it is read;
        // unlocked tab widgets are included.
        tabWidget->updateGeometryInfo();
        layout.append({tabWidget->geometryRatio(), tabWidget->typeList()});
    }
    return layout;
}

QRect MainWindow::placedBy(const GeometryRatio& ratio) const {
    const QWidget* area = centralWidget();
    const QPoint origin = area->mapToGlobal(QPoint(0, 0));
    const double w = area->width();
    const double h = area->height();
    return QRect(qRound(w * ratio.x + origin.x()), qRound(h * ratio.y + origin.y()),
                 qRound(w * ratio.width), qRound(h * ratio.height));
}

void MainWindow::setChildWindowGeometry(QWidget* widget, const GeometryRatio& ratio) {
    if (!widget) {
        // A null widget is reported and left alone.
        qWarning() << "nullptr == widget";
        return;
    }
    const QRect placed = placedBy(ratio);
    widget->move(placed.topLeft());
    widget->resize(placed.size());
}

void MainWindow::relayoutLocked(bool withSize) {
    for (FloatingTabWidget* tabWidget : tabWidgets()) {
        if (!tabWidget->isLocked()) {
            continue;
        }
        // Without size, only the top-left moves, and each tab widget keeps its current size.
        if (withSize) {
            setChildWindowGeometry(tabWidget, tabWidget->geometryRatio());
        } else {
            tabWidget->move(placedBy(tabWidget->geometryRatio()).topLeft());
        }
    }
}

void MainWindow::setFloatingVisible(bool visible) {
    for (FloatingTabWidget* tabWidget : tabWidgets()) {
        // Applies to every tab widget, static ones included.
        tabWidget->setVisible(visible);
    }
}

void MainWindow::setTabWidgetColor(QColor background, QColor tabBar, QColor tab, QColor current) {
    _impl->colours[0] = background;
    _impl->colours[1] = tabBar;
    _impl->colours[2] = tab;
    _impl->colours[3] = current;
}

void MainWindow::deleteMenuBtn() {
    if (_impl->menuBar) {
        _impl->menuBar->deleteMenuBtn();
    }
}

widgets::MainMenuBar* MainWindow::mainMenuBar() {
    return _impl->menuBar;
}

widgets::MainToolBar* MainWindow::mainToolBar() {
    return _impl->toolBar;
}

widgets::MainStatusBar* MainWindow::mainStatusBar() {
    return _impl->statusBar;
}

void MainWindow::onPrimaryScreenChange(const std::string&) {
    // Queued so that the work runs on the window's thread, whichever thread calls.
    QMetaObject::invokeMethod(this, &MainWindow::slotPrimaryScreenChange, Qt::QueuedConnection);
}

void MainWindow::slotPrimaryScreenChange() {
    // When the window is shown, it hides now and comes back after the settle delay. When it is
    // hidden or minimised, the change waits for the restore in changeEvent.
    if (isVisible() && !isMinimized()) {
        hide();
        QTimer::singleShot(kPrimaryScreenSettleMs, this, [this] { primaryScreenPosChange(); });
        Q_EMIT signalScreenChanged();
    } else {
        _impl->primaryScreenPending = true;
    }
}

void MainWindow::primaryScreenPosChange() {
    // Goes to the desktop's origin, then maximises there; locked tab widgets move but keep their
    // size.
    move(0, 0);
    show();
    maximizeWindow(true);
    relayoutLocked(false);
    Q_EMIT sigGeoOffset();
}

void MainWindow::onShortCutPressed(const QKeyEvent* event) {
    const QString text = widgets::ShortCutCover::key2String(event->modifiers(), event->key());
    // The held state from signalHoldShortCutSend decides, together with the text, whether the
    // shortcut goes out.
    if (shortCutGoesOut(text, _impl->shortCutsHeld)) {
        Q_EMIT signalShortCutsCome(text);
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Auto-repeats and presses the throttle refuses emit nothing, but they still reach the base
    // class. One key can emit several signals: Right gives sigRightKeyPressed, when page turning
    // is off, and also signalTurnPage(true).
    if (!event->isAutoRepeat() && _impl->throttle.pass()) {
        onShortCutPressed(event);
        const int key = event->key();
        // Control alone counts: Ctrl+Shift+S does not.
        if (event->modifiers() == Qt::ControlModifier && key == Qt::Key_S) {
            Q_EMIT signalCtrlSKeyPressed();
        }
        if (key == Qt::Key_Right && !getPPTPageTurnOn()) {
            Q_EMIT sigRightKeyPressed();
        }
        if (key == Qt::Key_Left && !getPPTPageTurnOn()) {
            Q_EMIT sigLeftKeyPressed();
        }
        // Keypad Enter counts as Return.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT sigReturnKeyPressed();
        }
        if (key == Qt::Key_Space) {
            Q_EMIT sigSpaceKeyPressed();
        }
        if (key == Qt::Key_Right || key == Qt::Key_Down || key == Qt::Key_PageDown) {
            Q_EMIT signalTurnPage(true);
        }
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_PageUp) {
            Q_EMIT signalTurnPage(false);
        }
    }
    FramelessMainWindow::keyPressEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    // Locked tab widgets take their places and sizes before all tab widgets show.
    relayoutLocked(true);
    setFloatingVisible(true);
    FramelessMainWindow::showEvent(event);
}

void MainWindow::hideEvent(QHideEvent* event) {
    setFloatingVisible(false);
    FramelessMainWindow::hideEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    relayoutLocked(false);
    FramelessMainWindow::moveEvent(event);
    // signalMove goes out after the base class has handled the move.
    Q_EMIT signalMove();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    Q_EMIT signalResize();
    // Deferred to the event loop, so it runs after the base class has handled the resize.
    QTimer::singleShot(0, this, [this] { relayoutLocked(true); });
    FramelessMainWindow::resizeEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates now = windowState();
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        qDebug() << "--MAINWINDOW-- current windowState == " << now;
        qDebug() << "--MAINWINDOW-- old windowState == " << old;
        const Qt::WindowStates minimisedMaximised = Qt::WindowMinimized | Qt::WindowMaximized;
        // Minimising from maximised keeps the maximised flag, so both states count as minimised.
        if (now == Qt::WindowMinimized || now == minimisedMaximised) {
            qDebug() << "--MAINWINDOW-- Max to Min or Normal to Min";
            Q_EMIT signalChange(false);
        } else if ((old == minimisedMaximised && now == Qt::WindowMaximized) ||
                   (old == Qt::WindowMinimized && now == Qt::WindowNoState)) {
            qDebug() << "--MAINWINDOW-- Min to Max or Min to Normal";
            Q_EMIT signalChange(true);
            // A primary-screen change that came while the window was minimised is applied now.
            if (_impl->primaryScreenPending) {
                _impl->primaryScreenPending = false;
                primaryScreenPosChange();
            }
        }
    }
    FramelessMainWindow::changeEvent(event);
}

void MainWindow::setGlobalBlocking(bool isBlocking) {
    if (isBlocking) {
        if (!_impl->blocker) {
            // Made once as a child and reused. It takes the window's size at each block, so a
            // later resize does not grow it.
            _impl->blocker = new QWidget(this);
            _impl->blocker->setAttribute(Qt::WA_NoMousePropagation);
        }
        _impl->blocker->resize(size());
        _impl->blocker->show();
        _impl->blocker->raise();
    } else if (_impl->blocker) {
        _impl->blocker->hide();
    }
    // The tab widgets are told in both directions.
    for (FloatingTabWidget* tabWidget : tabWidgets()) {
        tabWidget->setGlobalBlocking(isBlocking);
    }
}

}  // namespace orla::core
