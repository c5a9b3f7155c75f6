#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace vireo::host::detail {

// What one output patch shows on the stage picture.
struct PatchLook {
    // Its media's picture, stretched over the patch; null when the media has none.
    QImage picture;
    // Drawn in place of a missing picture.
    QColor fallback;
    // The program media's name, written in its top left corner.
    QString name;
};

// Fills `area` (in the painter's current coordinates) with the patch's picture or colour,
// writes its name white on a dark band so that it reads on any picture, and frames it.
void paintPatch(QPainter& painter, const QRectF& area, const PatchLook& look);

}  // namespace vireo::host::detail
