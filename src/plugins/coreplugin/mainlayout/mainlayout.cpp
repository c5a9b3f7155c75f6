/*
 * Builds and rearranges the floating tab widgets on the main window from layout entries kept by a
 * LayoutManager. initLayout must run first: it finds the main window, and every other method that
 * touches tab widgets does nothing without it. Entries name panel types, which are resolved to
 * named plug-in objects and wrapped in locked tab widgets by createTabWidget. The main window's
 * currentLayoutInfo gives the entries that are stored or compared.
 */
#include "mainlayout/mainlayout.h"

#include <algorithm>

#include <QDebug>
#include <QPointer>
#include <QVector>

#include <orlalayout/floatingitemwidget.h>
#include <orlalayout/floatingtabwidget.h>
#include <orlalayout/layoutmanager.h>
#include <vxcutils/floatcomparison.h>

#include "mainwindow/imainwindow.h"
#include "plugincontext.h"

namespace orla::core {

namespace {

using layout::FloatingItemWidget;
using layout::FloatingTabWidget;
using layout::GeometryRatio;
using layout::LayoutInfo;

// Compares the four fractions one by one, each within FloatComparison's tolerance.
bool sameRatio(const GeometryRatio& a, const GeometryRatio& b) {
    using vxctuils::FloatComparison;
    return FloatComparison::equal(a.x, b.x) && FloatComparison::equal(a.y, b.y) &&
           FloatComparison::equal(a.width, b.width) && FloatComparison::equal(a.height, b.height);
}

// The named object of a panel type: the part after the first ".".
FloatingItemWidget* panelOf(const QString& type) {
    // Everything after the first dot: "a.b.c" gives "b.c".
    const QByteArray name = type.section('.', 1).toUtf8();
    return PluginContext::instance().find<FloatingItemWidget>(name.constData());
}

}  // namespace

struct MainLayout::Impl {
    // The store is a child of the MainLayout, which deletes it.
    explicit Impl(QObject* owner) : store(new layout::LayoutManager(owner)) {}

    layout::LayoutManager* store;
    QPointer<IMainWindow> mainWindow;
    // Background, tab bar, tab and current-tab colours, in setTabWidgetColor's order.
    QColor colours[4];
    // Tab widgets hidden by setOutOfWindowVisible(false); any that are deleted turn null.
    QVector<QPointer<FloatingTabWidget>> hidden;
};

MainLayout::MainLayout(QObject*) : _impl(std::make_unique<Impl>(this)) {}

MainLayout::~MainLayout() = default;

layout::LayoutManager& MainLayout::layoutManager() const {
    return *_impl->store;
}

bool MainLayout::sameLayout(const QList<LayoutInfo>& a, const QList<LayoutInfo>& b) {
    // Type lists compare as ordered lists, so the same panels in another tab order do not match.
    if (a.size() != b.size()) {
        return false;
    }
    return std::all_of(a.begin(), a.end(), [&b](const LayoutInfo& entry) {
        return std::any_of(b.begin(), b.end(), [&entry](const LayoutInfo& other) {
            return entry.typeList == other.typeList &&
                   sameRatio(entry.geometryRatio, other.geometryRatio);
        });
    });
}

FloatingTabWidget* MainLayout::createTabWidget(const LayoutInfo& entry) const {
    QList<FloatingItemWidget*> panels;
    for (const QString& type : entry.typeList) {
        // A panel that is not found is skipped; the tab widget is still made, even with no panels.
        if (FloatingItemWidget* panel = panelOf(type)) {
            panels.append(panel);
        } else {
            qWarning() << "nullptr == itemWidget";
        }
    }
    return createTabWidget(entry.geometryRatio, panels);
}

FloatingTabWidget* MainLayout::createTabWidget(const GeometryRatio& ratio,
                                               const QList<FloatingItemWidget*>& panels) const {
    // Dereferenced without a check: every caller has already returned early when there is no main
    // window.
    IMainWindow* window = _impl->mainWindow;
    auto* tabWidget = new FloatingTabWidget(window->centralWidget());
    const auto& c = _impl->colours;
    tabWidget->setBackgroundColor(c[0], c[1], c[2], c[3]);
    tabWidget->setGeometryRatio(ratio);
    tabWidget->setLocked(true);
    for (FloatingItemWidget* panel : panels) {
        tabWidget->addItemWidget(panel);
    }
    tabWidget->translateLanguage();
    window->setChildWindowGeometry(tabWidget, ratio);
    tabWidget->show();
    // Connected last, so this tab widget's key and tab signals reach the window just as those of
    // the window's own tab widgets do.
    window->connectTabWidget(tabWidget);
    return tabWidget;
}

void MainLayout::initLayout() {
    _impl->mainWindow = PluginContext::instance().find<IMainWindow>("orlaMainWindow");
    if (!_impl->mainWindow) {
        qWarning() << "mainWindow or centralWidget is null.";
        return;
    }
    for (const LayoutInfo& entry : _impl->store->initLayoutInfo()) {
        createTabWidget(entry);
    }
    // The start-up tab widgets stay hidden until the main window's show event makes them visible.
    _impl->mainWindow->setFloatingVisible(false);
}

void MainLayout::updateInitLayout() const {
    if (!_impl->mainWindow) {
        qWarning() << "_mainWindow or _layoutManager is null.";
        return;
    }
    // currentLayoutInfo refreshes each tab widget's ratio before reading it.
    _impl->store->setInitLayoutInfo(_impl->mainWindow->currentLayoutInfo());
}

bool MainLayout::isCurrentLayoutDefault() {
    if (!_impl->mainWindow) {
        return false;
    }
    const auto current = _impl->mainWindow->currentLayoutInfo();
    return sameLayout(current, _impl->store->defaultLayoutInfo(false)) ||
           sameLayout(current, _impl->store->defaultLayoutInfo(true));
}

void MainLayout::recoverDefaultLayout(bool alternative) const {
    const auto entries = _impl->store->defaultLayoutInfo(alternative);
    IMainWindow* window = _impl->mainWindow;
    if (!window || !window->centralWidget()) {
        qWarning() << "mainWindow or centralWidget is null.";
        return;
    }
    // First pass: delete the tab widgets whose type lists are in no default entry; other children
    // are left alone.
    for (QObject* child : window->centralWidget()->children()) {
        auto* tabWidget = qobject_cast<FloatingTabWidget*>(child);
        const bool wanted =
            tabWidget && std::any_of(entries.begin(), entries.end(), [tabWidget](const auto& e) {
                return e.typeList == tabWidget->typeList();
            });
        if (tabWidget && !wanted) {
            tabWidget->deleteTabWidget();
        }
    }
    // Second pass: an entry with a matching tab widget re-places and re-locks it, and every other
    // entry gets a new one.
    for (const LayoutInfo& entry : entries) {
        if (FloatingTabWidget* existing = window->getTabWidget(entry.typeList)) {
            existing->setGeometryRatio(entry.geometryRatio);
            existing->setLocked(true);
            window->setChildWindowGeometry(existing, entry.geometryRatio);
        } else {
            createTabWidget(entry);
        }
    }
}

void MainLayout::addCustomLayout(const QString& name) const {
    if (_impl->mainWindow) {
        _impl->store->addCustomLayout(_impl->mainWindow->currentLayoutInfo(), name);
    }
}

void MainLayout::loadCustomLayout(const QString& name) const {
    const auto entries = _impl->store->customLayout(name);
    if (!_impl->mainWindow) {
        return;
    }
    if (entries.isEmpty()) {
        // Clearing first would leave an empty window for a layout that cannot be read.
        qWarning().noquote() << "custom layout" << name
                             << "cannot be loaded:" << _impl->store->lastError();
        return;
    }
    // The panels survive clearTabWidget, so the new tab widgets can take them again.
    _impl->mainWindow->clearTabWidget();
    for (const LayoutInfo& entry : entries) {
        createTabWidget(entry);
    }
}

void MainLayout::deleteCustomLayout(const QString& name) const {
    _impl->store->deleteCustomLayout(name);
}

void MainLayout::showItemWidget(FloatingItemWidget* panel) {
    IMainWindow* window = _impl->mainWindow;
    if (!panel || !window) {
        return;
    }
    const QString type = panel->widgetType();
    // The second argument is true only for the time-code panel.
    const LayoutInfo entry = _impl->store->findSpecifiedLayoutInfo(type, type == kTimecodeType);
    // An entry shared with other panel types joins the first open tab widget holding any of them,
    // as its last and current tab.
    if (entry.typeList.size() != 1) {
        for (const QString& companion : entry.typeList) {
            if (companion == type) {
                continue;
            }
            if (FloatingTabWidget* tabWidget = window->getTabWidget(companion)) {
                tabWidget->addItemWidget(panel);
                tabWidget->setCurrentIndex(tabWidget->count() - 1);
                return;
            }
        }
    }
    // A panel placed before goes back where it was; one never placed, where its entry says.
    const GeometryRatio last = panel->lastGeometry();
    // An all-default ratio means the panel was never placed.
    createTabWidget(last == GeometryRatio{} ? entry.geometryRatio : last, {panel});
}

void MainLayout::setOutOfWindowVisible(bool visible) {
    IMainWindow* window = _impl->mainWindow;
    if (!window) {
        return;
    }
    if (visible) {
        // The list is kept, so a second show finds the same tab widgets.
        for (const auto& tabWidget : _impl->hidden) {
            if (tabWidget) {
                tabWidget->setStatic(false);
                tabWidget->show();
            }
        }
        return;
    }
    _impl->hidden.clear();
    const QRect frame = window->frameGeometry();
    for (QObject* child : window->centralWidget()->children()) {
        auto* tabWidget = qobject_cast<FloatingTabWidget*>(child);
        // A tab widget reaching even partly past the window frame counts as outside. It is marked
        // static so that the main window's visibility follow-up does not show it again.
        if (tabWidget && !frame.contains(tabWidget->frameGeometry())) {
            tabWidget->setStatic(true);
            tabWidget->hide();
            _impl->hidden.append(tabWidget);
        }
    }
}

void MainLayout::setCurrentLanguage(const QString& language) {
    // Checked before the switch, because the default layout read afterwards is the new language's.
    // Only the non-alternative default is compared and restored.
    const bool wasDefault = _impl->mainWindow && sameLayout(_impl->mainWindow->currentLayoutInfo(),
                                                            _impl->store->defaultLayoutInfo(false));
    _impl->store->setCurrentLanguage(language);
    if (wasDefault) {
        recoverDefaultLayout(false);
    }
}

void MainLayout::setTabWidgetColor(QColor background, QColor tabBar, QColor tab, QColor current) {
    // Only tab widgets made later take these colours.
    _impl->colours[0] = background;
    _impl->colours[1] = tabBar;
    _impl->colours[2] = tab;
    _impl->colours[3] = current;
}

}  // namespace orla::core
