/*
 * Reads and writes layout files as JSON. The root object holds a format name, a version number and
 * an entries array; each entry has a geometry object of four ratios and a list of widget type
 * texts. parse stops at the first problem with one reason and no entries, checking size, syntax,
 * format, version and structure, then checkEntries, in that order. serialize writes the same
 * structure back.
 */
#include "layoutfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace orla::layout::layoutfile {

namespace {

constexpr QLatin1String kFormatKey("format");
constexpr QLatin1String kVersionKey("version");
constexpr QLatin1String kEntriesKey("entries");
constexpr QLatin1String kGeometryKey("geometry");
constexpr QLatin1String kWidgetsKey("widgets");

// Pairs each JSON key with the GeometryRatio member it fills, so reading, checking and writing all
// walk the four fields in one order.
struct RatioField {
    QLatin1String key;
    double GeometryRatio::*member;
};

constexpr RatioField kRatioFields[] = {
    {QLatin1String("x"), &GeometryRatio::x},
    {QLatin1String("y"), &GeometryRatio::y},
    {QLatin1String("width"), &GeometryRatio::width},
    {QLatin1String("height"), &GeometryRatio::height},
};

// Reads one entry's fields; an empty text when they are there, else what is missing.
QString readEntry(const QJsonValue& value, LayoutInfo& entry) {
    if (!value.isObject()) {
        return QStringLiteral("is not an object");
    }
    const QJsonObject object = value.toObject();
    const QJsonValue geometry = object.value(kGeometryKey);
    if (!geometry.isObject()) {
        return QStringLiteral("has no geometry");
    }
    for (const RatioField& field : kRatioFields) {
        const QJsonValue number = geometry.toObject().value(field.key);
        if (!number.isDouble()) {
            return QStringLiteral("has no number for the geometry's %1").arg(field.key);
        }
        // isDouble holds for any JSON number, so integers such as 0 or 1 are accepted.
        entry.geometryRatio.*field.member = number.toDouble();
    }
    const QJsonValue widgets = object.value(kWidgetsKey);
    if (!widgets.isArray()) {
        return QStringLiteral("has no widget list");
    }
    // Types are appended as read. Duplicates and unknown types are left for checkEntries.
    for (const QJsonValue& type : widgets.toArray()) {
        if (!type.isString()) {
            return QStringLiteral("has a widget type that is not a text");
        }
        entry.typeList.append(type.toString());
    }
    return {};
}

ReadResult refused(const QString& error) {
    return {{}, error};
}

}  // namespace

QString checkEntries(const QList<LayoutInfo>& entries, const TypeCheck& isKnown) {
    if (entries.isEmpty()) {
        return QStringLiteral("the layout has no panels");
    }
    QSet<QString> seen;
    for (int i = 0; i < entries.size(); ++i) {
        // Messages count from one, so the first entry reads "entry 1".
        const QString entry = QStringLiteral("entry %1").arg(i + 1);
        const GeometryRatio& ratio = entries[i].geometryRatio;
        for (const RatioField& field : kRatioFields) {
            // Entries passed to the store's write come from callers rather than a file, so NaN and
            // infinity are caught here.
            if (!std::isfinite(ratio.*field.member)) {
                return QStringLiteral("%1 has a geometry %2 that is not finite")
                    .arg(entry, field.key);
            }
        }
        // Position may be negative or beyond 1; only width and height must be above zero.
        if (ratio.width <= 0.0 || ratio.height <= 0.0) {
            return QStringLiteral("%1 has no size").arg(entry);
        }
        if (entries[i].typeList.isEmpty()) {
            return QStringLiteral("%1 has no panels").arg(entry);
        }
        for (const QString& type : entries[i].typeList) {
            if (!isKnown(type)) {
                return QStringLiteral("%1 names the unknown panel \"%2\"").arg(entry, type);
            }
            // seen spans all entries, so a type repeated in another entry, or in the same one, is
            // refused.
            if (seen.contains(type)) {
                return QStringLiteral("%1 names the panel \"%2\" a second time").arg(entry, type);
            }
            seen.insert(type);
        }
    }
    return {};
}

ReadResult parse(const QByteArray& bytes, const TypeCheck& isKnown) {
    if (bytes.size() > kMaxFileBytes) {
        return refused(QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileBytes));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return refused(QStringLiteral("the file is not complete JSON (%1 at byte %2)")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
    }
    // object() is empty for an array document, so this lookup is harmless before isObject is
    // checked.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(kFormatKey).toString() != QLatin1String(kFormatName)) {
        return refused(QStringLiteral("the file is not a layout file (no \"%1\": \"%2\")")
                           .arg(kFormatKey, QLatin1String(kFormatName)));
    }
    const QJsonValue version = root.value(kVersionKey);
    if (!version.isDouble()) {
        return refused(QStringLiteral("the file has no format version"));
    }
    // The comparison is exact: 1.0 matches, while 1.5 or 2 is refused.
    if (version.toDouble() != kFormatVersion) {
        return refused(QStringLiteral("the file has format version %1; this build reads %2")
                           .arg(version.toDouble())
                           .arg(kFormatVersion));
    }
    const QJsonValue entryValues = root.value(kEntriesKey);
    if (!entryValues.isArray()) {
        return refused(QStringLiteral("the file has no entry list"));
    }
    ReadResult result;
    for (const QJsonValue& value : entryValues.toArray()) {
        LayoutInfo entry;
        const QString error = readEntry(value, entry);
        if (!error.isEmpty()) {
            // The count includes the failing entry, so a failure at the third gives "entry 3 has
            // no geometry".
            return refused(QStringLiteral("entry %1 %2").arg(result.entries.size() + 1).arg(error));
        }
        result.entries.append(entry);
    }
    result.error = checkEntries(result.entries, isKnown);
    if (!result.error.isEmpty()) {
        // Whenever error is set, entries is empty.
        result.entries.clear();
    }
    return result;
}

QByteArray serialize(const QList<LayoutInfo>& entries) {
    QJsonArray entryValues;
    for (const LayoutInfo& entry : entries) {
        QJsonObject geometry;
        for (const RatioField& field : kRatioFields) {
            geometry.insert(field.key, entry.geometryRatio.*field.member);
        }
        entryValues.append(QJsonObject{
            {kGeometryKey, geometry},
            {kWidgetsKey, QJsonArray::fromStringList(QStringList(entry.typeList))},
        });
    }
    const QJsonObject root{
        {kFormatKey, QLatin1String(kFormatName)},
        {kVersionKey, kFormatVersion},
        {kEntriesKey, entryValues},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace orla::layout::layoutfile
