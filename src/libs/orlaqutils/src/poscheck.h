#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace orla::qutils {

// The bounding rectangle of the screens' areas; an uncovered corner between screens of
// different sizes belongs to it.
QRect coveredArea(const QList<QRect>& screenAreas);

// Moves `pos` so that a square of `size` placed there stays inside `area`.
QPoint keepInArea(const QPoint& pos, const QRect& area, int size);

}  // namespace orla::qutils
