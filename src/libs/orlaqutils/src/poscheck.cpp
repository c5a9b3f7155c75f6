/*
 * Keeps a window position inside the area that the screens cover. correctPosInMonitor gathers each
 * screen's available geometry. coveredArea unites those rectangles into one bounding rectangle,
 * and keepInArea pulls the point back inside it.
 */
#include "poscheck.h"

#include <QGuiApplication>
#include <QScreen>

#include "orlaqutils/pathhelper.h"

namespace orla::qutils {

QRect coveredArea(const QList<QRect>& screenAreas) {
    // A null rectangle is ignored by united, so the first screen starts the area; with no screens
    // the area stays null.
    QRect area;
    for (const QRect& screenArea : screenAreas) {
        area = area.united(screenArea);
    }
    return area;
}

QPoint keepInArea(const QPoint& pos, const QRect& area, int size) {
    QPoint point = pos;
    // Example: area (0,0) 1920x1080, size 200 and pos (1800,-5) give x = 1920 - 200 = 1720 and y =
    // 0. The left and top edges are checked first, so a square larger than the area ends at right
    // or bottom minus size.
    if (point.x() < area.left()) {
        point.setX(area.left());
    } else if (point.x() + size > area.left() + area.width()) {
        point.setX(area.left() + area.width() - size);
    }
    if (point.y() < area.top()) {
        point.setY(area.top());
    } else if (point.y() + size > area.top() + area.height()) {
        point.setY(area.top() + area.height() - size);
    }
    return point;
}

QPoint PosCheckTool::correctPosInMonitor(const QPoint& pos, QRect /*rect*/, int size) {
    QList<QRect> screenAreas;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        screenAreas << screen->availableGeometry();
    }
    return keepInArea(pos, coveredArea(screenAreas), size);
}

}  // namespace orla::qutils
