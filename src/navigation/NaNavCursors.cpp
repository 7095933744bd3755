/*
 * Maps a resource number to a mouse cursor: either one of Qt's stock shapes or a picture painted
 * on a 32 by 32 transparent pixmap. Each painter hands one drawing routine to outlined, which runs
 * it twice, first with the wide white pen and then with the thin black one. A painted cursor is
 * built on the first request for its number, kept in a function-local static and copied out from
 * then on. Pixmaps need the application object, so no number may be asked for before that exists.
 */
#include "navigation/NaNavCursors.h"

#include <QPainter>
#include <QPixmap>
#include <functional>

namespace {

QPixmap blank() {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    return p;
}

// Draws with a white outline under the black line, so the picture shows on any background.
void outlined(QPainter& painter, const std::function<void(QPainter&)>& draw) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    painter.setPen(QPen(Qt::black, 1));
    draw(painter);
}

QCursor magnifier() {
    QPixmap p = blank();
    QPainter painter(&p);
    outlined(painter, [](QPainter& g) {
        g.drawEllipse(QRect(2, 2, 14, 14));
        g.drawLine(14, 14, 24, 24);
        g.drawLine(6, 9, 12, 9);
        g.drawLine(9, 6, 9, 12);
    });
    // Painting has to end before the pixmap goes into the cursor. The hot spot (9, 9) is the
    // centre of the circle, where the two short lines cross.
    painter.end();
    return QCursor(p, 9, 9);
}

QCursor turning() {
    QPixmap p = blank();
    QPainter painter(&p);
    outlined(painter, [](QPainter& g) {
        g.drawLine(16, 4, 16, 28);
        g.drawLine(4, 16, 28, 16);
        g.drawLine(16, 4, 13, 7);
        g.drawLine(16, 4, 19, 7);
        g.drawLine(16, 28, 13, 25);
        g.drawLine(16, 28, 19, 25);
        g.drawLine(4, 16, 7, 13);
        g.drawLine(4, 16, 7, 19);
        g.drawLine(28, 16, 25, 13);
        g.drawLine(28, 16, 25, 19);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this arc runs from 30 to 150 degrees over the top.
        g.drawArc(QRect(7, 7, 18, 18), 30 * 16, 120 * 16);
    });
    painter.end();
    return QCursor(p, 16, 16);
}

QCursor perspective() {
    QPixmap p = blank();
    QPainter painter(&p);
    outlined(painter, [](QPainter& g) {
        g.drawLine(2, 16, 28, 6);
        g.drawLine(2, 16, 28, 26);
        g.drawLine(28, 6, 28, 26);
        g.drawLine(0, 16, 6, 16);
    });
    painter.end();
    // The hot spot is the left corner, where the two long lines meet.
    return QCursor(p, 2, 16);
}

}  // namespace

QCursor naNavigationCursor(int resource) {
    switch (resource) {
        case 138: {
            static const QCursor c = magnifier();
            return c;
        }
        case 145:
        case 461:
            return QCursor(Qt::CrossCursor);
        case 147:
            return QCursor(Qt::SizeAllCursor);
        case 156: {
            static const QCursor c = turning();
            return c;
        }
        case 154:
            return QCursor(Qt::OpenHandCursor);
        case 155:
            return QCursor(Qt::ClosedHandCursor);
        case 165:
            return QCursor(Qt::SizeFDiagCursor);
        case 460: {
            static const QCursor c = perspective();
            return c;
        }
        default:
            return QCursor(Qt::ArrowCursor);
    }
}
