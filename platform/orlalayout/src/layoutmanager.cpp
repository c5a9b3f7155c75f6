/*
 * Stores layouts as files under one folder: a startup layout, a default and an alternative per
 * language, and named custom layouts. Reads go through layoutfile::parse and writes through
 * checkEntries. A panel type is accepted when it is registered or appears in any built-in default.
 * Each failure is logged and kept as lastError, which later successes do not clear. Defaults fall
 * back to the built-in layouts, and a missing default file is written out from the built-in one.
 */
#include "orlalayout/layoutmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

#include "builtindefaults.h"
#include "layoutfile.h"
#include "orlalayout/widgettypes.h"

namespace orla::layout {

namespace {

Q_LOGGING_CATEGORY(lcLayoutManager, "orla.layout")

constexpr QLatin1String kUserFolder("layouts");
constexpr QLatin1String kStartupFile("startup.json");
constexpr QLatin1String kDefaultFolder("default");
constexpr QLatin1String kCustomFolder("custom");
constexpr QLatin1String kFileSuffix(".json");
constexpr QLatin1String kInitialLanguage("en");
// Where a panel goes that no default layout places.
constexpr GeometryRatio kCentredRatio{0.25, 0.25, 0.5, 0.5};

// Built-in types count as known even without a registered widget, so shipped defaults are not
// refused for their types.
bool isKnownType(const QString& type) {
    return isRegisteredWidgetType(type) || builtindefaults::hasType(type);
}

// The language becomes a folder name, so it may not reach outside the folder.
bool isLanguageCode(const QString& language) {
    if (language.isEmpty()) {
        return false;
    }
    for (const QChar c : language) {
        // For example, "en_GB" and "pt-BR" pass, while "..", "en/x" or a dot anywhere is refused.
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-')) {
            return false;
        }
    }
    return true;
}

}  // namespace

struct LayoutManager::Impl {
    QString folder;
    QString language = kInitialLanguage;
    QString lastError;

    QString startupPath() const { return QDir(folder).filePath(kStartupFile); }

    QString defaultPath(bool alternative) const {
        // For language "fr" with alternative false, this gives <folder>/default/fr/default.json.
        return QDir(folder).filePath(
            QStringLiteral("%1/%2/%3%4")
                .arg(kDefaultFolder, language,
                     alternative ? QLatin1String("alternative") : QLatin1String("default"),
                     kFileSuffix));
    }

    QString customFolder() const { return QDir(folder).filePath(kCustomFolder); }

    // Any name gives a file name of its own: every character that is not plainly safe is
    // percent-encoded.
    QString customPath(const QString& name) const {
        // For example, "a/b" becomes "a%2Fb.json"; ASCII letters, digits and -._~ stay as they
        // are.
        return QDir(customFolder())
            .filePath(QString::fromLatin1(QUrl::toPercentEncoding(name)) + kFileSuffix);
    }

    void fail(const QString& error) {
        lastError = error;
        qCWarning(lcLayoutManager).noquote() << error;
    }

    std::optional<QList<LayoutInfo>> read(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("Layout file \"%1\" cannot be read: %2.")
                     .arg(path, file.errorString()));
            return std::nullopt;
        }
        // One byte beyond the limit is read, so an oversized file fails parse's size check instead
        // of being cut short.
        const layoutfile::ReadResult result =
            layoutfile::parse(file.read(layoutfile::kMaxFileBytes + 1), isKnownType);
        if (!result.error.isEmpty()) {
            fail(QStringLiteral("Layout file \"%1\" refused: %2.").arg(path, result.error));
            return std::nullopt;
        }
        return result.entries;
    }

    // Writes the whole file or nothing, so a crash never leaves half a layout behind.
    bool write(const QString& path, const QList<LayoutInfo>& layout) {
        const QString error = layoutfile::checkEntries(layout, isKnownType);
        if (!error.isEmpty()) {
            fail(QStringLiteral("Layout file \"%1\" not written: %2.").arg(path, error));
            return false;
        }
        const QByteArray bytes = layoutfile::serialize(layout);
        // Creates the folders above the file first, since default/<language> and custom may not
        // exist yet.
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile file(path);
        // After a short write or failed commit, the old file stays as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            fail(QStringLiteral("Layout file \"%1\" not written: %2.")
                     .arg(path, file.errorString()));
            return false;
        }
        return true;
    }
};

LayoutManager::LayoutManager(QObject* parent, const QString& folder)
    : QObject(parent), _impl(std::make_unique<Impl>()) {
    _impl->folder = folder.isEmpty()
                        ? QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                              .filePath(kUserFolder)
                        : folder;
}

LayoutManager::~LayoutManager() = default;

QString LayoutManager::folder() const {
    return _impl->folder;
}

QList<LayoutInfo> LayoutManager::initLayoutInfo() const {
    const QString path = _impl->startupPath();
    // A startup file that exists but is refused falls back to the default layout, with lastError
    // set.
    if (QFile::exists(path)) {
        if (auto layout = _impl->read(path)) {
            return *layout;
        }
    }
    return defaultLayoutInfo(false);
}

bool LayoutManager::setInitLayoutInfo(const QList<LayoutInfo>& layout) {
    const QString path = _impl->startupPath();
    // An empty layout means no startup layout: the file is removed, and a missing file counts as
    // success.
    if (layout.isEmpty()) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            _impl->fail(QStringLiteral("Layout file \"%1\" cannot be removed: %2.")
                            .arg(path, file.errorString()));
            return false;
        }
        return true;
    }
    return _impl->write(path, layout);
}

QList<LayoutInfo> LayoutManager::defaultLayoutInfo(bool alternative) const {
    const QList<LayoutInfo> builtin = builtindefaults::layout(_impl->language, alternative);
    const QString path = _impl->defaultPath(alternative);
    // A failed write only sets lastError. If no resource was found, builtin is empty, the write is
    // refused, and an empty list is returned.
    if (!QFile::exists(path)) {
        _impl->write(path, builtin);
        return builtin;
    }
    if (auto layout = _impl->read(path)) {
        return *layout;
    }
    // A user copy that is unreadable or refused falls back to the built-in layout.
    return builtin;
}

QList<LayoutInfo> LayoutManager::customLayout(const QString& name) const {
    const QString path = _impl->customPath(name);
    if (!QFile::exists(path)) {
        _impl->fail(QStringLiteral("There is no custom layout \"%1\".").arg(name));
        return {};
    }
    // Empty on any failure, which LayoutManagerDlg treats as a failed load.
    return _impl->read(path).value_or(QList<LayoutInfo>());
}

bool LayoutManager::addCustomLayout(const QList<LayoutInfo>& layout, const QString& name) {
    // Only a blank name is refused. The name is stored untrimmed, so "a" and " a" are two layouts.
    if (name.trimmed().isEmpty()) {
        _impl->fail(QStringLiteral("A custom layout needs a name."));
        return false;
    }
    return _impl->write(_impl->customPath(name), layout);
}

bool LayoutManager::deleteCustomLayout(const QString& name) {
    QFile file(_impl->customPath(name));
    // Removing a missing file fails, so an unknown name sets lastError.
    if (!file.remove()) {
        _impl->fail(QStringLiteral("Custom layout \"%1\" cannot be deleted: %2.")
                        .arg(name, file.errorString()));
        return false;
    }
    return true;
}

QStringList LayoutManager::customLayoutNames() const {
    QStringList names;
    // A name may start with a dot, which makes its file a hidden one.
    const QStringList files =
        QDir(_impl->customFolder())
            .entryList({QLatin1Char('*') + kFileSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& file : files) {
        // Reverses customPath's encoding. Sorting makes the order independent of the folder
        // listing.
        names.append(QUrl::fromPercentEncoding(file.chopped(kFileSuffix.size()).toLatin1()));
    }
    names.sort();
    return names;
}

LayoutInfo LayoutManager::findSpecifiedLayoutInfo(const QString& type, bool alternative) const {
    // Searches the requested variant first, then the other. Each pass rereads the default file
    // through defaultLayoutInfo.
    for (const bool which : {alternative, !alternative}) {
        for (const LayoutInfo& entry : defaultLayoutInfo(which)) {
            if (entry.typeList.contains(type)) {
                return entry;
            }
        }
    }
    // A type that neither default places gets an entry of its own, centred and half the area's
    // width and height.
    return {kCentredRatio, {type}};
}

void LayoutManager::setCurrentLanguage(const QString& language) {
    if (!isLanguageCode(language)) {
        _impl->fail(QStringLiteral("\"%1\" is no language code; the layouts stay in \"%2\".")
                        .arg(language, _impl->language));
        return;
    }
    _impl->language = language;
}

QString LayoutManager::currentLanguage() const {
    return _impl->language;
}

QString LayoutManager::lastError() const {
    return _impl->lastError;
}

}  // namespace orla::layout
