/*
 * Draws three axis lines from a common centre, taking each projected end from tripodAxis(), which
 * also tells whether the axis points away.
 */
#include "navigation/ui/NaTripodPicture.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

#include "navigation/NaNavigationMath.h"

void naDrawTripod(QPainter& painter, const QPoint& centre, double length, const double angles[3],
                  const QFont& font) {
    static const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    static const char* const names[3] = {"X", "Y", "Z"};
    // A font has either a point size or a pixel size, and the unset one is -1. Pixel sizes are
    // truncated, 12 becoming 9, and kept at 1 or more because zero is invalid.
    QFont small = font;
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.8);
    else if (small.pixelSize() > 0)
        small.setPixelSize(std::max(1, static_cast<int>(small.pixelSize() * 0.8)));
    painter.save();
    painter.setFont(small);
    for (int k = 0; k < 3; ++k) {
        const NaNavMath::NaTripodAxis a = NaNavMath::tripodAxis(angles, k, length);
        QPen pen(colours[k], 1, a.away ? Qt::DotLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLine(centre, centre + QPoint(a.dx, a.dy));
        // The label position is projected again with a length 10 greater, so it lies further along
        // the same axis.
        const NaNavMath::NaTripodAxis l = NaNavMath::tripodAxis(angles, k, length + 10);
        painter.drawText(centre + QPoint(l.dx, l.dy), QString::fromLatin1(names[k]));
    }
    painter.restore();
}
