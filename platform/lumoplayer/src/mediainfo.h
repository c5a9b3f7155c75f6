#pragma once

#include <optional>

#include <QString>

#include "lumoplayer/lumoplayer.h"
#include "request.h"

namespace lumo {

// The facts of one file as its container and stream headers tell them.
std::optional<LPMediaInfo> probeMedia(const QString& path, const Budget& budget);

}  // namespace lumo
