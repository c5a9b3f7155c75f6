#pragma once

#include <optional>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

namespace XQ::detail {

// A theme's index file, e.g.
//   {"styleSheets": ["core.qss"], "colors": {"BackgroundColor_3": "#25262b"}}
// Style sheets are file names relative to the theme folder, applied in this order.
struct ThemeIndex {
    QHash<QString, QColor> colors;
    QStringList styleSheets;
};

// Parses an index file's bytes; nullopt, with `error` saying why, when they are not one.
std::optional<ThemeIndex> parseThemeIndex(const QByteArray& json, QString* error);

// Replaces every colour reference "@Name" in `sheet` by that colour of `colors`, so a sheet
// names its colours once in the table; nullopt, with `error` naming it, at an unknown colour.
std::optional<QString> resolveColors(const QString& sheet, const QHash<QString, QColor>& colors,
                                     QString* error);

}  // namespace XQ::detail
