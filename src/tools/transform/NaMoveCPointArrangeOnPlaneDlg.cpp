/*
 * Arranges the selected control points on a plane that three points define. The automatic fit and
 * the nine axis buttons both work out three points, put them into the fields with setPoints() and
 * call showPreview(), which draws the plane as a marker triangle. The fields are the shared state:
 * showPreview() and arrange() read them back with readPoints(), so typed numbers take the same
 * path as computed ones. arrange() passes the points to the session and leaves the panel once the
 * session accepts them.
 */
#include "tools/transform/NaMoveCPointArrangeOnPlaneDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/NaMessageBox.h"
#include "tools/transform/NaMoveCPointSession.h"
#include "tools/transform/NaTransformMath.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The constructor reads this and the destructor writes it back, so a new panel opens the way the
// last destroyed one was left.
bool g_collapsed = true;

}  // namespace

NaMoveCPointArrangeOnPlaneDlg::NaMoveCPointArrangeOnPlaneDlg(Na3DViewManager* manager,
                                                             NaMoveCPointSession* session)
    : NaMoveCPointArrangeDlg(manager, session, QStringLiteral("制御点を平面上に整列"), 3,
                             g_collapsed) {
    setObjectName(QStringLiteral("408"));
    auto* fit = new QPushButton(QStringLiteral("平面の自動決定"), this);
    fit->setObjectName(QStringLiteral("1021"));
    fit->setAutoDefault(false);
    top()->addWidget(fit, 0, 0, 1, 4);
    const char* rows[3] = {"X：", "Y：", "Z："};
    // The column order is the code acrossAxis() takes as its second argument, so labels, object
    // names and that method have to change together.
    const char* which[3] = {"最大", "最小", "平均"};
    const int ids[3][3] = {{1001, 1004, 1006}, {1009, 1011, 1013}, {1015, 1017, 1019}};
    for (int a = 0; a < 3; ++a) {
        top()->addWidget(new QLabel(QString::fromUtf8(rows[a]), this), a + 1, 0);
        for (int w = 0; w < 3; ++w) {
            auto* b = new QPushButton(QString::fromUtf8(which[w]), this);
            b->setObjectName(QString::number(ids[a][w]));
            b->setAutoDefault(false);
            top()->addWidget(b, a + 1, w + 1);
            // Both indices are captured by value, because the loop variables no longer exist when
            // a click arrives.
            connect(b, &QPushButton::clicked, this, [this, a, w] { acrossAxis(a, w); });
        }
    }
    connect(fit, &QPushButton::clicked, this, &NaMoveCPointArrangeOnPlaneDlg::fitPlane);
    finishLayout({{1045, 1048, 1051}, {1052, 1054, 1055}, {1028, 1029, 1041}});
}

NaMoveCPointArrangeOnPlaneDlg::~NaMoveCPointArrangeOnPlaneDlg() {
    g_collapsed = m_collapsed;
}

void NaMoveCPointArrangeOnPlaneDlg::fitPlane() {
    if (!m_session) return;
    std::vector<Na3DPoint> points;
    // Positions go through toUser() before the fit, and the fitted points are put into the fields
    // without further conversion.
    for (const Na3DPoint& p : m_session->positions(m_session->selection()))
        points.push_back(toUser(p));
    Na3DPoint out[3];
    if (!NaTransformMath::fitPlane(points, m_session->selectionBounds(), out)) return;
    setPoints({out[0], out[1], out[2]});
    showPreview();
}

void NaMoveCPointArrangeOnPlaneDlg::acrossAxis(int axis, int which) {
    if (!m_session || axis < 0 || axis > 2) return;
    const NaTransformMath::Box bounds = m_session->selectionBounds();
    const Na3DPoint mean = m_session->selectionMean(true);
    const double m[3] = {mean.x, mean.y, mean.z};
    // For a selection from 2 to 10 along the axis with mean 5, code 0 gives 10, code 1 gives 2 and
    // code 2 gives 5.
    const double v = which == 0 ? bounds.max[axis] : which == 1 ? bounds.min[axis] : m[axis];
    Na3DPoint out[3];
    NaTransformMath::planeAcrossAxis(axis, v, bounds, out);
    setPoints({out[0], out[1], out[2]});
    showPreview();
}

void NaMoveCPointArrangeOnPlaneDlg::showPreview() {
    std::vector<Na3DPoint> p;
    if (!readPoints(p) || !m_manager) return;
    const Na3DPoint in[3] = {p[0], p[1], p[2]};
    Na3DPoint t[3];
    // The enlarged triangle is for drawing alone; the fields keep the points as they were entered.
    NaTransformMath::enlargedTriangle(in, t);
    m_manager->beginUpdate();
    m_manager->clearMarkers();
    m_manager->addMarkerTriangle(t[0], t[1], t[2], 0x00FFFFFF);
    m_manager->endUpdate();
    if (onRedraw) onRedraw();
}

void NaMoveCPointArrangeOnPlaneDlg::arrange() {
    std::vector<Na3DPoint> p;
    if (!readPoints(p)) return;
    if (m_manager) m_manager->beginUpdate();
    const bool done = m_session && m_session->arrangeOnPlane(p[0], p[1], p[2]);
    // The update is closed before the result is tested, so the failing path also leaves
    // beginUpdate() and endUpdate() paired. The message then returns before leave(), which keeps
    // the panel and its fields for another try.
    if (m_manager) m_manager->endUpdate();
    if (!done) {
        naMessage(QStringLiteral("投影する平面を指定して下さい。"));
        return;
    }
    if (m_manager) {
        m_manager->beginUpdate();
        m_manager->clearMarkers();
        m_manager->endUpdate();
    }
    if (onRedraw) onRedraw();
    leave();
}
