/*
 * Implements the strict JSON reads. Each read checks presence and type; on a wrong value it
 * records a message placed with member and element and returns false, so callers chain reads with
 * || or && and stop at the first failure. An optional value that is absent returns true and leaves
 * the output untouched.
 */
#include "project/jsonreader.h"

#include <cfloat>
#include <cmath>

namespace vireo::host::detail {

// With no place yet the key stands alone, so top-level keys read as "groups" rather than
// ".groups", and nested ones as "groups[0].name".
QString member(const QString& where, const char* key) {
    return where.isEmpty() ? QString::fromLatin1(key) : where + QLatin1Char('.') + key;
}

QString element(const QString& where, int index) {
    return QStringLiteral("%1[%2]").arg(where).arg(index);
}

// Each call overwrites the message, so the one kept is that of the last failure; callers stop
// reading after the first.
bool JsonReader::fail(const QString& where, const QString& what) {
    _problem = where.isEmpty() ? what : where + QStringLiteral(": ") + what;
    return false;
}

// Every key of the object is compared with every allowed name; the message names the first unknown
// key met.
bool JsonReader::onlyKeys(const QJsonObject& object, const QString& where,
                          std::initializer_list<const char*> keys) {
    for (const QString& key : object.keys()) {
        bool known = false;
        for (const char* allowed : keys) {
            known = known || key == QLatin1String(allowed);
        }
        if (!known) {
            return fail(where, QStringLiteral("unknown key \"%1\"").arg(key));
        }
    }
    return true;
}

bool JsonReader::missing(const QString& where, const char* key) {
    return fail(where, QStringLiteral("missing \"%1\"").arg(QLatin1String(key)));
}

bool JsonReader::readObject(const QJsonValue& value, const QString& where, QJsonObject& out) {
    if (!value.isObject()) {
        return fail(where, QStringLiteral("expected an object"));
    }
    out = value.toObject();
    return true;
}

bool JsonReader::readArray(const QJsonObject& object, const QString& where, const char* key,
                           bool required, QJsonArray& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        // Absent and optional gives true with out unchanged; absent and required gives a message
        // placed at the object itself, naming the missing key.
        return !required || missing(where, key);
    }
    if (!value.isArray()) {
        return fail(member(where, key), QStringLiteral("expected an array"));
    }
    out = value.toArray();
    return true;
}

bool JsonReader::readString(const QJsonObject& object, const QString& where, const char* key,
                            std::string& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        // A string is always required.
        return missing(where, key);
    }
    if (!value.isString()) {
        return fail(member(where, key), QStringLiteral("expected a string"));
    }
    out = value.toString().toStdString();
    return true;
}

bool JsonReader::readBool(const QJsonObject& object, const QString& where, const char* key,
                          bool& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        // A bool is always optional here; an absent one leaves out as it was.
        return true;
    }
    if (!value.isBool()) {
        return fail(member(where, key), QStringLiteral("expected true or false"));
    }
    out = value.toBool();
    return true;
}

bool JsonReader::readFloat(const QJsonObject& object, const QString& where, const char* key,
                           bool required, bool positive, float& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        return !required || missing(where, key);
    }
    const double number = value.toDouble();
    if (!value.isDouble() || std::fabs(number) > FLT_MAX || (positive && !(number > 0))) {
        return fail(member(where, key), positive ? QStringLiteral("expected a number above 0")
                                                 : QStringLiteral("expected a number"));
    }
    out = static_cast<float>(number);
    return true;
}

bool JsonReader::readWhole(const QJsonObject& object, const QString& where, const char* key,
                           bool required, int64_t min, int64_t max, int64_t& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        return !required || missing(where, key);
    }
    const double number = value.toDouble();
    // floor(number) != number refuses fractions such as 2.5. With min 0 and max 100, 101 fails
    // with "expected a whole number from 0 to 100"; with max kMaxWholeNumber and min 1 the message
    // reads "1 or more".
    if (!value.isDouble() || std::floor(number) != number || number < static_cast<double>(min) ||
        number > static_cast<double>(max)) {
        const QString range = max == kMaxWholeNumber
                                  ? QStringLiteral("%1 or more").arg(min)
                                  : QStringLiteral("from %1 to %2").arg(min).arg(max);
        return fail(member(where, key), QStringLiteral("expected a whole number %1").arg(range));
    }
    // The value passed the whole-number and range checks, so it lies between min and max.
    out = static_cast<int64_t>(number);
    return true;
}

}  // namespace vireo::host::detail
