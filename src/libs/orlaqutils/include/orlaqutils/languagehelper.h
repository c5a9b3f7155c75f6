#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

#include "orlaqutils/orlaqutils_export.h"

namespace orla::qutils {

// Finds "<folder>/<prefix>_<language>.qm" in the folders (in order) and installs it into the
// application through `translator`; only when no folder holds it is the second language
// tried. True when a translation was installed.
ORLAQUTILS_EXPORT bool installLanguage(const QString& prefix, const QString& language,
                                       const QString& secondLanguage, const QStringList& folders,
                                       QTranslator& translator);

}  // namespace orla::qutils
