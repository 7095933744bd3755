/*
 * Edits the point the views look at, as three floats in user coordinates. Values arrive from the
 * constructor, from typing or from a point picked in a view. Apply and OK read the edits and then
 * call applyTarget(), which converts to world coordinates and moves the view box; OK also ends the
 * tool. A pick changes only the fields and the marker, so the views stay put until one of those
 * buttons is pressed.
 */
#include "navigation/ui/NaSetViewpointPosDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "viewmanager/Na3DViewManager.h"

NaSetViewpointPosDlg::NaSetViewpointPosDlg(Na3DViewManager* manager, const Na3DPoint& t)
    : NaToolDialog(manager, QStringLiteral("注視点の設定")),
      x(static_cast<float>(t.x)),
      y(static_cast<float>(t.y)),
      z(static_cast<float>(t.z)) {
    setObjectName(QStringLiteral("198"));
    auto* grid = new QGridLayout(this);
    const int editIds[3] = {1020, 1022, 1024};
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    for (int k = 0; k < 3; ++k) {
        QLabel* label = makeLabel(this, 1670 + k, QString::fromUtf8(names[k]));
        m_edits[k] = makeEdit(this, editIds[k], 3);
        colourAxis(label, m_edits[k], k);
        grid->addWidget(label, k, 0);
        grid->addWidget(m_edits[k], k, 1);
    }
    auto* apply = new QPushButton(QStringLiteral("適用"), this);
    apply->setObjectName(QStringLiteral("1078"));
    apply->setAutoDefault(false);
    const auto [ok, cancel] = makeOkCancel();
    grid->addWidget(apply, 3, 0);
    grid->addWidget(ok, 3, 1);
    grid->addWidget(cancel, 3, 2);
    connect(apply, &QPushButton::clicked, this, [this] {
        readFields();
        applyTarget();
    });
    // The target is applied before endTool(), since ending the tool destroys this dialog and its
    // fields.
    onOk = [this] {
        readFields();
        applyTarget();
        accepted = true;
        endTool();
    };
    cancelClears(accepted);
    writeFields();
}

void NaSetViewpointPosDlg::writeFields() {
    setValue(m_edits[0], x);
    setValue(m_edits[1], y);
    setValue(m_edits[2], z);
}

void NaSetViewpointPosDlg::readFields() {
    x = static_cast<float>(value(m_edits[0]));
    y = static_cast<float>(value(m_edits[1]));
    z = static_cast<float>(value(m_edits[2]));
}

// Works from the fields, so callers read the edits first. Without a document the coordinates are
// taken as world coordinates.
void NaSetViewpointPosDlg::applyTarget() {
    if (!m_manager) return;
    Na3DPoint p(x, y, z);
    if (CTalvixDoc* doc = m_manager->document()) doc->PointUCSToWorld(p);
    m_manager->setViewBoxAroundPoint(p.x, p.y, p.z);
}

void NaSetViewpointPosDlg::pickPoint(const Na3DPoint& world) {
    if (!m_manager) return;
    Na3DPoint p = world;
    if (CTalvixDoc* doc = m_manager->document()) doc->PointWorldToUCS(p);
    x = static_cast<float>(p.x);
    y = static_cast<float>(p.y);
    z = static_cast<float>(p.z);
    writeFields();
    // Old markers are cleared first so that just the latest pick stays marked. The marker takes
    // the unconverted world point, while the fields show its user coordinates.
    m_manager->clearMarkers();
    m_manager->addMarkerPoint(world, 255);
    m_manager->redrawMarkers();
}
