#pragma once

#include <memory>

#include <QColor>
#include <QList>
#include <QString>

#include <orlalayout/layoutinfo.h>

#include "mainlayout/imainlayout.h"

namespace orla::layout {
class FloatingItemWidget;
class FloatingTabWidget;
class LayoutManager;
}  // namespace orla::layout

namespace orla::core {

// Arranges the application's panels in floating tab widgets on the main window: the start-up
// layout, the default layouts, named custom layouts, single panels other plug-ins show, and
// panels outside the window. The layout store keeps the layouts; this decides what is stored
// and turns stored layouts into tab widgets. Panels are the named objects whose names are
// their widget types after the first "." ("orla.propertycontainer": "propertycontainer").
class MainLayout final : public IMainLayout {
    Q_OBJECT

public:
    // The time-code panel: it has a place of its own in the alternative default layout.
    static constexpr char kTimecodeType[] = "orla.timecodewidget";

    // A given parent is ignored: the framework owns the object.
    explicit MainLayout(QObject* parent = nullptr);
    ~MainLayout() override;

    // Finds the main window and builds the start-up layout, hidden until the window shows.
    void initLayout();
    // Stores the current arrangement as the start-up layout.
    void updateInitLayout() const;
    bool isCurrentLayoutDefault() override;
    void recoverDefaultLayout(bool alternative) const override;
    void addCustomLayout(const QString& name) const;
    // A layout the store cannot give (unknown, or refused) leaves the arrangement as it is.
    void loadCustomLayout(const QString& name) const;
    void deleteCustomLayout(const QString& name) const;
    void showItemWidget(orla::layout::FloatingItemWidget* panel) override;
    void setOutOfWindowVisible(bool visible) override;
    // After a language switch the default layout of the new language replaces the current
    // one, if that was the default layout.
    void setCurrentLanguage(const QString& language);
    void setTabWidgetColor(QColor background, QColor tabBar, QColor tab, QColor current);

    orla::layout::LayoutManager& layoutManager() const;

    // Same entries, in any order: equal type lists and ratios equal within float tolerance.
    static bool sameLayout(const QList<orla::layout::LayoutInfo>& a,
                           const QList<orla::layout::LayoutInfo>& b);

private:
    // A locked tab widget of the entry's named panels (a missing one is reported), placed
    // by the entry's ratio, shown and connected to the main window.
    orla::layout::FloatingTabWidget* createTabWidget(const orla::layout::LayoutInfo& entry) const;
    orla::layout::FloatingTabWidget* createTabWidget(
        const orla::layout::GeometryRatio& ratio,
        const QList<orla::layout::FloatingItemWidget*>& panels) const;

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::core
