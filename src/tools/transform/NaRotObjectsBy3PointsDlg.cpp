/*
 * Holds the centre, axis and angle of a rotation and checks them before the tool may end. World
 * values from the tool's clicks are converted to the user coordinate system, stored, and written
 * to the seven edits by showFields; OK goes the other way, reading the edits back into the stored
 * values. getCentre and getAxis convert the stored values to world coordinates again, so they
 * reflect typed text only after readFields has succeeded.
 */
#include "tools/transform/NaRotObjectsBy3PointsDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "viewmanager/Na3DViewManager.h"

// Edits 0 to 2 hold the centre, 3 to 5 the axis and 6 the angle, an order that showFields,
// readFields and the header's accessors share. For the Z field of the axis (g = 1, k = 2) the loop
// gives slot 5, label id 1675 and edit id 1277.
NaRotObjectsBy3PointsDlg::NaRotObjectsBy3PointsDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("図形の回転（三点で指定）")) {
    setObjectName(QStringLiteral("406"));
    auto* grid = new QGridLayout(this);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const int ids[2] = {1288, 1275};
    const char* titles[2] = {"回転中心", "回転軸"};
    for (int g = 0; g < 2; ++g) {
        auto* group = new QGroupBox(QString::fromUtf8(titles[g]), this);
        auto* box = new QGridLayout(group);
        for (int k = 0; k < 3; ++k) {
            auto* l = makeLabel(group, 1670 + 3 * g + k, QString::fromUtf8(names[k]));
            m_edits[3 * g + k] = makeEdit(group, ids[g] + k, 3);
            colourAxis(l, m_edits[3 * g + k], k);
            box->addWidget(l, k, 0);
            box->addWidget(m_edits[3 * g + k], k, 1);
        }
        grid->addWidget(group, g, 0, 1, 2);
    }
    grid->addWidget(makeLabel(this, 0, QStringLiteral("角度：")), 2, 0);
    m_edits[6] = makeEdit(this, 1010, 3);
    grid->addWidget(m_edits[6], 2, 1);
    const auto [okButton, cancel] = makeOkCancel(true);
    grid->addWidget(okButton, 0, 2, Qt::AlignTop);
    grid->addWidget(cancel, 1, 2, Qt::AlignTop);
    onOk = [this] { ok(); };
    cancelClears(accepted);
    showFields();
}

// The centre is converted as a point and the axis as a vector, since a direction must not pick up
// the shift of the coordinate system's origin. Without a document the world values are kept as
// they are.
void NaRotObjectsBy3PointsDlg::setCentre(const Na3DPoint& world) {
    m_centre = world;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(m_centre);
}

void NaRotObjectsBy3PointsDlg::setAxis(const Na3DPoint& world) {
    m_axis = world;
    if (m_manager && m_manager->document()) m_manager->document()->VectorWorldToUCS(m_axis);
}

Na3DPoint NaRotObjectsBy3PointsDlg::getCentre() const {
    Na3DPoint p = m_centre;
    if (m_manager && m_manager->document()) m_manager->document()->PointUCSToWorld(p);
    return p;
}

// The conversion uses the user system in force at this call, so the result follows a change of
// system made after the axis was stored.
Na3DPoint NaRotObjectsBy3PointsDlg::getAxis() const {
    Na3DPoint v = m_axis;
    if (m_manager && m_manager->document()) m_manager->document()->VectorUCSToWorld(v);
    return v;
}

void NaRotObjectsBy3PointsDlg::showFields() {
    const double v[7] = {m_centre.x, m_centre.y, m_centre.z, m_axis.x, m_axis.y, m_axis.z, angle};
    for (int k = 0; k < 7; ++k) setValue(m_edits[k], v[k]);
}

bool NaRotObjectsBy3PointsDlg::readFields() {
    // All seven numbers are collected here first, so a bad last field cannot leave a new centre
    // beside an old angle.
    double v[7];
    for (int k = 0; k < 7; ++k) {
        bool ok = false;
        v[k] = m_edits[k]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[k])) return false;
    }
    m_centre = Na3DPoint(v[0], v[1], v[2]);
    m_axis = Na3DPoint(v[3], v[4], v[5]);
    angle = v[6];
    return true;
}

// The checks run on the values just read, so a refusal for a zero axis or angle comes after the
// stored values were replaced; the panel stays open and the next OK reads the fields afresh.
void NaRotObjectsBy3PointsDlg::ok() {
    if (!readFields()) {
        naMessage(QStringLiteral("数値を入力して下さい。"));
        return;
    }
    // Only the zero vector has no direction: the axis's length does not matter.
    if (naUnitOf(m_axis) == Na3DPoint()) {
        naMessage(QStringLiteral("回転軸には、長さが０より大きいベクトルを指定して下さい。"));
        return;
    }
    // The sign of the angle is free: -90 passes, and only values within NaEpsilon of zero, in
    // degrees, are refused.
    if (std::abs(angle) < NaEpsilon) {
        naMessage(QStringLiteral("回転角度には、０でない値を指定して下さい。"));
        return;
    }
    // The flag must be set before endTool, because the handler's destructor consults it to decide
    // whether to turn the figures.
    accepted = true;
    endTool();
}
