#pragma once

#include <QString>

#include "orlalayout/orlalayout_export.h"

namespace orla::layout {

// Widget types of the panels this process has; layout files may name only these and the
// panels of the built-in default layouts. Every FloatingItemWidget registers its own type;
// a plug-in that creates a panel late registers its type up front. Thread-safe.
ORLALAYOUT_EXPORT void registerWidgetType(const QString& type);
ORLALAYOUT_EXPORT bool isRegisteredWidgetType(const QString& type);

}  // namespace orla::layout
