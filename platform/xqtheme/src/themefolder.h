#pragma once

#include <optional>

#include <QColor>
#include <QHash>
#include <QString>

namespace XQ::detail {

// A theme read from its folder, ready to apply.
struct LoadedTheme {
    QHash<QString, QColor> colors;
    QString styleSheet;
};

// Reads the theme `themeName` of `folder`: the index "<themeName>.json", or "theme.json" for an
// empty name or one the folder has no index of, and the style sheets it lists. Nullopt, with
// `error` saying why, when the folder, the index or a sheet is missing or broken.
std::optional<LoadedTheme> loadTheme(const QString& folder, const QString& themeName,
                                     QString* error);

}  // namespace XQ::detail
