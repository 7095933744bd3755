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

// Each drawing is read (and keyed) once: a tree of thousands of groups asks for one an item.
QIcon group(bool locked) {
    static const QIcon icons[2] = {treeIcon("group", false), treeIcon("group", true)};
    return icons[locked ? 1 : 0];
}

QIcon joint(bool locked) {
    static const QIcon icons[2] = {treeIcon("tree_joint", false), treeIcon("tree_joint", true)};
    return icons[locked ? 1 : 0];
}

QIcon root() {
    static const QIcon icon = treeIcon("tree_root", false);
    return icon;
}

QIcon of(const Na3DViewFigureGroup& g) {
    return g.getKind() == 0 ? group(g.isSelectionLocked()) : joint(g.isSelectionLocked());
}

}  // namespace NaGroupTreeIcons
