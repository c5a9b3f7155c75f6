/*
 * Decides whether a shortcut text reaches the window's listeners; while shortcuts are held back,
 * only texts equal to one in a fixed pass-through list get through.
 */
#include "mainwindow/shortcutfilter.h"

#include <algorithm>
#include <iterator>

namespace orla::core {

namespace {

// Exact texts, as ShortCutCover::key2String writes them.
constexpr const char* kPassThrough[] = {
    "Ctrl + C",     "Ctrl + V",     "Ctrl + X",         "Ctrl + Left",
    "Ctrl + Right", "Shift + Left", "Shift + Right",    "Shift + Down",
    "Shift + Up",   "Ctrl + A",     "Ctrl + Shift + K", "Ctrl + Shift + M",
    "Ctrl + H",     "Ctrl + Z",     "Ctrl + Y",         "Esc",
    "Space",        "Delete",       "Shift + H",
};

}  // namespace

bool shortCutGoesOut(const QString& text, bool held) {
    // An empty text never goes out, even when nothing is held back.
    if (text.isEmpty()) {
        return false;
    }
    // The match is exact and case-sensitive, so "ctrl + c" or "Ctrl+C" is stopped while held.
    return !held || std::any_of(std::begin(kPassThrough), std::end(kPassThrough),
                                [&text](const char* passing) { return text == passing; });
}

}  // namespace orla::core
