#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "request.h"

namespace lumo {

// The files a path stands for: itself, or a folder's files in name order after the first
// `skip`.
QStringList mediaFilesOf(const QString& path, int skip = 0);

// The picture of the first of the path's files that decodes.
std::optional<Picture> decodeFirstPicture(const QString& path, int skip,
                                          const PictureRequest& request, const Budget& budget,
                                          QString* chosen = nullptr);

}  // namespace lumo
