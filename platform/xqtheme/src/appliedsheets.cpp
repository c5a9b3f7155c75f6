/*
 * Keeps one process-wide list of (theme object, style sheet) pairs in first-applied order, and
 * after each change sets the application's style sheet to their concatenation. applySheet replaces
 * an owner's sheet in place, so reapplying keeps its position; removeSheet drops the entry.
 * Entries are matched by address only, and the owner is never dereferenced.
 */
#include "appliedsheets.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QApplication>

namespace XQ::detail {

namespace {

using Sheets = std::vector<std::pair<const Theme*, QString>>;

Sheets& sheets() {
    static Sheets applied;
    return applied;
}

Sheets::iterator entryOf(const Theme* owner) {
    return std::find_if(sheets().begin(), sheets().end(),
                        [owner](const auto& entry) { return entry.first == owner; });
}

// Setting a style sheet re-polishes every widget, so an unchanged one is not set again.
void setApplicationSheet() {
    // Without a QApplication the list is still updated; only the application sheet is left unset.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return;
    }
    QString joined;
    for (const auto& [owner, sheet] : sheets()) {
        // Sheets are joined with no separator; each sheet built by loadTheme already ends in a
        // newline.
        joined += sheet;
    }
    if (app->styleSheet() != joined) {
        app->setStyleSheet(joined);
    }
}

}  // namespace

void applySheet(const Theme* owner, const QString& sheet) {
    const auto entry = entryOf(owner);
    if (entry == sheets().end()) {
        sheets().emplace_back(owner, sheet);
    } else {
        entry->second = sheet;
    }
    setApplicationSheet();
}

void removeSheet(const Theme* owner) {
    const auto entry = entryOf(owner);
    if (entry == sheets().end()) {
        return;
    }
    sheets().erase(entry);
    setApplicationSheet();
}

}  // namespace XQ::detail
