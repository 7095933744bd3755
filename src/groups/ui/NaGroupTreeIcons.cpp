#include "groups/ui/NaGroupTreeIcons.h"

#include <QPainter>
#include <QPixmap>

#include "document/Na3DViewFigureGroup.h"

namespace {

// 16 x 16 pictures drawn here: a blue letter G, a bone (a segment with two red ends), a green
// folder, and a small yellow key in the lower right corner as the lock overlay.
QPixmap canvas() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    return p;
}

void drawKey(QPainter& g) {
    g.setPen(QPen(QColor(0, 0, 0), 1));
    g.setBrush(QColor(255, 215, 0));
    g.drawEllipse(QRect(9, 9, 5, 5));
    g.drawRect(QRect(6, 11, 4, 1));
}

QIcon make(int which, bool locked) {
    QPixmap p = canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    switch (which) {
        case 0: {
            QFont f = g.font();
            f.setBold(true);
            f.setPixelSize(13);
            g.setFont(f);
            g.setPen(QColor(0, 0, 200));
            g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("G"));
            break;
        }
        case 1:
            g.setPen(QPen(QColor(90, 90, 90), 2));
            g.drawLine(3, 12, 12, 3);
            g.setPen(Qt::NoPen);
            g.setBrush(QColor(220, 0, 0));
            g.drawEllipse(QPointF(3, 12), 2.5, 2.5);
            g.drawEllipse(QPointF(12, 3), 2.5, 2.5);
            break;
        default:
            g.setPen(QColor(0, 100, 0));
            g.setBrush(QColor(60, 180, 60));
            g.drawRect(QRect(1, 5, 14, 9));
            g.drawRect(QRect(1, 3, 6, 2));
            break;
    }
    if (locked) drawKey(g);
    g.end();
    return QIcon(p);
}

}  // namespace

namespace NaGroupTreeIcons {

QIcon group(bool locked) {
    return make(0, locked);
}

QIcon joint(bool locked) {
    return make(1, locked);
}

QIcon root() {
    return make(2, false);
}

QIcon of(const Na3DViewFigureGroup& g) {
    return g.getKind() == 0 ? group(g.isSelectionLocked()) : joint(g.isSelectionLocked());
}

}  // namespace NaGroupTreeIcons
