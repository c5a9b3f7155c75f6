#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vireo::host::detail {

// Beyond this a double no longer holds every whole number.
inline constexpr int64_t kMaxWholeNumber = int64_t{1} << 53;

// "<where>.<key>" and "<where>[<index>]": the place of a value in messages.
QString member(const QString& where, const char* key);
QString element(const QString& where, int index);

// Strict reading of JSON values into C++ ones. Every read says whether it succeeded; the first
// failure leaves one message, "<place>: <what is wrong>". An optional value that is absent
// leaves the output as it was (its default).
class JsonReader {
public:
    const QString& problem() const { return _problem; }

    // Always false, so a failing read can return it.
    bool fail(const QString& where, const QString& what);
    // Unknown keys are refused: a misspelt optional key would otherwise be silently ignored.
    bool onlyKeys(const QJsonObject& object, const QString& where,
                  std::initializer_list<const char*> keys);
    bool readObject(const QJsonValue& value, const QString& where, QJsonObject& out);
    bool readArray(const QJsonObject& object, const QString& where, const char* key, bool required,
                   QJsonArray& out);
    bool readString(const QJsonObject& object, const QString& where, const char* key,
                    std::string& out);
    bool readBool(const QJsonObject& object, const QString& where, const char* key, bool& out);
    // Any finite float, or one above 0 when positive.
    bool readFloat(const QJsonObject& object, const QString& where, const char* key, bool required,
                   bool positive, float& out);
    bool readWhole(const QJsonObject& object, const QString& where, const char* key, bool required,
                   int64_t min, int64_t max, int64_t& out);

private:
    bool missing(const QString& where, const char* key);

    QString _problem;
};

}  // namespace vireo::host::detail
