/*
 * Lets the user choose the plane onto which polylines are projected before being filled with
 * triangles. The radio buttons decide whether the normal fields can be edited, and the cursor
 * button fills those fields from the 3D cursor's orientation. accept() gathers the plane and the
 * normal into a local copy, has it checked, and then publishes it through m_options.
 */
#include "commands/ui/NaMakeFaceInPLineDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "app/NaMessageBox.h"
#include "commands/ui/NaDialogExchange.h"
#include "foundation/Na3DHVector.h"
#include "foundation/Na3DTMatrix.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

using namespace NaDialogExchange;

NaMakeFaceInPLineDlg::NaMakeFaceInPLineDlg(Na3DViewManager* manager, QWidget* parent)
    : QDialog(parent), m_manager(manager) {
    setWindowTitle(QStringLiteral("ポリライン内部に三角形メッシュ作成"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("ポリラインを投影する平面を指定して下さい。"), this));
    const QString names[5] = {QStringLiteral("自動決定"), QStringLiteral("XY平面"),
                              QStringLiteral("YZ平面"), QStringLiteral("ZX平面"),
                              QStringLiteral("指定")};
    for (int k = 0; k < 5; ++k) {
        m_planes[k] = new QRadioButton(names[k], this);
        layout->addWidget(m_planes[k]);
        // clicked is emitted for user clicks but not by setChecked(), which is why the constructor
        // calls enableNormal() itself once all the widgets exist.
        connect(m_planes[k], &QRadioButton::clicked, this, [this] { enableNormal(); });
    }
    m_planes[0]->setChecked(true);
    auto* frame = new QGroupBox(QStringLiteral("法線の方向"), this);
    auto* grid = new QGridLayout(frame);
    const QString axes[3] = {QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                             QStringLiteral("Ｚ：")};
    for (int a = 0; a < 3; ++a) {
        m_normalLabels[a] = new QLabel(axes[a], frame);
        m_normal[a] = new Na3DViewInputEdit(frame);
        m_normal[a]->setValueKind(NaInputEditLogic::SignedReal);
        m_normal[a]->setRealRange(-1e8, true, 1e8, true);
        writeFloat(m_normal[a], m_options.normal[a]);
        grid->addWidget(m_normalLabels[a], a, 0);
        grid->addWidget(m_normal[a], a, 1);
    }
    m_cursorAxis = new QPushButton(QStringLiteral("三次元カーソルのＺ軸"), frame);
    grid->addWidget(m_cursorAxis, 3, 0, 1, 2);
    layout->addWidget(frame);
    layout->addWidget(okCancel(this));
    connect(m_cursorAxis, &QPushButton::clicked, this, [this] { takeCursorAxis(); });
    enableNormal();
}

void NaMakeFaceInPLineDlg::enableNormal() {
    const bool given = m_planes[4]->isChecked();
    for (int a = 0; a < 3; ++a) {
        m_normal[a]->setEnabled(given);
        m_normalLabels[a]->setEnabled(given);
    }
    m_cursorAxis->setEnabled(given);
}

// Turns the unit Z vector by the cursor's X, Y and Z angles and writes the result into the three
// fields. Without a manager or a cursor the angles stay 0, the rotation changes nothing and the
// fields receive (0, 0, 1).
void NaMakeFaceInPLineDlg::takeCursorAxis() {
    Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr;
    double ax = 0, ay = 0, az = 0;
    if (cursor) cursor->getAnglesDeg(ax, ay, az);
    const double toRadians = 0.0174532925199433;
    Na3DTMatrix m;
    setRotateXYZMatrix(m, ax * toRadians, ay * toRadians, az * toRadians);
    Na3DHVector in, out;
    in.set(0, 0, 1, 1);
    m.transformVector(out, in);
    const double axis[3] = {out.x, out.y, out.z};
    for (int a = 0; a < 3; ++a) writeFloat(m_normal[a], static_cast<float>(axis[a]));
}

void NaMakeFaceInPLineDlg::accept() {
    // Collected apart from m_options, so a failed read or check leaves the earlier options
    // untouched and the dialog open.
    NaFaceInPLineOptions o;
    for (int k = 0; k < 5; ++k)
        if (m_planes[k]->isChecked()) o.plane = k;
    // The fields are read for every plane choice, not just the given normal, so their text must
    // parse even while they are disabled.
    for (int a = 0; a < 3; ++a)
        if (!readFloat(m_normal[a], o.normal[a])) return;
    if (!acceptable(this, checkFaceInPLineOptions(o))) return;
    m_options = o;
    QDialog::accept();
}
