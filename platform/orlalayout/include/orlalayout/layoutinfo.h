#pragma once

#include <QList>
#include <QString>

namespace orla::layout {

// A panel's place as fractions of the main window's central area. The whole area,
// (0, 0, 1, 1), also stands for "no place of its own yet".
struct GeometryRatio {
    double x = 0.0;
    double y = 0.0;
    double width = 1.0;
    double height = 1.0;
};

// One floating tab widget of a layout: its place and the widget types of its panels in tab
// order.
struct LayoutInfo {
    GeometryRatio geometryRatio;
    QList<QString> typeList;
};

// Exact comparisons: a layout read back from its file compares equal to the one written.
inline bool operator==(const GeometryRatio& a, const GeometryRatio& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

inline bool operator!=(const GeometryRatio& a, const GeometryRatio& b) {
    return !(a == b);
}

inline bool operator==(const LayoutInfo& a, const LayoutInfo& b) {
    return a.geometryRatio == b.geometryRatio && a.typeList == b.typeList;
}

inline bool operator!=(const LayoutInfo& a, const LayoutInfo& b) {
    return !(a == b);
}

}  // namespace orla::layout
