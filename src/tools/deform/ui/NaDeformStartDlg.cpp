/*
 * Shared behaviour of the modal dialogs that collect settings before a deformation starts. A
 * derived constructor binds its field groups and then calls finishWith. The axis buttons read the
 * fields, pass a pair of world axes to the derived useAxes, and end in showAndAccept, so a quick
 * fill takes the same accept path as OK. Values reach the next use through build, which calls the
 * derived remember.
 */
#include "tools/deform/ui/NaDeformStartDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/CTalvixDoc.h"
#include "tools/deform/NaDeformAxisInput.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

NaDeformStartDlg::NaDeformStartDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                   const QString& title, QWidget* parent)
    : NaAddDialog(document, manager, title, ColourRow::None, false, parent) {}

void NaDeformStartDlg::finishWith(const QList<QPushButton*>& extra) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : extra) {
        // Without this, Qt would make a focused extra button the dialog's default, and Enter would
        // press it instead of OK.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch(1);
    body()->addLayout(row);
    finishLayout();
}

void NaDeformStartDlg::showAndAccept() {
    showFields();
    accept();
}

// Creates nothing and leaves the message untouched; returning true reports success once the values
// are stored.
bool NaDeformStartDlg::build(std::wstring&) {
    remember();
    return true;
}

QList<QPushButton*> NaDeformStartDlg::axisButtons() {
    auto* cursor = new QPushButton(QStringLiteral("三次元カーソル"), this);
    cursor->setObjectName(QStringLiteral("1372"));
    auto* view = new QPushButton(QStringLiteral("視線方向"), this);
    view->setObjectName(QStringLiteral("1409"));
    connect(cursor, &QPushButton::clicked, this, &NaDeformStartDlg::takeCursorAxes);
    connect(view, &QPushButton::clicked, this, &NaDeformStartDlg::takeViewAxes);
    return {cursor, view};
}

// The vector is taken by value, so the conversion does not disturb the caller's axis. Snapping
// comes after the narrowing to float, on the numbers the fields will hold.
void NaDeformStartDlg::toFields(Na3DPoint v, float& x, float& y, float& z) {
    document().VectorWorldToUCS(v);
    x = static_cast<float>(v.x);
    y = static_cast<float>(v.y);
    z = static_cast<float>(v.z);
    SnapToZero(x);
    SnapToZero(y);
    SnapToZero(z);
}

// The fields are read first because showAndAccept rewrites them from the bound values. A failed
// read or a missing cursor returns before accept.
void NaDeformStartDlg::takeCursorAxes() {
    if (!readFields()) return;
    Na3DCursorDObject* cursor = manager() ? manager()->get3DCursor() : nullptr;
    if (!cursor) return;
    double a[3];
    cursor->getAnglesDeg(a[0], a[1], a[2]);
    Na3DPoint x, z;
    NaDeformAxisInput::cursorAxes(a, x, z);
    useAxes(x, z);
    showAndAccept();
}

// The forward direction goes in as the axis across and up as the axis along, so a dialog that uses
// only the second argument gets the view's up direction.
void NaDeformStartDlg::takeViewAxes() {
    if (!readFields()) return;
    Na3DView* view = manager() ? manager()->getMainView() : nullptr;
    if (!view) return;
    Na3DTMatrix m;
    view->frame->getViewToWorldMatrix(m);
    Na3DPoint up, forward;
    NaDeformAxisInput::viewAxes(m, up, forward);
    useAxes(forward, up);
    showAndAccept();
}
