/*
 * Implements Theme as a holder of the name, cleaned folder, colour table and resolved sheet, which
 * only changeTheme fills. changeTheme checks its object and the application, then reads the whole
 * theme through loadTheme. Only after that does it overwrite the holder, register the sheet with
 * the application and emit themeChanged, so a refusal changes nothing. The destructor takes the
 * object's sheet out of the application's.
 */
#include "xqtheme/theme.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QtDebug>

#include "appliedsheets.h"
#include "themefolder.h"

namespace XQ {

struct Theme::Impl {
    QString name;
    QString folder;
    QHash<QString, QColor> colors;
    QString styleSheet;
};

Theme::Theme(const QString& name, QObject* parent)
    : QObject(parent), _impl(std::make_unique<Impl>()) {
    _impl->name = name;
}

Theme::~Theme() {
    detail::removeSheet(this);
}

QString Theme::name() const {
    return _impl->name;
}

QString Theme::folder() const {
    return _impl->folder;
}

QColor Theme::color(const QString& colorName) const {
    return _impl->colors.value(colorName);
}

QString Theme::styleSheet() const {
    return _impl->styleSheet;
}

bool changeTheme(Theme* theme, const QString& themeName, const QString& folder) {
    if (theme == nullptr) {
        qWarning("--XQTheme-- changeTheme without a theme object.");
        return false;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        qWarning("--XQTheme-- changeTheme needs a QApplication.");
        return false;
    }
    QString error;
    std::optional<detail::LoadedTheme> loaded = detail::loadTheme(folder, themeName, &error);
    if (!loaded) {
        qWarning().noquote()
            << QStringLiteral(
                   "--XQTheme-- %1: theme folder \"%2\" refused, the current theme stays: %3")
                   .arg(theme->name(), folder, error);
        return false;
    }
    Theme::Impl& impl = *theme->_impl;
    // cleanPath normalises separators and "..", so folder() equals QDir::cleanPath of the path
    // passed in.
    impl.folder = QDir::cleanPath(folder);
    impl.colors = std::move(loaded->colors);
    impl.styleSheet = std::move(loaded->styleSheet);
    // The application's sheet is set before the signal, so connected slots already see the new
    // style.
    detail::applySheet(theme, impl.styleSheet);
    emit theme->themeChanged();
    return true;
}

}  // namespace XQ
