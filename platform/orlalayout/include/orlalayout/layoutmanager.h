#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "orlalayout/layoutinfo.h"
#include "orlalayout/orlalayout_export.h"

namespace orla::layout {

// The stored layouts, as files in one folder: the start-up layout, the two default layouts of
// each language and the named custom layouts. A file that cannot be read is refused as a
// whole: the call gives its fallback (or nothing) and lastError() says which file and why.
class ORLALAYOUT_EXPORT LayoutManager : public QObject {
    Q_OBJECT
public:
    // An empty folder means "layouts" in the user's application data folder.
    explicit LayoutManager(QObject* parent = nullptr, const QString& folder = QString());
    ~LayoutManager() override;

    QString folder() const;

    // The layout to start with: the one stored last, or the default layout.
    QList<LayoutInfo> initLayoutInfo() const;
    // Stores the start-up layout; an empty one removes it, so the default layout comes back.
    bool setInitLayoutInfo(const QList<LayoutInfo>& layout);

    // The default layout of the current language, or its alternative (the one with the
    // time-code panel). Taken from the folder, which is given the built-in one on first use.
    QList<LayoutInfo> defaultLayoutInfo(bool alternative) const;

    // The custom layout of that name; empty when there is none or it was refused.
    QList<LayoutInfo> customLayout(const QString& name) const;
    // Stores the layout under the name, replacing one of the same name.
    bool addCustomLayout(const QList<LayoutInfo>& layout, const QString& name);
    bool deleteCustomLayout(const QString& name);
    QStringList customLayoutNames() const;

    // Where the panel of that type goes: its entry of the default layout, or of the
    // alternative one when `alternative` is set; if only the other default layout has it,
    // that entry; otherwise a centred entry of the panel alone.
    LayoutInfo findSpecifiedLayoutInfo(const QString& type, bool alternative) const;

    // Selects the default layouts of the language (e.g. "en", "zh_CN"); "en" at first.
    void setCurrentLanguage(const QString& language);
    QString currentLanguage() const;

    // Why the last refused read or write failed.
    QString lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::layout
