/*
 * Edits an eye point and a direction vector, stored as floats, in two groups of three edits
 * sharing one array: slots 0 to 2 for the eye, 3 to 5 for the direction. An event filter on the
 * edits watches the focus and keeps `nextClickSetsEye` in step with the group being edited.
 * toggleInput() goes the other way, flipping the flag and then moving the focus. OK reads the
 * edits and ends the tool only when the direction has a usable length.
 */
#include "navigation/ui/NaSetViewpointWithPosAndVDlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "viewmanager/Na3DViewManager.h"

NaSetViewpointWithPosAndVDlg::NaSetViewpointWithPosAndVDlg(Na3DViewManager* manager,
                                                           const Na3DPoint& e, const Na3DPoint& d)
    : NaToolDialog(manager, QStringLiteral("視点位置を指定")) {
    setObjectName(QStringLiteral("250"));
    eye[0] = static_cast<float>(e.x);
    eye[1] = static_cast<float>(e.y);
    eye[2] = static_cast<float>(e.z);
    direction[0] = static_cast<float>(d.x);
    direction[1] = static_cast<float>(d.y);
    direction[2] = static_cast<float>(d.z);
    auto* layout = new QGridLayout(this);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const char* groups[2] = {"視点の場所", "注視点までの距離"};
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(groups[g]), this);
        auto* grid = new QGridLayout(box);
        for (int k = 0; k < 3; ++k) {
            // Ids and slots run on across the groups: for g = 1 and k = 2 the label is 1675, the
            // edit 1331 and the slot 5.
            QLabel* label = makeLabel(box, 1670 + 3 * g + k, QString::fromUtf8(names[k]));
            Na3DViewInputEdit* edit = makeEdit(box, 1326 + 3 * g + k, 3);
            colourAxis(label, edit, k);
            edit->installEventFilter(this);
            m_edits[3 * g + k] = edit;
            grid->addWidget(label, k, 0);
            grid->addWidget(edit, k, 1);
        }
        layout->addWidget(box, 0, g);
    }
    const auto [ok, cancel] = makeOkCancel();
    layout->addWidget(ok, 1, 0);
    layout->addWidget(cancel, 1, 1);
    onOk = [this] {
        readFields();
        // Each component is compared by itself, so (0.00004, 0.00004, 0) is refused and (0.0001,
        // 0, 0) passes. On refusal the tool keeps running and the values can be corrected.
        if (std::fabs(direction[0]) < 0.00005 && std::fabs(direction[1]) < 0.00005 &&
            std::fabs(direction[2]) < 0.00005) {
            naMessage(
                QStringLiteral("眺める方向には、長さが０より大きいベクトルを指定してください。"),
                QMessageBox::Warning, this);
            return;
        }
        accepted = true;
        endTool();
    };
    cancelClears(accepted);
    writeFields();
}

void NaSetViewpointWithPosAndVDlg::writeFields() {
    for (int k = 0; k < 3; ++k) {
        setValue(m_edits[k], eye[k]);
        setValue(m_edits[3 + k], direction[k]);
    }
}

void NaSetViewpointWithPosAndVDlg::readFields() {
    for (int k = 0; k < 3; ++k) {
        eye[k] = static_cast<float>(value(m_edits[k]));
        direction[k] = static_cast<float>(value(m_edits[3 + k]));
    }
}

// The edits are rewritten from the fields, so typed text that has not been read is replaced.
void NaSetViewpointWithPosAndVDlg::toggleInput() {
    nextClickSetsEye = !nextClickSetsEye;
    writeFields();
    // Focusing the edit brings a FocusIn through eventFilter(), which sets the flag to the value
    // it already has. A hidden dialog changes just the flag.
    if (isVisible()) (nextClickSetsEye ? m_edits[0] : m_edits[3])->setFocus();
}

// Only observes: the event still goes to the base class, so the edit receives its focus as usual.
bool NaSetViewpointWithPosAndVDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (int k = 0; k < 6; ++k)
            if (watched == m_edits[k]) nextClickSetsEye = k < 3;
    }
    return NaToolDialog::eventFilter(watched, event);
}
