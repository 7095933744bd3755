/*
 * Asks for the vertex counts and tilt of a deformation lattice before the tool starts. The counts
 * begin from a static array that remember updates, while the tilt is never stored there. The
 * cursor button fills in the tilt and then accepts the dialog.
 */
#include "tools/deform/ui/NaFFDVertexNumDlg.h"

#include <QPushButton>

#include "document/CTalvixDoc.h"
#include "tools/deform/NaFFDInput.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

// Points to three static ints that live until the program ends; valid indices are 0 to 2.
int* NaFFDVertexNumDlg::rememberedCounts() {
    static int counts[3] = {2, 2, 2};
    return counts;
}

// The manager is dereferenced for the base class, so it must not be null and must have a document.
NaFFDVertexNumDlg::NaFFDVertexNumDlg(Na3DViewManager* manager, QWidget* parent)
    : NaDeformStartDlg(*manager->document(), manager, QStringLiteral("枠の頂点数"), parent) {
    setObjectName(QStringLiteral("210"));
    for (int a = 0; a < 3; ++a) m_counts[a] = rememberedCounts()[a];
    intXyzGroup(QStringLiteral("頂点の数"), 1020, 1022, 1024, m_counts[0], m_counts[1],
                m_counts[2], 1670);
    rotationGroup(m_tilt, 1673, QStringLiteral("枠の傾き（角度）"));
    auto* cursor = new QPushButton(QStringLiteral("三次元カーソルの傾き"), this);
    cursor->setObjectName(QStringLiteral("1372"));
    connect(cursor, &QPushButton::clicked, this, &NaFFDVertexNumDlg::takeCursorTilt);
    finishWith({cursor});
}

// An axis other than 0 or 1 gives the Z angle.
double NaFFDVertexNumDlg::angle(int axis) const {
    return axis == 0 ? m_tilt.ax : axis == 1 ? m_tilt.ay : m_tilt.az;
}

std::wstring NaFFDVertexNumDlg::check() {
    const long long counts[3] = {m_counts[0], m_counts[1], m_counts[2]};
    return NaFFDInput::checkCounts(counts);
}

void NaFFDVertexNumDlg::remember() {
    for (int a = 0; a < 3; ++a) rememberedCounts()[a] = m_counts[a];
}

// Typed counts survive because the fields are read before only the tilt is replaced. The angles
// are in radians until the last step, so 1.5708 becomes about 90 degrees. With no cursor the typed
// tilt stays and the dialog is still accepted.
void NaFFDVertexNumDlg::takeCursorTilt() {
    if (!readFields()) return;
    Na3DCursorDObject* cursor = manager() ? manager()->get3DCursor() : nullptr;
    if (cursor) {
        double a[3];
        cursor->getAngles(a[0], a[1], a[2]);
        document().AnglesWorldToUCS(a[0], a[1], a[2]);
        const double k = 180.0 / M_PI;
        m_tilt.ax = static_cast<float>(a[0] * k);
        m_tilt.ay = static_cast<float>(a[1] * k);
        m_tilt.az = static_cast<float>(a[2] * k);
    }
    showAndAccept();
}
