/*
 * Paints one output patch: the picture stretched over the area, or a flat fallback colour, then
 * the name on a translucent dark band inside the top left of the frame, then a white frame over
 * the edge. The painter's font, pen and brush are left changed, so callers that draw more wrap it
 * in save and restore.
 */
#include "render/patchpainter.h"

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>

namespace vireo::host::detail {

namespace {

constexpr qreal kFrameWidth = 4.0;
// The name's height follows the patch's, within what reads on a 1920 x 1080 stage.
constexpr qreal kMinNamePixels = 16.0;
constexpr qreal kMaxNamePixels = 40.0;
constexpr qreal kNameShare = 0.1;
constexpr qreal kNamePadding = 6.0;
const QColor kNameBand(0, 0, 0, 170);

void writeName(QPainter& painter, const QRectF& area, const QString& name) {
    if (name.isEmpty()) {
        return;
    }
    QFont font = painter.font();
    // The font scales with the patch's height: 300 px gives 30 px, 100 px gives 10 clamped up to
    // 16, 600 px gives 60 clamped down to 40.
    font.setPixelSize(
        static_cast<int>(std::clamp(area.height() * kNameShare, kMinNamePixels, kMaxNamePixels)));
    const QFontMetricsF metrics(font);
    // Inset by the frame width so the band stays clear of the frame drawn afterwards.
    const QRectF inner = area.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    const qreal room = inner.width() - 2 * kNamePadding;
    // The name is left out when the patch is too narrow for any text or too short for one line.
    if (room <= 0 || inner.height() < metrics.height()) {
        return;
    }
    const QString shown = metrics.elidedText(name, Qt::ElideRight, room);
    // The band fits the text that is actually shown, plus padding on both sides.
    const QRectF band(inner.topLeft(), QSizeF(metrics.horizontalAdvance(shown) + 2 * kNamePadding,
                                              metrics.height() + kNamePadding));
    painter.fillRect(band, kNameBand);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, shown);
}

}  // namespace

void paintPatch(QPainter& painter, const QRectF& area, const PatchLook& look) {
    if (look.picture.isNull()) {
        painter.fillRect(area, look.fallback);
    } else {
        painter.drawImage(area, look.picture);
    }
    writeName(painter, area, look.name);
    // Drawn last so the frame lies over both the picture and the name band.
    painter.setPen(QPen(Qt::white, kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}

}  // namespace vireo::host::detail
