#include "groups/ui/NaGroupTreeIcons.h"

#include <QPainter>
#include <QPixmap>

#include "app/NaCommandIcons.h"
#include "document/Na3DViewFigureGroup.h"

namespace {

// The program's own drawings at the trees' 16 x 16, with a small yellow key in the lower right
// corner as the lock overlay.
void drawLockKey(QPainter& g) {
    g.setPen(QPen(QColor(0, 0, 0), 1));
    g.setBrush(QColor(255, 215, 0));
    g.drawEllipse(QRect(9, 9, 5, 5));
    g.drawRect(QRect(6, 11, 4, 1));
}

QIcon treeIcon(const char* name, bool locked) {
    const QIcon drawing = naNamedIcon(name);
    if (!locked) return drawing;
    QPixmap p = drawing.pixmap(16, 16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    drawLockKey(g);
    g.end();
    return QIcon(p);
}

}  // namespace

namespace NaGroupTreeIcons {

QIcon group(bool locked) {
    return treeIcon("group", locked);
}

QIcon joint(bool locked) {
    return treeIcon("tree_joint", locked);
}

QIcon root() {
    return treeIcon("tree_root", false);
}

QIcon of(const Na3DViewFigureGroup& g) {
    return g.getKind() == 0 ? group(g.isSelectionLocked()) : joint(g.isSelectionLocked());
}

}  // namespace NaGroupTreeIcons
