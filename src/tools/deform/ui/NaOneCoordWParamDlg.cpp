#include "tools/deform/ui/NaOneCoordWParamDlg.h"

#include <QPushButton>

#include "document/CTalvixDoc.h"
#include "tools/deform/NaDeformAxisInput.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

Na3DPoint& NaOneCoordWParamDlg::remembered() {
    static Na3DPoint direction(0, 0, 1);
    return direction;
}

NaOneCoordWParamDlg::NaOneCoordWParamDlg(const QString& title, Na3DViewManager* manager,
                                         QWidget* parent)
    : NaDeformStartDlg(*manager->document(), manager, title, parent) {
    setObjectName(QStringLiteral("290"));
    const Na3DPoint& r = remembered();
    m_x = static_cast<float>(r.x);
    m_y = static_cast<float>(r.y);
    m_z = static_cast<float>(r.z);
    xyzGroup(QStringLiteral("変形方向"), 1020, 1022, 1024, m_x, m_y, m_z, 3, 1670);
    auto* cursor = new QPushButton(QStringLiteral("三次元カーソル"), this);
    cursor->setObjectName(QStringLiteral("1372"));
    auto* view = new QPushButton(QStringLiteral("視線方向"), this);
    view->setObjectName(QStringLiteral("1409"));
    connect(cursor, &QPushButton::clicked, this, &NaOneCoordWParamDlg::takeCursorAxis);
    connect(view, &QPushButton::clicked, this, &NaOneCoordWParamDlg::takeViewDirection);
    finishLayout({cursor, view});
}

std::wstring NaOneCoordWParamDlg::check() const {
    return NaDeformAxisInput::checkDirection(direction());
}

void NaOneCoordWParamDlg::remember() {
    remembered() = direction();
}

void NaOneCoordWParamDlg::setDirection(Na3DPoint d) {
    document().VectorWorldToUCS(d);
    m_x = static_cast<float>(d.x);
    m_y = static_cast<float>(d.y);
    m_z = static_cast<float>(d.z);
    SnapToZero(m_x);
    SnapToZero(m_y);
    SnapToZero(m_z);
}

void NaOneCoordWParamDlg::takeCursorAxis() {
    if (!readFields()) return;
    Na3DCursorDObject* cursor = manager() ? manager()->get3DCursor() : nullptr;
    if (!cursor) return;
    double a[3];
    cursor->getAnglesDeg(a[0], a[1], a[2]);
    Na3DPoint x, z;
    NaDeformAxisInput::cursorAxes(a, x, z);
    setDirection(z);
    showAndAccept();
}

void NaOneCoordWParamDlg::takeViewDirection() {
    if (!readFields()) return;
    Na3DView* view = manager() ? manager()->getMainView() : nullptr;
    if (!view) return;
    Na3DTMatrix m;
    view->frame->getViewToWorldMatrix(m);
    Na3DPoint up, forward;
    NaDeformAxisInput::viewAxes(m, up, forward);
    setDirection(up);
    showAndAccept();
}
