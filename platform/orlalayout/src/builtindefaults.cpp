/*
 * Loads the layouts shipped as Qt resources, with one folder per language holding a default and an
 * alternative file, and reports which panel types they mention. An unreadable or refused file
 * gives an empty list. layout uses the English file when the requested language's file does not
 * exist. hasType scans every language folder and both variants on its first call, then keeps the
 * resulting set for the life of the process.
 */
#include "builtindefaults.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include "layoutfile.h"

namespace orla::layout::builtindefaults {

namespace {

constexpr QLatin1String kResourceFolder(":/orlalayout/defaults");
constexpr QLatin1String kFallbackLanguage("en");

// For example, language "de" with alternative true gives
// ":/orlalayout/defaults/de/alternative.json".
QString resourcePath(const QString& language, bool alternative) {
    return QStringLiteral("%1/%2/%3")
        .arg(kResourceFolder, language,
             alternative ? QLatin1String("alternative.json") : QLatin1String("default.json"));
}

// Built-in files are checked by the tests, so any panel type is taken as it is.
QList<LayoutInfo> readBuiltin(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return layoutfile::parse(file.readAll(), [](const QString&) { return true; }).entries;
}

QSet<QString> collectTypes() {
    QSet<QString> types;
    for (const QString& language : QDir(kResourceFolder).entryList(QDir::Dirs)) {
        for (const bool alternative : {false, true}) {
            for (const LayoutInfo& entry : readBuiltin(resourcePath(language, alternative))) {
                for (const QString& type : entry.typeList) {
                    types.insert(type);
                }
            }
        }
    }
    return types;
}

}  // namespace

QList<LayoutInfo> layout(const QString& language, bool alternative) {
    const QString path = resourcePath(language, alternative);
    return readBuiltin(QFile::exists(path) ? path : resourcePath(kFallbackLanguage, alternative));
}

bool hasType(const QString& type) {
    static const QSet<QString> types = collectTypes();
    return types.contains(type);
}

}  // namespace orla::layout::builtindefaults
