/*
 * A frameless tool window that holds panels as tabs, with a tab bar that lets a tab be dragged
 * out. The current panel's tool widget is placed in the top-right corner. It keeps a geometry
 * ratio relative to its parent area and copies that ratio into every panel, and it holds lock,
 * static and blocking flags. Key presses become navigation and shortcut signals. takeItemWidget
 * and deleteTabWidget hand panels back without a parent, with their tool widgets returned to them.
 */
#include "orlalayout/floatingtabwidget.h"

#include <QKeyEvent>

#include "orlalayout/floatingitemwidget.h"

namespace orla::layout {

namespace {

// Style sheet rules, each filled with one of the four theme colours in their order.
constexpr const char* kColourRules[] = {
    "QTabWidget::pane { background: %1; border: none; }",
    "QTabBar { background: %1; }",
    "QTabBar::tab { background: %1; }",
    "QTabBar::tab:selected { border-bottom: 2px solid %1; }",
};

}  // namespace

struct FloatingTabWidget::Impl {
    FloatingTabBar* tabBar = nullptr;
    GeometryRatio geometryRatio;
    bool locked = false;
    bool isStatic = false;
    bool blocking = false;
};

FloatingTabWidget::FloatingTabWidget(QWidget* parent)
    : QTabWidget(parent), _impl(std::make_unique<Impl>()) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    _impl->tabBar = new FloatingTabBar(this);
    setTabBar(_impl->tabBar);
    // The current panel's tools go to the corner; the others' stay hidden with it.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // When the last tab goes the index is -1, so widget() gives null and the corner is
        // emptied.
        auto* item = qobject_cast<FloatingItemWidget*>(widget(index));
        QWidget* tools = item ? item->floatingToolWidget() : nullptr;
        setCornerWidget(tools, Qt::TopRightCorner);
        if (tools) {
            // Shown explicitly, because the tool widget starts hidden and takeItemWidget hides it
            // again.
            tools->show();
        }
    });
}

// The pages go with the base classes, whose tab removals must not reach the corner update.
FloatingTabWidget::~FloatingTabWidget() {
    disconnect(this, &QTabWidget::currentChanged, this, nullptr);
}

FloatingTabBar* FloatingTabWidget::tabBar() const {
    return _impl->tabBar;
}

void FloatingTabWidget::setBackgroundColor(const QColor& background, const QColor& tabBar,
                                           const QColor& tab, const QColor& current) {
    // The order matches kColourRules. An invalid colour, such as a default QColor, leaves its rule
    // out. If all four are invalid, the empty style sheet clears any earlier one.
    const QColor colours[] = {background, tabBar, tab, current};
    QString styleSheet;
    for (std::size_t i = 0; i < std::size(colours); ++i) {
        if (colours[i].isValid()) {
            styleSheet +=
                QString::fromLatin1(kColourRules[i]).arg(colours[i].name(QColor::HexArgb));
        }
    }
    setStyleSheet(styleSheet);
}

void FloatingTabWidget::addItemWidget(FloatingItemWidget* item) {
    addTab(item, item->title());
}

FloatingItemWidget* FloatingTabWidget::takeItemWidget(int index) {
    // An index out of range, or a page that is not a FloatingItemWidget, gives null and leaves the
    // tabs untouched.
    auto* item = qobject_cast<FloatingItemWidget*>(widget(index));
    if (!item) {
        return nullptr;
    }
    // removeTab does not delete the page. The item is unparented, so the caller owns it. Its tool
    // widget, which the corner had reparented here, goes back to the item.
    removeTab(index);
    item->hide();
    item->setParent(nullptr);
    if (QWidget* tools = item->floatingToolWidget()) {
        tools->hide();
        tools->setParent(item);
    }
    return item;
}

QList<FloatingItemWidget*> FloatingTabWidget::widgetList() const {
    QList<FloatingItemWidget*> items;
    for (int i = 0; i < count(); ++i) {
        if (auto* item = qobject_cast<FloatingItemWidget*>(widget(i))) {
            items.append(item);
        }
    }
    return items;
}

QList<QString> FloatingTabWidget::typeList() const {
    QList<QString> types;
    for (const FloatingItemWidget* item : widgetList()) {
        types.append(item->widgetType());
    }
    return types;
}

GeometryRatio FloatingTabWidget::geometryRatio() const {
    return _impl->geometryRatio;
}

void FloatingTabWidget::setGeometryRatio(const GeometryRatio& ratio) {
    _impl->geometryRatio = ratio;
}

void FloatingTabWidget::updateGeometryInfo() {
    const QWidget* area = parentWidget();
    // Without a parent of positive size there is nothing to divide by, so the ratio stays as it
    // was.
    if (!area || area->width() <= 0 || area->height() <= 0) {
        return;
    }
    const QPoint offset = mapToGlobal(QPoint(0, 0)) - area->mapToGlobal(QPoint(0, 0));
    const double width = area->width();
    const double height = area->height();
    // A tab widget standing where its ratio puts it keeps the ratio: read back from whole
    // pixels it would drift, and a layout would no longer equal the one it was made from.
    const GeometryRatio& kept = _impl->geometryRatio;
    // For an area of 1000 by 600 and a kept ratio of {0.1, 0.2, 0.5, 0.5}, placed is (100, 120,
    // 500, 300). If the widget stands exactly there the ratio is kept; otherwise the ratio becomes
    // the widget's offset and size divided by the area's.
    const QRect placed(qRound(width * kept.x), qRound(height * kept.y), qRound(width * kept.width),
                       qRound(height * kept.height));
    if (placed != QRect(offset, size())) {
        _impl->geometryRatio = {offset.x() / width, offset.y() / height, this->width() / width,
                                this->height() / height};
    }
    // Each panel records the tab widget's ratio, whether it was kept or recomputed.
    for (FloatingItemWidget* item : widgetList()) {
        item->setLastGeometry(_impl->geometryRatio);
    }
}

bool FloatingTabWidget::isLocked() const {
    return _impl->locked;
}

void FloatingTabWidget::setLocked(bool locked) {
    _impl->locked = locked;
}

bool FloatingTabWidget::isStatic() const {
    return _impl->isStatic;
}

void FloatingTabWidget::setStatic(bool isStatic) {
    _impl->isStatic = isStatic;
}

bool FloatingTabWidget::isGlobalBlocking() const {
    return _impl->blocking;
}

void FloatingTabWidget::setGlobalBlocking(bool isBlocking) {
    _impl->blocking = isBlocking;
    // Blocking also disables the widget, and with it the tab bar and every page.
    setEnabled(!isBlocking);
}

void FloatingTabWidget::translateLanguage() {
    for (int i = 0; i < count(); ++i) {
        if (const auto* item = qobject_cast<FloatingItemWidget*>(widget(i))) {
            setTabText(i, item->title());
        }
    }
}

void FloatingTabWidget::deleteTabWidget() {
    // Each pass removes tab 0, either as a handed-out panel or as a bare page, so the loop ends.
    while (count() > 0) {
        if (!takeItemWidget(0)) {
            removeTab(0);
        }
    }
    // Out of its parent at once: until the deletion runs, it must not count among the tab
    // widgets of the area.
    hide();
    setParent(nullptr);
    deleteLater();
}

void FloatingTabWidget::keyPressEvent(QKeyEvent* event) {
    // Every key press is reported here first. Right and Left also emit both their own signal and a
    // page turn, and QTabWidget still gets the event.
    emit signalShortCutPressed(event);
    switch (event->key()) {
        case Qt::Key_S:
            // The comparison is exact, so Ctrl+Shift+S emits nothing.
            if (event->modifiers() == Qt::ControlModifier) {
                emit signalCtrlSKeyPressed();
            }
            break;
        case Qt::Key_Right:
            emit sigRightKeyPressed();
            emit signalTurnPage(true);
            break;
        case Qt::Key_Left:
            emit sigLeftKeyPressed();
            emit signalTurnPage(false);
            break;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            emit signalTurnPage(true);
            break;
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            emit signalTurnPage(false);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit sigReturnKeyPressed();
            break;
        case Qt::Key_Space:
            emit sigSpaceKeyPressed();
            break;
        default:
            break;
    }
    QTabWidget::keyPressEvent(event);
}

void FloatingTabWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // Sent on both gaining and losing activation; the argument tells which.
        emit signalActivateChanged(isActiveWindow());
    }
    QTabWidget::changeEvent(event);
}

}  // namespace orla::layout
