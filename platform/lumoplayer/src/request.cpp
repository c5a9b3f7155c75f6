/*
 * Sizes a picture to the request's box, keeping its proportions when asked, never below 1 by 1.
 */
#include "request.h"

namespace lumo {

QSize fittedSize(const QSize& source, const PictureRequest& request) {
    QSize size =
        request.keepAspectRatio ? source.scaled(request.box, Qt::KeepAspectRatio) : request.box;
    return size.expandedTo(QSize(1, 1));
}

}  // namespace lumo
