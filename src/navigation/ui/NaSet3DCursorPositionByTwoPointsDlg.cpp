/*
 * Describes the cursor by the two ends of its Z axis instead of by centre and angles. The
 * constructor derives the ends from the present cursor, the edits and the arrays first and second
 * hold them in user coordinates, and applyPoints turns them back into centre, angles and height.
 * OK only reads and checks the points before it ends the tool; the cursor is written by
 * applyPoints and restoreInitialState.
 */
#include "navigation/ui/NaSet3DCursorPositionByTwoPointsDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "navigation/NaCursorMath.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

NaSet3DCursorPositionByTwoPointsDlg::NaSet3DCursorPositionByTwoPointsDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("二点による三次元カーソルの位置指定")) {
    setObjectName(QStringLiteral("226"));
    auto* layout = new QGridLayout(this);
    const QString groups[2] = {QStringLiteral("第1点"), QStringLiteral("第2点")};
    const int ids[2][3] = {{1035, 1038, 1039}, {1025, 1026, 1027}};
    // Slots 0 to 2 hold the first point and 3 to 5 the second, the order that readFields,
    // writeFields and togglePoint count on.
    for (int g = 0; g < 2; ++g)
        layout->addWidget(makeXyzBox(this, groups[g], ids[g], m_edits + 3 * g), 0, g);
    const auto [okButton, cancel] = makeOkCancel();
    layout->addWidget(okButton, 1, 0);
    layout->addWidget(cancel, 1, 1);
    onOk = [this] {
        readFields();
        // An exact comparison after rounding to float: a difference in one coordinate is enough to
        // pass. On equal points the return skips endTool, and the dialog stays open.
        if (first[0] == second[0] && first[1] == second[1] && first[2] == second[2]) {
            naMessage(QStringLiteral("第１点と第２点には違う点を指定して下さい。"),
                      QMessageBox::Warning, this);
            return;
        }
        endTool();
    };
    cancelClears(notCancelled);

    if (const Na3DCursorDObject* cursor = manager ? manager->get3DCursor() : nullptr) {
        m_initial.take(*cursor);
    }
    // The ends lie half a height either side of the centre. An upright cursor at (0, 0, 10) with
    // height 4 gives (0, 0, 8) and (0, 0, 12). This is done in world coordinates, where the
    // snapshot's angles belong, and the ends are converted afterwards.
    const Na3DPoint half = NaCursorMath::zAxisOf(m_initial.angles) * (m_initial.sizes[2] / 2);
    Na3DPoint bottom = m_initial.center - half, top = m_initial.center + half;
    if (const CTalvixDoc* doc = manager ? manager->document() : nullptr) {
        doc->PointWorldToUCS(bottom);
        doc->PointWorldToUCS(top);
    }
    const double b[3] = {bottom.x, bottom.y, bottom.z}, t[3] = {top.x, top.y, top.z};
    for (int k = 0; k < 3; ++k) {
        first[k] = static_cast<float>(b[k]);
        second[k] = static_cast<float>(t[k]);
    }
    writeFields();
}

void NaSet3DCursorPositionByTwoPointsDlg::readFields() {
    for (int k = 0; k < 3; ++k) {
        first[k] = static_cast<float>(value(m_edits[k]));
        second[k] = static_cast<float>(value(m_edits[3 + k]));
    }
}

void NaSet3DCursorPositionByTwoPointsDlg::writeFields() {
    for (int k = 0; k < 3; ++k) {
        setValue(m_edits[k], first[k]);
        setValue(m_edits[3 + k], second[k]);
    }
}

// Uses the arrays, so typed text counts only after readFields.
bool NaSet3DCursorPositionByTwoPointsDlg::applyPoints() {
    Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr;
    if (!cursor) return false;
    Na3DPoint centre;
    double angles[3], height = 0;
    // The frame is computed in user coordinates, and a failure returns before anything is written
    // to the cursor.
    if (!NaCursorMath::frameFromTwoPoints(Na3DPoint(first[0], first[1], first[2]),
                                          Na3DPoint(second[0], second[1], second[2]), centre,
                                          angles, height))
        return false;
    if (const CTalvixDoc* doc = m_manager->document()) {
        doc->PointUCSToWorld(centre);
        doc->AnglesUCSToWorld(angles[0], angles[1], angles[2]);
    }
    // Only the centre, the Z size and the angles are replaced; the cursor keeps its X and Y sizes.
    cursor->m_center = centre;
    cursor->m_sizeZ = height;
    cursor->setAngles(angles[0], angles[1], angles[2]);
    m_manager->redrawViews(0);
    return true;
}

void NaSet3DCursorPositionByTwoPointsDlg::togglePoint() {
    awaitingFirst = !awaitingFirst;
    // Puts the arrays back into the edits, so text that was not read with readFields beforehand is
    // replaced.
    writeFields();
    if (isVisible()) (awaitingFirst ? m_edits[0] : m_edits[3])->setFocus();
}

// Puts back the cursor alone; both points stay as shown.
void NaSet3DCursorPositionByTwoPointsDlg::restoreInitialState() {
    Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr;
    if (!cursor) return;
    m_initial.restore(*cursor);
    m_manager->redrawViews(0);
}
