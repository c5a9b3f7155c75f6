/*
 * Turns a theme folder into a LoadedTheme. It picks the index file for the requested name and
 * parses it, then reads each listed sheet in order, resolves its colour references and appends it
 * followed by a newline. Any failure returns nullopt at once with error set, naming the file. Read
 * errors carry the full path; parse and resolve errors are prefixed with the index or sheet name.
 */
#include "themefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include "themeindex.h"

namespace XQ::detail {

namespace {

const QString kDefaultIndex = QStringLiteral("theme.json");

std::optional<QByteArray> readFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 cannot be read (%2)").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// A name only selects an index beside the default one; one with a path in it selects nothing.
QString indexFileName(const QDir& folder, const QString& themeName) {
    if (themeName.isEmpty()) {
        return kDefaultIndex;
    }
    const QString named = themeName + QStringLiteral(".json");
    // QFileInfo::fileName strips any directory part, so "../core/light" gives "light", which
    // differs from the name and falls back to theme.json with a warning; "sepia" does the same
    // when there is no sepia.json.
    if (QFileInfo(themeName).fileName() == themeName && folder.exists(named)) {
        return named;
    }
    qWarning().noquote() << QStringLiteral("--XQTheme-- %1 has no theme \"%2\", using its %3.")
                                .arg(folder.path(), themeName, kDefaultIndex);
    return kDefaultIndex;
}

}  // namespace

std::optional<LoadedTheme> loadTheme(const QString& folder, const QString& themeName,
                                     QString* error) {
    const QDir dir(folder);
    // QDir on an empty path refers to the current directory, so an empty folder is refused here
    // before it can be used.
    if (folder.isEmpty() || !dir.exists()) {
        *error = QStringLiteral("no such folder");
        return std::nullopt;
    }
    const QString indexName = indexFileName(dir, themeName);
    const std::optional<QByteArray> indexBytes = readFile(dir.filePath(indexName), error);
    if (!indexBytes) {
        return std::nullopt;
    }
    std::optional<ThemeIndex> index = parseThemeIndex(*indexBytes, error);
    if (!index) {
        error->prepend(indexName + QStringLiteral(": "));
        return std::nullopt;
    }

    LoadedTheme theme;
    for (const QString& sheetName : index->styleSheets) {
        const std::optional<QByteArray> sheet = readFile(dir.filePath(sheetName), error);
        if (!sheet) {
            return std::nullopt;
        }
        const std::optional<QString> resolved =
            resolveColors(QString::fromUtf8(*sheet), index->colors, error);
        if (!resolved) {
            error->prepend(sheetName + QStringLiteral(": "));
            return std::nullopt;
        }
        theme.styleSheet += *resolved;
        theme.styleSheet += QLatin1Char('\n');
    }
    // The colours are moved out only after the loop, because every sheet's resolveColors still
    // reads them.
    theme.colors = std::move(index->colors);
    return theme;
}

}  // namespace XQ::detail
