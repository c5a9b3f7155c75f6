/*
 * Holds one translator for the whole process inside a private Impl, and looks up layout strings in
 * a fixed domain and context. Because of this, every dialog and widget that asks shares one loaded
 * language.
 */
#include "orlalayout/layouttranslatemanager.h"

namespace orla::layout {

struct LayoutTranslateManager::Impl {
    vireo::trans::Translator translator;
};

LayoutTranslateManager::LayoutTranslateManager() : _impl(std::make_unique<Impl>()) {}

LayoutTranslateManager::~LayoutTranslateManager() = default;

LayoutTranslateManager& LayoutTranslateManager::instance() {
    // The function-local static is built on the first call and lives until the process exits, so a
    // language switched in one place is seen everywhere.
    static LayoutTranslateManager manager;
    return manager;
}

vireo::trans::Translator& LayoutTranslateManager::translator() {
    return _impl->translator;
}

QString LayoutTranslateManager::text(const QString& key) {
    return _impl->translator.translate(QLatin1String(kDomain), QLatin1String(kContext), key);
}

}  // namespace orla::layout
