#pragma once

#include <QList>
#include <QString>

#include "orlalayout/layoutinfo.h"

// The default layouts compiled into the library, per language.
namespace orla::layout::builtindefaults {

// The built-in default layout (or its alternative) of the language, or English's when the
// language has none.
QList<LayoutInfo> layout(const QString& language, bool alternative);

// Whether a built-in default layout of any language has a panel of that type.
bool hasType(const QString& type);

}  // namespace orla::layout::builtindefaults
