#pragma once

#include <optional>

#include "request.h"

namespace lumo {

// Whether Qt's image readers know the file's format from its content.
bool isStill(const QString& path);

// The still's picture with its EXIF orientation applied; nothing when the file cannot be
// read whole.
std::optional<Picture> decodeStill(const QString& path, const PictureRequest& request);

// Clockwise degrees the EXIF orientation turns the still by (mirroring is not counted).
int stillRotation(const QString& path);

}  // namespace lumo
