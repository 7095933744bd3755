/*
 * Collects an extrusion vector and sweeps the source figures along it. The dialog holds the start
 * point, the vector and the options; clicks, drags and the 3D cursor write to it, and the arrow is
 * set from the same vector. Nothing in the document is built until apply(), which turns the
 * dialog's values into a frame, builds the figures and files them as one step. Leaving the tool
 * any other way therefore needs no undo. m_centre is kept in user coordinates and has to be
 * converted before it meets world vectors.
 */
#include "tools/generate/NaLinearSweepHandler.h"

#include <algorithm>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "tools/NaToolArrow.h"
#include "tools/generate/NaExtrusionBuilders.h"
#include "tools/generate/NaGeneratedFigures.h"
#include "tools/generate/ui/NaLinearSweepDlg.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

NaLinearSweepHandler::NaLinearSweepHandler(Na3DViewManager* manager,
                                           const std::vector<int>& sources)
    : m_manager(manager), m_sources(sources), m_arrow(*manager) {
    CTalvixDoc* doc = m_manager->document();
    bool anyClosed = false;
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    if (doc) {
        const Na3DTMatrix& toUcs = doc->GetCurrentUCSInverseMatrix();
        for (int i : m_sources) {
            // An index outside the document's figure list is passed over and adds neither to the
            // box nor to the closed test.
            if (i < 0 || i >= static_cast<int>(doc->m_figures.size())) continue;
            Na3DViewFigureBase* f = doc->m_figures[static_cast<size_t>(i)];
            anyClosed = anyClosed || naIsClosedPolyLineFigure(f);
            double b[6];
            f->getBoundingBoxUnder(b[0], b[1], b[2], b[3], b[4], b[5], toUcs);
            for (int k = 0; k < 3; ++k) {
                // The box comes with maxima in b[0..2] and minima in b[3..5]. Sources reaching
                // from (0,0,0) to (4,2,0) give the centre (2,1,0).
                max[k] = std::max(max[k], b[k]);
                min[k] = std::min(min[k], b[k + 3]);
            }
        }
    }
    // Without a box (no usable source) the centre is the origin.
    if (max[0] >= min[0])
        m_centre = Na3DPoint((max[0] + min[0]) / 2, (max[1] + min[1]) / 2, (max[2] + min[2]) / 2);
    // The start point begins at the centre, so that the arrow never starts from nowhere.
    m_dialog = new NaLinearSweepDlg(doc, !anyClosed, m_centre);
    m_dialog->build = [this] { apply(); };
    m_dialog->close = [this] { m_manager->endTool(); };
    m_dialog->axisFromCursor = [this] { axisFromCursor(); };
    m_dialog->modeChanged = [this] { m_manager->updatePrompt(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager);
}

NaLinearSweepHandler::~NaLinearSweepHandler() {
    // The arrow is taken out of the manager's drawing while m_arrow still exists; the members are
    // destroyed only after this body.
    m_manager->clearToolDrawObjects();
    m_rubberLine.clear();
    if (m_dragging) m_manager->releaseMouseCapture();
    // The dialog lives on until deleteLater() takes effect, so the callbacks that capture this are
    // cleared first.
    m_dialog->build = nullptr;
    m_dialog->close = nullptr;
    m_dialog->axisFromCursor = nullptr;
    m_dialog->modeChanged = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    m_manager->redrawViews(0);
}

void NaLinearSweepHandler::getPrompt(std::wstring& text) {
    // m_dialog is null until the constructor has made it, so a prompt asked for earlier gets the
    // click text.
    if (m_dialog && m_dialog->values().dragMode)
        text = L"ドラッグ：押し出す距離を指定します。";
    else
        text = L"左クリック：押し出しの始点と終点を指定します。右クリック：始点を解除します。";
}

QCursor NaLinearSweepHandler::getCursor() {
    if (m_dialog && m_dialog->values().dragMode)
        return QCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    return QCursor(Qt::CrossCursor);
}

void NaLinearSweepHandler::drawOverlay(Na3DView* view) {
    if (m_rubberLine.view() == view) m_rubberLine.clear();
}

// The fields are read first, so that a vector typed just before the press is the one the drag
// continues from. A left drag moves the start point to the sources' centre; a right drag leaves it
// where it is.
void NaLinearSweepHandler::beginDrag(const QPoint& point, Na3DView* view, bool fromCentre) {
    std::wstring ignored;
    m_dialog->readFields(m_dialog->values(), ignored);
    if (fromCentre) m_dialog->setStartPoint(m_centre);
    m_dragStartVector = m_dialog->getVectorWorld();
    m_dragging = true;
    view->updateCursor();
    m_manager->captureMouse(view);
    m_press = point;
}

void NaLinearSweepHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (m_dragging) return;
    m_press = point;
    if (m_dialog->values().dragMode) {
        beginDrag(point, view, true);
        return;
    }
    Na3DPoint p;
    // A click that hits no point changes nothing, and the tool goes on waiting for the same point.
    if (!view->pointUnderMouse(point, p)) return;
    if (m_dialog->addPickedPoint(p)) {
        m_rubberLine.clear();
        updateArrow();
    }
}

void NaLinearSweepHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    if (m_dragging) return;
    m_press = point;
    if (m_dialog->values().dragMode) {
        beginDrag(point, view, false);
        return;
    }
    // Outside drag mode the right button only gives up a start point that has no end point yet; a
    // finished vector stays.
    if (m_dialog->waitsForEndPoint()) {
        m_dialog->clearStartPoint();
        m_rubberLine.clear();
    }
}

// Shared by both buttons and by a lost capture. The flag falls before the release, so a call
// arriving during it returns at once.
void NaLinearSweepHandler::endDrag() {
    if (!m_dragging) return;
    m_dragging = false;
    m_manager->releaseMouseCapture();
}

void NaLinearSweepHandler::onLButtonUp(const QPoint&, Na3DView*) {
    endDrag();
}

void NaLinearSweepHandler::onRButtonUp(const QPoint&, Na3DView*) {
    endDrag();
}

void NaLinearSweepHandler::onCaptureChanged(Na3DView*) {
    endDrag();
}

void NaLinearSweepHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaLinearSweepHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaLinearSweepHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    CTalvixDoc* doc = m_manager->document();
    if (m_dragging) {
        // Works on a copy, because m_centre must stay in user coordinates while the arrow and the
        // mouse movement are in world coordinates.
        Na3DPoint c = m_centre;
        if (doc) doc->PointUCSToWorld(c);
        Na3DPoint d;
        view->getMoveByMouse(d, point.x() - m_press.x(), point.y() - m_press.y(),
                             c + m_dragStartVector);
        // The movement is counted from the press, not from the last event. With (0,0,5) at the
        // start, movements of 2 and then 3 along z give 7 and then 8, so nothing adds up from
        // event to event.
        const Na3DPoint v = d + m_dragStartVector;
        m_arrow->m_segment = Na3DSegment(c, c + v);
        m_dialog->setVectorFromWorld(v);
        m_manager->redrawViews(0);
        return;
    }
    if (!m_dialog->waitsForEndPoint()) return;
    m_rubberLine.showLineFrom(view, m_dialog->getStartPointWorld(), point);
}

// Reads both ends from the dialog, so the dialog must have its new values before this is called.
void NaLinearSweepHandler::updateArrow() {
    m_arrow->m_segment = Na3DSegment(m_dialog->getStartPointWorld(), m_dialog->getEndPointWorld());
    m_manager->drawObjectsNow({m_arrow.get()});
}

void NaLinearSweepHandler::axisFromCursor() {
    Na3DCursorDObject* cursor = m_manager->get3DCursor();
    if (!cursor) return;
    double a[3];
    cursor->getAnglesDeg(a[0], a[1], a[2]);
    Na3DTMatrix r;
    // The angles come in degrees and the factor is pi/180: 90 becomes about 1.5708.
    setRotateXYZMatrix(r, a[0] * 0.0174532925199433, a[1] * 0.0174532925199433,
                       a[2] * 0.0174532925199433);
    Na3DHVector h;
    // Turns the Z axis of the cursor into the extrusion vector. Its length is the cursor's Z size,
    // so with all angles at zero the vector is (0, 0, m_sizeZ).
    r.transformVector(h, Na3DHVector(0, 0, cursor->m_sizeZ, 1));
    m_dialog->setVectorFromWorld(Na3DPoint(h.x, h.y, h.z));
    updateArrow();
}

void NaLinearSweepHandler::apply() {
    m_rubberLine.clear();
    CTalvixDoc* doc = m_manager->document();
    if (!doc) {
        m_manager->endTool();
        return;
    }
    // A reference into the dialog, which the tool's end will dispose of, so endTool() comes last.
    const NaLinearSweepValues& v = m_dialog->values();
    Na3DPoint centre = m_centre;
    doc->PointUCSToWorld(centre);
    const NaExtrusionFrame frame(m_dialog->getVectorWorld(), centre, v.rotation, v.scale);
    // At least one division is used: 0 or -3 entered becomes 1.
    const int n = v.divisions < 1 ? 1 : v.divisions;
    // One builder for each kind of source: a point sweeps into a polyline, a segment or polyline
    // into a mesh, a curve into a NURBS surface. They capture the locals by reference and must not
    // be kept beyond this call.
    NaSourceBuilders build;
    build.point = [&](NaPolyLine& out, const Na3DPoint& p) { extrudePoint(out, p, frame, n); };
    build.segment = [&](NaTPolyMesh& out, const Na3DSegment& s) {
        extrudeSegment(out, s, frame, n);
    };
    build.polyline = [&](NaTPolyMesh& out, const NaPolyLine& line) {
        // Only polylines get the top and bottom face options; the other builders take just the
        // frame and the division count.
        extrudePolyLine(out, line, frame, n, v.topFace, v.bottomFace);
    };
    build.curve = [&](Na3DNurbsSurface& out, const Na3DNurbsCurve& curve) {
        return buildSurfaceFromCurve(out, curve, frame, n);
    };
    const std::vector<NaGeneratedFigure> made = naBuildFromSources(*doc, m_sources, build);
    naFileGeneratedFigures(*doc, made, L"直線押し出し");
    m_manager->endTool();
}
