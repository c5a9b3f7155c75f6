#pragma once

#include <QString>

#include <memory>

#include "vxtranslate/vxtranslate_export.h"

namespace vireo::trans {

// Texts of several domains in one language at a time. Each domain has one compiled Qt
// translation file per language, named "<domain>_<language>.qm" (e.g. "Layout_zh_CN.qm").
// Used from one thread.
class VXTRANSLATE_EXPORT Translator {
public:
    Translator();
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Adds the file's texts for its domain and language, replacing an earlier file of both.
    // False, with a warning, when the name carries no language or the file is no translation.
    bool load(const QString& filePath);

    // Texts come from the files of `language` from now on; a language without files gives
    // every key back untranslated.
    void switchLanguage(const QString& language);
    QString currentLanguage() const;

    // The text of `key` in `context` of `domain` in the current language, or `key` itself.
    QString translate(const QString& domain, const QString& context, const QString& key) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::trans
