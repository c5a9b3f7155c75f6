#pragma once

#include <memory>

#include "orlalayout/orlalayout_export.h"
#include "vxtranslate/translator.h"

namespace orla::layout {

// The translator of the layout library's texts, one per process. Its files are the domain
// "Layout" ("Layout_<language>.qm"); the texts are looked up in the context "Widget", by
// key, panel titles by widget type.
class ORLALAYOUT_EXPORT LayoutTranslateManager {
public:
    static constexpr const char* kDomain = "Layout";
    static constexpr const char* kContext = "Widget";

    static LayoutTranslateManager& instance();

    vireo::trans::Translator& translator();

    // The text of `key` in the current language.
    QString text(const QString& key);

    LayoutTranslateManager(const LayoutTranslateManager&) = delete;
    LayoutTranslateManager& operator=(const LayoutTranslateManager&) = delete;

private:
    LayoutTranslateManager();
    ~LayoutTranslateManager();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::layout
