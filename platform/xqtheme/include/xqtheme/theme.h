#pragma once

#include <memory>

#include <QColor>
#include <QObject>
#include <QString>

#include "xqtheme/xqtheme_export.h"

namespace XQ {

class Theme;

// Loads the theme `themeName` of `folder` into `theme` and applies its style sheet to the
// application. An empty name selects the folder's own theme, and so does a name the folder has
// no theme of (with a warning). A missing or broken theme is refused with a warning, leaving
// `theme` and the application's style as they were. Needs a QApplication; GUI thread only.
XQTHEME_EXPORT bool changeTheme(Theme* theme, const QString& themeName, const QString& folder);

// One named part of the application's style: its colour table and its style sheet. The
// application's style sheet is the sheets of all live theme objects in the order they were
// first applied, so a plug-in's theme adds to the global theme instead of replacing it.
class XQTHEME_EXPORT Theme : public QObject {
    Q_OBJECT

public:
    explicit Theme(const QString& name, QObject* parent = nullptr);
    ~Theme() override;

    // The name the object was made with, e.g. "core.theme".
    QString name() const;
    // The folder last applied; empty before the first successful changeTheme.
    QString folder() const;
    // The colour of that name in the applied theme; an invalid QColor when there is none.
    QColor color(const QString& colorName) const;
    // This object's part of the application's style sheet, colour references resolved.
    QString styleSheet() const;

Q_SIGNALS:
    // After changeTheme applied a new theme to this object.
    void themeChanged();

private:
    friend bool changeTheme(Theme* theme, const QString& themeName, const QString& folder);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace XQ
