/*
 * Runs the modeless dialog that aims the editing light by two angles. The views take the angles in
 * degrees, in world or eye coordinates, while the fields show user coordinates whenever the light
 * does not rotate with the view. setDirection() converts towards the fields and toWorld() converts
 * back, so typed angles must pass through toWorld() before they reach setDirection(). The current
 * and step angles are kept as shown in the fields and let repeated use of the apply button
 * continue a turn. OK and Cancel set a flag and call onEnd, which ends the tool.
 */
#include "figures/basic/ui/NaLightDirectionDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/ui/NaPropertyDialog.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {
// Degrees per radian: dividing by it gives the radians that the document's angle conversions take,
// so 180 becomes pi.
constexpr double kDeg = 180.0 / NaPi;
}

NaLightDirectionDlg::NaLightDirectionDlg(Na3DViewManager& manager, QWidget* parent)
    : m_manager(manager) {
    setWindowTitle(QStringLiteral("編集用光源の方向"));
    setObjectName(QStringLiteral("NaLightDirectionDlg"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_yEdit = new Na3DViewInputEdit(this);
    m_zEdit = new Na3DViewInputEdit(this);
    for (Na3DViewInputEdit* e : {m_yEdit, m_zEdit}) {
        e->setValueKind(3);
        // The wide range allows more than a full turn, which repeated steps can reach.
        e->setRealRange(-1e8, true, 1e8, true);
    }
    grid->addWidget(new QLabel(QStringLiteral("Y軸まわり："), this), 0, 0);
    grid->addWidget(m_yEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("度"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ｚ軸まわり："), this), 1, 0);
    grid->addWidget(m_zEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("度"), this), 1, 2);
    layout->addLayout(grid);
    auto* row1 = new QHBoxLayout;
    auto* applyButton = new QPushButton(QStringLiteral("適用"), this);
    auto* zero = new QPushButton(QStringLiteral("0"), this);
    row1->addWidget(applyButton);
    row1->addWidget(zero);
    layout->addLayout(row1);
    auto* cursor = new QPushButton(QStringLiteral("三次元カーソルのＺ軸"), this);
    auto* sight = new QPushButton(QStringLiteral("視線方向"), this);
    layout->addWidget(cursor);
    layout->addWidget(sight);
    auto* row2 = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    row2->addWidget(ok);
    row2->addWidget(cancel);
    layout->addLayout(row2);
    connect(applyButton, &QPushButton::clicked, this, &NaLightDirectionDlg::apply);
    connect(zero, &QPushButton::clicked, this, &NaLightDirectionDlg::backToStart);
    connect(cursor, &QPushButton::clicked, this, &NaLightDirectionDlg::cursorZAxis);
    connect(sight, &QPushButton::clicked, this, &NaLightDirectionDlg::lineOfSight);
    connect(ok, &QPushButton::clicked, this, &NaLightDirectionDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaLightDirectionDlg::reject);
    // At the view manager's top-left corner, without taking the focus from the views.
    NaToolWindow::adopt(this, parent ? parent : &manager);
    move(manager.mapToGlobal(QPoint(0, 0)));
    // The constructor already shows the window; the start angles come from init(), so the owner
    // should call that right after.
    show();
}

// Without a main view the answer is false, and the angles are treated as world angles.
bool NaLightDirectionDlg::rotatesWithView() const {
    Na3DView* v = m_manager.getMainView();
    return v && v->frame->m_lightFollowsView;
}

void NaLightDirectionDlg::showAngles(double y, double z) {
    m_yEdit->setText(naFormatNumber(y, 3));
    m_zEdit->setText(naFormatNumber(z, 3));
}

bool NaLightDirectionDlg::readFields(double& y, double& z) const {
    y = NaInputEditLogic::parseReal(m_yEdit->text());
    z = NaInputEditLogic::parseReal(m_zEdit->text());
    return true;
}

// Changes the two angles in place. The conversion works on three angles, so X goes in as 0 and its
// result is dropped. When the light rotates with the view, or there is no document, the angles
// pass through unchanged apart from the unit round trip.
void NaLightDirectionDlg::toWorld(double& y, double& z) const {
    double ax = 0, ay = y / kDeg, az = z / kDeg;
    if (!rotatesWithView() && m_manager.document())
        m_manager.document()->AnglesUCSToWorld(ax, ay, az);
    y = ay * kDeg;
    z = az * kDeg;
}

// The start angles are stored as given, before conversion, because backToStart() hands them to
// setDirection() again.
void NaLightDirectionDlg::init(double y, double z) {
    startY = y;
    startZ = z;
    setDirection(y, z, true);
}

void NaLightDirectionDlg::setDirection(double y, double z, bool remember) {
    double shownY = y, shownZ = z;
    if (!rotatesWithView() && m_manager.document()) {
        double ax = 0, ay = y / kDeg, az = z / kDeg;
        m_manager.document()->AnglesWorldToUCS(ax, ay, az);
        shownY = ay * kDeg;
        shownZ = az * kDeg;
    }
    showAngles(shownY, shownZ);
    // The views get the unconverted y and z; the converted pair is for the fields and the
    // remembered angles.
    for (int i = 0; i < m_manager.viewCount(); ++i)
        if (Na3DView* v = m_manager.getView(i)) v->setEditLightDirection(y, z);
    if (remember) {
        currentY = stepY = shownY;
        currentZ = stepZ = shownZ;
    }
    m_manager.redrawViews(0);
}

// New angles in the fields are taken over and also become the step. If the fields still match the
// current angles, the light turns on by the step's distance from the start. With no coordinate
// conversion and a start of 10, typing 30 gives 30, and pressing again gives 30 + (30 - 10) = 50,
// then 70.
void NaLightDirectionDlg::apply() {
    double y = 0, z = 0;
    if (!readFields(y, z)) return;
    if (std::fabs(y - currentY) > NaEpsilon || std::fabs(z - currentZ) > NaEpsilon) {
        currentY = stepY = y;
        currentZ = stepZ = z;
    } else {
        currentY += stepY - startY;
        currentZ += stepZ - startZ;
    }
    double wy = currentY, wz = currentZ;
    toWorld(wy, wz);
    // remember is false because current and step were set above; true would replace the step with
    // the new total and make the next turn larger.
    setDirection(wy, wz, false);
}

void NaLightDirectionDlg::backToStart() {
    setDirection(startY, startZ, true);
}

// Shows the main view's light without changing the current or step angles. The next apply() then
// sees differing fields and takes them as if they had been typed.
void NaLightDirectionDlg::fillFromMainView() {
    Na3DView* main = m_manager.getMainView();
    if (!main) return;
    double y = 0, z = 0;
    main->getEditLightDirection(y, z);
    if (!rotatesWithView() && m_manager.document()) {
        double ax = 0, ay = y / kDeg, az = z / kDeg;
        m_manager.document()->AnglesWorldToUCS(ax, ay, az);
        y = ay * kDeg;
        z = az * kDeg;
    }
    showAngles(y, z);
    m_manager.redrawViews(0);
}

void NaLightDirectionDlg::cursorZAxis() {
    Na3DView* main = m_manager.getMainView();
    Na3DCursorDObject* cursor = m_manager.get3DCursor();
    if (!main || !cursor) return;
    double cx = 0, cy = 0, cz = 0;
    cursor->getAngles(cx, cy, cz);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, cx, cy, cz);
    Na3DHVector axis;
    r.getZAxis(axis, 1.0);
    Na3DPoint c(axis.x, axis.y, axis.z);
    // An eye-related light needs the axis in view coordinates. The matrix also moves points, so
    // the transformed origin is subtracted: with a shift of -10 along Z, (0, 0, 1) goes to (0, 0,
    // -9) and the origin to (0, 0, -10), which leaves (0, 0, 1).
    if (rotatesWithView()) {
        Na3DTMatrix toView;
        main->getWorldToViewMatrix(toView);
        Na3DPoint o(0, 0, 0);
        toView.transformPoint(c, c);
        toView.transformPoint(o, o);
        c = c - o;
    }
    double ay = 0, az = 0;
    // Any direction that has a length, however short it was typed.
    if (!getRotateAnglesXToDirection(ay, az, naScaledDirection(c))) return;
    // Turns the light of the main view; accept() later gives the shown angles to the other views
    // as well.
    main->setEditLightDirection(ay * kDeg, az * kDeg);
    fillFromMainView();
}

void NaLightDirectionDlg::lineOfSight() {
    Na3DView* main = m_manager.getMainView();
    if (!main) return;
    if (rotatesWithView()) {
        // In eye coordinates the line of sight is fixed, so a constant pair does for whatever
        // viewpoint: -90 about Y lays the X axis along the eye's Z axis.
        main->setEditLightDirection(-90, 0);
    } else {
        double a0 = 0, a1 = 0, a2 = 0;
        // The view angles are converted to world angles before the light gets them, and
        // fillFromMainView() converts them back for the fields.
        main->getViewAngles(a0, a1, a2);
        double ax = a0 / kDeg, ay = a1 / kDeg, az = a2 / kDeg;
        if (m_manager.document()) m_manager.document()->AnglesUCSToWorld(ax, ay, az);
        main->setEditLightDirection(ay * kDeg, az * kDeg);
    }
    fillFromMainView();
}

void NaLightDirectionDlg::accept() {
    double y = 0, z = 0;
    if (!readFields(y, z)) return;
    toWorld(y, z);
    setDirection(y, z, false);
    // Set before onEnd runs, so the handler can read the outcome. The base accept() is not called,
    // so closing the window is left to the handler.
    accepted = true;
    if (onEnd) onEnd();
}

// Esc arrives here too. The light is not turned back in this method; the handler learns of the
// cancel through the flag.
void NaLightDirectionDlg::reject() {
    accepted = false;
    if (onEnd) onEnd();
}
