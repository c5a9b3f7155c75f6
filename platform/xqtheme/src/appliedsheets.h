#pragma once

#include <QString>

namespace XQ {
class Theme;
}

namespace XQ::detail {

// The application's style sheet is the sheets of all theme objects, in the order they were
// first applied. Both set it anew; GUI thread only.
void applySheet(const Theme* owner, const QString& sheet);
void removeSheet(const Theme* owner);

}  // namespace XQ::detail
