#include "tools/deform/ui/NaTwoCoordWParamDlg.h"

#include <QPushButton>

#include "document/CTalvixDoc.h"
#include "tools/deform/NaDeformAxisInput.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

void toFields(CTalvixDoc& doc, Na3DPoint v, float& x, float& y, float& z) {
    doc.VectorWorldToUCS(v);
    x = static_cast<float>(v.x);
    y = static_cast<float>(v.y);
    z = static_cast<float>(v.z);
    SnapToZero(x);
    SnapToZero(y);
    SnapToZero(z);
}

}  // namespace

NaTwoCoordWParamDlg::Remembered& NaTwoCoordWParamDlg::remembered() {
    static Remembered values;
    return values;
}

NaTwoCoordWParamDlg::NaTwoCoordWParamDlg(const QString& title, Na3DViewManager* manager,
                                         QWidget* parent)
    : NaDeformStartDlg(*manager->document(), manager, title, parent) {
    setObjectName(QStringLiteral("291"));
    const Remembered& r = remembered();
    m_rx = static_cast<float>(r.reference.x);
    m_ry = static_cast<float>(r.reference.y);
    m_rz = static_cast<float>(r.reference.z);
    m_cx = static_cast<float>(r.centreAxis.x);
    m_cy = static_cast<float>(r.centreAxis.y);
    m_cz = static_cast<float>(r.centreAxis.z);
    xyzGroup(QStringLiteral("基準方向"), 1377, 1378, 1032, m_rx, m_ry, m_rz, 3, 1670);
    xyzGroup(QStringLiteral("中心軸"), 1020, 1022, 1024, m_cx, m_cy, m_cz, 3, 1673);
    auto* cursor = new QPushButton(QStringLiteral("三次元カーソル"), this);
    cursor->setObjectName(QStringLiteral("1372"));
    auto* view = new QPushButton(QStringLiteral("視線方向"), this);
    view->setObjectName(QStringLiteral("1409"));
    connect(cursor, &QPushButton::clicked, this, &NaTwoCoordWParamDlg::takeCursorAxes);
    connect(view, &QPushButton::clicked, this, &NaTwoCoordWParamDlg::takeViewDirections);
    finishLayout({cursor, view});
}

std::wstring NaTwoCoordWParamDlg::check() const {
    return NaDeformAxisInput::checkFrame(centreAxis(), reference());
}

void NaTwoCoordWParamDlg::remember() {
    remembered().reference = reference();
    remembered().centreAxis = centreAxis();
}

void NaTwoCoordWParamDlg::setAxes(Na3DPoint centre, Na3DPoint ref) {
    toFields(document(), centre, m_cx, m_cy, m_cz);
    toFields(document(), ref, m_rx, m_ry, m_rz);
}

void NaTwoCoordWParamDlg::takeCursorAxes() {
    if (!readFields()) return;
    Na3DCursorDObject* cursor = manager() ? manager()->get3DCursor() : nullptr;
    if (!cursor) return;
    double a[3];
    cursor->getAnglesDeg(a[0], a[1], a[2]);
    Na3DPoint x, z;
    NaDeformAxisInput::cursorAxes(a, x, z);
    setAxes(x, z);
    showAndAccept();
}

void NaTwoCoordWParamDlg::takeViewDirections() {
    if (!readFields()) return;
    Na3DView* view = manager() ? manager()->getMainView() : nullptr;
    if (!view) return;
    Na3DTMatrix m;
    view->frame->getViewToWorldMatrix(m);
    Na3DPoint up, forward;
    NaDeformAxisInput::viewAxes(m, up, forward);
    setAxes(forward, up);
    showAndAccept();
}
