/*
 * Keeps loaded QTranslators by domain, then by language. load() parses the file name, loads the
 * file and stores it under its domain and language, replacing an earlier one. translate() picks
 * the current language's translator for the domain and falls back to the key at each step.
 */
#include "vxtranslate/translator.h"

#include <QFileInfo>
#include <QTranslator>
#include <QtDebug>

#include <map>

namespace vireo::trans {

namespace {

// The domain ends at the first underscore, so "Layout_zh_CN" is domain "Layout", language
// "zh_CN"; a domain name therefore holds no underscore.
constexpr QChar kDomainSeparator = QLatin1Char('_');

}  // namespace

struct Translator::Impl {
    // domain -> language -> its texts
    std::map<QString, std::map<QString, std::unique_ptr<QTranslator>>> domains;
    QString language;
};

Translator::Translator() : _impl(std::make_unique<Impl>()) {}

Translator::~Translator() = default;

bool Translator::load(const QString& filePath) {
    const QFileInfo file(filePath);
    // completeBaseName drops only the last suffix: "Layout_zh_CN.qm" gives "Layout_zh_CN".
    const QString baseName = file.completeBaseName();
    const int separator = baseName.indexOf(kDomainSeparator);
    // -1 means no underscore and 0 an empty domain ("_zh"); the last position means an empty
    // language ("Layout_").
    if (separator <= 0 || separator == baseName.size() - 1) {
        qWarning().noquote() << "vxtranslate: no <domain>_<language> in the file name" << filePath;
        return false;
    }
    auto texts = std::make_unique<QTranslator>();
    if (!texts->load(file.absoluteFilePath())) {
        qWarning().noquote() << "vxtranslate: not a translation file" << filePath;
        return false;
    }
    const QString domain = baseName.left(separator);
    const QString language = baseName.mid(separator + 1);
    // Replacing an entry destroys the QTranslator loaded before for the same domain and language.
    _impl->domains[domain][language] = std::move(texts);
    return true;
}

void Translator::switchLanguage(const QString& language) {
    // Not checked against loaded files; an unknown language makes translate() return keys.
    _impl->language = language;
}

QString Translator::currentLanguage() const {
    return _impl->language;
}

QString Translator::translate(const QString& domain, const QString& context,
                              const QString& key) const {
    const auto languages = _impl->domains.find(domain);
    if (languages == _impl->domains.end()) {
        return key;
    }
    const auto texts = languages->second.find(_impl->language);
    if (texts == languages->second.end()) {
        return key;
    }
    const QString text =
        texts->second->translate(context.toUtf8().constData(), key.toUtf8().constData());
    // QTranslator gives an empty string when it has no text, so the key is returned instead.
    return text.isEmpty() ? key : text;
}

}  // namespace vireo::trans
