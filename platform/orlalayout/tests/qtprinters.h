#pragma once

#include <QString>

#include <ostream>

// Failure messages show texts as texts rather than as the bytes of their characters.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
