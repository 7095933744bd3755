/*
 * Arranges the selected control points on a line given by two points. The points come from picks,
 * typed numbers, a fit to the selection or an axis direction, and each way ends in showPreview(),
 * which draws the line without moving anything. arrange() reads the fields again, so numbers typed
 * after the last preview count too. The session supplies the selection and does the arranging;
 * once it is detached, the two automatic ways do nothing.
 */
#include "tools/transform/NaMoveCPointArrangeOnLineDlg.h"

#include <QGridLayout>
#include <QPushButton>

#include "app/NaColorButton.h"
#include "app/NaMessageBox.h"
#include "tools/transform/NaMoveCPointSession.h"
#include "tools/transform/NaTransformMath.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Remembered while the program runs.
struct Remembered {
    // In user system coordinates, like the panel's points, so no conversion is made when they are
    // restored.
    Na3DPoint first{0, 0, 0}, second{0, 0, 0};
    bool collapsed = true;
};
Remembered g_line;

}  // namespace

NaMoveCPointArrangeOnLineDlg::NaMoveCPointArrangeOnLineDlg(Na3DViewManager* manager,
                                                           NaMoveCPointSession* session)
    : NaMoveCPointArrangeDlg(manager, session, QStringLiteral("制御点を直線上に整列"), 2,
                             g_line.collapsed) {
    setObjectName(QStringLiteral("409"));
    // Set before finishLayout(), which copies the points into the new fields.
    m_points = {g_line.first, g_line.second};
    auto* fit = new QPushButton(QStringLiteral("直線の自動決定"), this);
    fit->setObjectName(QStringLiteral("1002"));
    fit->setAutoDefault(false);
    top()->addWidget(fit, 0, 0, 1, 3);
    const int ids[3] = {1023, 1005, 1007};
    const char* names[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        auto* b = new NaCoordButton(QString::fromLatin1(names[k]), this);
        b->setObjectName(QString::number(ids[k]));
        b->axis = k;
        b->setAutoDefault(false);
        top()->addWidget(b, 1, k);
        connect(b, &QPushButton::clicked, this, [this, k] { alongAxis(k); });
    }
    connect(fit, &QPushButton::clicked, this, &NaMoveCPointArrangeOnLineDlg::fitLine);
    finishLayout({{1045, 1048, 1051}, {1052, 1054, 1055}});
}

// Stores the points as last set or read; numbers typed but not yet read by a preview or OK are not
// included.
NaMoveCPointArrangeOnLineDlg::~NaMoveCPointArrangeOnLineDlg() {
    g_line.first = m_points[0];
    g_line.second = m_points[1];
    g_line.collapsed = m_collapsed;
}

void NaMoveCPointArrangeOnLineDlg::fitLine() {
    if (!m_session) return;
    Na3DPoint a, b;
    // When no line can be fitted, the points and the preview stay as they are.
    if (!NaTransformMath::fitLine(m_session->positions(m_session->selection()), a, b)) return;
    setPoints({toUser(a), toUser(b)});
    showPreview();
}

void NaMoveCPointArrangeOnLineDlg::alongAxis(int axis) {
    if (!m_session) return;
    Na3DPoint a, b;
    NaTransformMath::lineAlongAxis(axis, m_session->selectionBounds(),
                                   m_session->selectionMean(true), a, b);
    // Unlike in fitLine(), the result is taken as user system coordinates already and is not
    // converted.
    setPoints({a, b});
    showPreview();
}

void NaMoveCPointArrangeOnLineDlg::showPreview() {
    std::vector<Na3DPoint> p;
    if (!readPoints(p) || !m_manager) return;
    Na3DPoint a, b;
    // The longer segment is for display; the fields keep the two points themselves.
    NaTransformMath::enlargedSegment(p[0], p[1], a, b);
    m_manager->beginUpdate();
    m_manager->clearMarkers();
    m_manager->addMarkerSegment(a, b, 0x00FFFFFF);
    m_manager->endUpdate();
    if (onRedraw) onRedraw();
}

void NaMoveCPointArrangeOnLineDlg::arrange() {
    std::vector<Na3DPoint> p;
    if (!readPoints(p)) return;
    // Two equal points give no direction. Returning before leave() keeps the panel in use so that
    // the points can be corrected.
    if (p[0] == p[1]) {
        naMessage(QStringLiteral("投影する直線を指定して下さい。"));
        return;
    }
    // Opened before the arranging so that the moved points and the removal of the preview fall
    // into one update.
    if (m_manager) m_manager->beginUpdate();
    if (m_session) m_session->arrangeOnLine(p[0], p[1]);
    if (m_manager) {
        m_manager->clearMarkers();
        m_manager->endUpdate();
    }
    if (onRedraw) onRedraw();
    leave();
}
