/*
 * Parses a theme's JSON index into a colour table and an ordered list of sheet names, and rewrites
 * "@Name" references in a sheet into colour literals. Both keys are optional, and an absent one
 * yields an empty table or list. A key of the wrong type, a colour string QColor cannot parse, or
 * an empty or non-string sheet entry refuses the whole index with error set.
 */
#include "themeindex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace XQ::detail {

namespace {

const QString kColorsKey = QStringLiteral("colors");
const QString kStyleSheetsKey = QStringLiteral("styleSheets");

// Opaque colours keep the short form that style sheets usually show.
QString sheetColor(const QColor& color) {
    // Example: "#1f2127" stays "#1f2127", while "#80102030", alpha 0x80, becomes "rgba(16, 32, 48,
    // 128)".
    if (color.alpha() == 255) {
        return color.name(QColor::HexRgb);
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

}  // namespace

std::optional<ThemeIndex> parseThemeIndex(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON (%1 at offset %2)")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    const QJsonValue colors = root.value(kColorsKey);
    const QJsonValue sheets = root.value(kStyleSheetsKey);
    // isUndefined is true only when the key is absent; an explicit null is neither object nor
    // array and is refused.
    if (!colors.isUndefined() && !colors.isObject()) {
        *error = QStringLiteral("\"%1\" is not an object").arg(kColorsKey);
        return std::nullopt;
    }
    if (!sheets.isUndefined() && !sheets.isArray()) {
        *error = QStringLiteral("\"%1\" is not an array").arg(kStyleSheetsKey);
        return std::nullopt;
    }

    ThemeIndex index;
    const QJsonObject colorTable = colors.toObject();
    for (auto it = colorTable.begin(); it != colorTable.end(); ++it) {
        // toString gives an empty string for a non-string value, which QColor rejects, so numbers
        // and objects fail here too; "#12345" fails because five hex digits is no colour form.
        const QColor color(it.value().toString());
        if (!color.isValid()) {
            *error = QStringLiteral("colour \"%1\" has no valid value").arg(it.key());
            return std::nullopt;
        }
        index.colors.insert(it.key(), color);
    }
    for (const QJsonValue& sheet : sheets.toArray()) {
        if (!sheet.isString() || sheet.toString().isEmpty()) {
            *error =
                QStringLiteral("\"%1\" holds an entry that is no file name").arg(kStyleSheetsKey);
            return std::nullopt;
        }
        index.styleSheets << sheet.toString();
    }
    return index;
}

std::optional<QString> resolveColors(const QString& sheet, const QHash<QString, QColor>& colors,
                                     QString* error) {
    // A name starts with a letter or underscore and the match is greedy, so "@Shade;" looks up
    // "Shade", but "@Color_Brand_6x" looks up "Color_Brand_6x", not "Color_Brand_6".
    static const QRegularExpression kReference(QStringLiteral("@([A-Za-z_][A-Za-z0-9_]*)"));
    QString resolved;
    resolved.reserve(sheet.size());
    int copiedUpTo = 0;
    QRegularExpressionMatchIterator matches = kReference.globalMatch(sheet);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const auto color = colors.constFind(match.captured(1));
        if (color == colors.constEnd()) {
            *error = QStringLiteral("unknown colour @%1").arg(match.captured(1));
            return std::nullopt;
        }
        // copiedUpTo marks the end of the last reference, so the text between references is copied
        // exactly once; the tail after the final one is appended after the loop.
        resolved += sheet.midRef(copiedUpTo, match.capturedStart() - copiedUpTo);
        resolved += sheetColor(*color);
        copiedUpTo = match.capturedEnd();
    }
    resolved += sheet.midRef(copiedUpTo);
    return resolved;
}

}  // namespace XQ::detail
