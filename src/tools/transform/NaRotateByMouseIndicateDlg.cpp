/*
 * Edits a rotation axis as three numbers in the user coordinate system and decides whether it can
 * be used. The edits are the only store of the axis: setDirection converts a world vector and
 * writes it to them, and getDirection parses them and converts back. Clicked directions and the 3D
 * cursor's axis enter through setDirection, so whichever came last, or was typed over it, is what
 * counts.
 */
#include "tools/transform/NaRotateByMouseIndicateDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaFinitePoint.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

// The finite test is needed beside the length test because NaN compares unequal to zero and could
// pass as a direction. An axis such as (0, 0, 0.001) is accepted, since only its direction
// matters.
bool naUsableRotationAxis(const Na3DPoint& a) {
    return naIsFinite(a) && !(naUnitOf(a) == Na3DPoint());
}

NaRotateByMouseIndicateDlg::NaRotateByMouseIndicateDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("回転軸を指定")) {
    setObjectName(QStringLiteral("223"));
    auto* grid = new QGridLayout(this);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const int ids[3] = {1020, 1022, 1024};
    for (int k = 0; k < 3; ++k) {
        auto* l = makeLabel(this, 1670 + k, QString::fromUtf8(names[k]));
        m_edits[k] = makeEdit(this, ids[k], 3);
        colourAxis(l, m_edits[k], k);
        grid->addWidget(l, k, 0);
        grid->addWidget(m_edits[k], k, 1);
    }
    auto* cursor = new QPushButton(QStringLiteral("三次元カーソルのＺ軸"), this);
    cursor->setObjectName(QStringLiteral("1380"));
    // An auto-default button in a Qt dialog can be pressed by Enter; turning this off keeps Enter
    // in a field from overwriting the typed axis with the cursor's.
    cursor->setAutoDefault(false);
    const auto [okButton, cancel] = makeOkCancel(true);
    grid->addWidget(cursor, 3, 0, 1, 2);
    grid->addWidget(okButton, 0, 2);
    grid->addWidget(cancel, 1, 2);
    connect(cursor, &QPushButton::clicked, this, &NaRotateByMouseIndicateDlg::takeCursorAxis);
    onOk = [this] { ok(); };
    cancelClears(accepted);
    // Starts the fields at zero so that each holds a readable number; ok() still refuses this axis
    // until a real one is entered.
    setDirection(Na3DPoint(0, 0, 0));
}

void NaRotateByMouseIndicateDlg::setDirection(const Na3DPoint& world) {
    Na3DPoint d = world;
    if (m_manager && m_manager->document()) m_manager->document()->VectorWorldToUCS(d);
    const double v[3] = {d.x, d.y, d.z};
    for (int k = 0; k < 3; ++k) setValue(m_edits[k], v[k]);
}

// `world` is written only after all three fields have parsed to finite numbers, so on false the
// caller's value is unchanged. A zero vector still returns true; judging its length is left to
// naUsableRotationAxis.
bool NaRotateByMouseIndicateDlg::getDirection(Na3DPoint& world) const {
    double v[3];
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        v[k] = m_edits[k]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[k])) return false;
    }
    world = Na3DPoint(v[0], v[1], v[2]);
    if (m_manager && m_manager->document()) m_manager->document()->VectorUCSToWorld(world);
    return true;
}

// Does nothing when there is no manager or no 3D cursor, leaving the fields as they were.
void NaRotateByMouseIndicateDlg::takeCursorAxis() {
    Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr;
    if (!cursor) return;
    double a[3];
    cursor->getAnglesDeg(a[0], a[1], a[2]);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, a[0] * M_PI / 180, a[1] * M_PI / 180, a[2] * M_PI / 180);
    // The third column of the rotation matrix is where the Z axis ends up after the cursor's turn.
    // With all three angles zero it is (0, 0, 1).
    setDirection(Na3DPoint(r.get(0, 2), r.get(1, 2), r.get(2, 2)));
}

// Unreadable fields and a zero axis get different messages, and both leave the tool running. The
// test is made on the world direction, the same value the handler reads when the tool ends.
void NaRotateByMouseIndicateDlg::ok() {
    Na3DPoint axis;
    if (!getDirection(axis)) {
        naMessage(QStringLiteral("数値を入力して下さい。"));
        return;
    }
    if (!naUsableRotationAxis(axis)) {
        naMessage(QStringLiteral("回転軸には、長さが０より大きいベクトルを指定して下さい。"));
        return;
    }
    // Set before endTool, since ending the tool makes the handler look at this flag before it
    // stores the axis.
    accepted = true;
    endTool();
}
