/*
 * Collects mesh corners in the dialog and, when the handler is destroyed, adds the triangles built
 * from them as one figure. During picking the rubber band previews the next triangle, using the
 * last entries of the two index lists in rails. finish() decides by the point count alone, so
 * three points are enough to add a mesh however the tool ended.
 */
#include "tools/add/NaAddTPolyMeshHandler.h"

#include "document/CTalvixDoc.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/ui/NaAddTPolyMeshDlg.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaAddTPolyMeshHandler::NaAddTPolyMeshHandler(Na3DViewManager& manager)
    : NaAddToolHandler(manager), m_dialog(new NaAddTPolyMeshDlg(*manager.document(), &manager)) {
    m_dialog->onEnd = [this] { m_manager.endTool(); };
}

NaAddTPolyMeshHandler::~NaAddTPolyMeshHandler() {
    finish();
}

void NaAddTPolyMeshHandler::finish() {
    m_manager.clearMarkers();
    m_rubberBand.clear();
    m_dialog->onEnd = nullptr;
    const auto& points = m_dialog->points;
    if (points.size() >= 3) {
        const auto triangles = m_dialog->buildTriangles();
        std::wstring message;
        NaMeshAddOptions options{L"三角形メッシュの追加", NaMeshNormals::Flat, 90, false};
        if (naAddMeshFigure(
                *m_manager.document(), m_dialog->material(), options,
                [&](NaTriangleSink& sink) {
                    // Each triangle holds three indices into points, so the list must not change
                    // between buildTriangles() and this loop.
                    for (const auto& t : triangles)
                        sink.triangle(points[t[0]], points[t[1]], points[t[2]]);
                },
                message))
            m_manager.redrawViews(0);
    }
    m_dialog->storeRemembered();
    retireDialog(m_dialog);
}

void NaAddTPolyMeshHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    m_dialog->lastMouseView = view;
    Na3DPoint p;
    if (!pickPoint(point, view, p)) return;
    // The count is taken before the new point is added. With one earlier point, the band opens
    // into a triangle: new point, mouse, first point. With two or more it is cleared, and the next
    // move draws it from the current rails.
    const size_t before = m_dialog->points.size();
    if (before == 1)
        setRubberBand(view, {toWindow(view, p), point, toWindow(view, m_dialog->points[0])});
    else if (before >= 2)
        m_rubberBand.clear();
    m_dialog->addMeshPoint(p);
}

void NaAddTPolyMeshHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaAddTPolyMeshHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (m_dialog->points.empty()) return;
    m_rubberBand.clear();
    m_dialog->removeLastMeshPoint();
}

void NaAddTPolyMeshHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    m_dialog->lastMouseView = view;
    const auto& points = m_dialog->points;
    if (!view || points.empty()) return;
    if (points.size() == 1) {
        setRubberBand(view, {toWindow(view, points[0]), point});
        return;
    }
    // Rails hold indices, not coordinates: if they end in 0 and 1, the band runs points[0], mouse,
    // points[1]. Both lists must have an entry once two points exist, since back() needs one.
    const auto& rails = m_dialog->rails;
    setRubberBand(view, {toWindow(view, points[rails.a.back()]), point,
                         toWindow(view, points[rails.b.back()])});
}
