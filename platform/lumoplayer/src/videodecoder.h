#pragma once

#include <optional>

#include "request.h"

namespace lumo {

// The first frame of the file's video that shows its content (see lumoplayer.h), with the
// stored rotation applied; nothing when there is no video or no frame decodes in time.
std::optional<Picture> decodeVideo(const QString& path, const PictureRequest& request,
                                   const Budget& budget);

}  // namespace lumo
