/*
 * Moves the free ends of segments, open polylines, NURBS curves and arcs by dragging, by a typed
 * value or up to the plane of a clicked surface. The constructor gives each free end an End with a
 * marker; grab picks one, and moves then change the figure at once, or for a NURBS curve a helper
 * line. commitExtension makes one undo step of it when an end is grabbed next or the tool closes.
 * Positions are kept at three moments: m_origin at the grab or last commit, m_dragStart at the
 * press and m_lastApplied after the latest straight move.
 */
#include "tools/generate/NaExtendLinesHandler.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaMoveCPointCommand.h"
#include "foundation/NaDirection.h"
#include "foundation/NaTolerance.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaLinePlane.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "tools/generate/NaExtendLinesMath.h"
#include "tools/generate/ui/NaExtendLinesDlg.h"
#include "view/Na3DView.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/NaArcVDrawObject.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

constexpr double kTwoPi = 6.28318530717959;

void forEachView(Na3DViewManager* m, const std::function<void(Na3DView*)>& f) {
    for (int i = 0; i < m->viewCount(); ++i)
        if (Na3DView* v = m->getView(i)) f(v);
}

// The neighbour is the next control point inward: of four points, the end is 3 and its neighbour
// 2. With a single point both are the same.
Na3DPoint curveEnd(const Na3DNurbsCurve& c, bool atStart, Na3DPoint* neighbour = nullptr) {
    const int n = c.getControlPointCount();
    Na3DPoint p;
    c.getControlPoint(p, atStart ? 0 : n - 1);
    if (neighbour) c.getControlPoint(*neighbour, atStart ? (n > 1 ? 1 : 0) : (n > 1 ? n - 2 : 0));
    return p;
}

}  // namespace

NaExtendLinesHandler::NaExtendLinesHandler(Na3DViewManager* manager,
                                           const std::vector<int>& figures)
    : m_manager(manager) {
    CTalvixDoc* doc = m_manager->document();
    m_dialog = new NaExtendLinesDlg();
    m_dialog->apply = [this](double v) { applyValue(v); };
    m_dialog->close = [this] { m_manager->endTool(); };
    m_dialog->modeChanged = [this] { m_manager->updatePrompt(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager);
    m_white.reset(doc ? doc->GetMaterialByColor(0xFFFFFF, false, false)
                      : new Na3DViewMaterial(L"white"));
    if (doc) {
        doc->SetHistoryLock(true);
        doc->SetHistoryEnabled(false);
    }
    m_manager->beginUpdate();
    auto add = [this](Kind kind, Na3DViewFigureBase* f, int vertex, const Na3DPoint& d,
                      Na3DPoint* point) {
        End e{kind, f, vertex, d, nullptr, nullptr};
        // The marker's number is the index of its end in m_ends, which picks rely on, so ends must
        // not be removed or reordered.
        const int number = static_cast<int>(m_ends.size());
        if (kind == Arc)
            e.marker = std::make_unique<NaArcVDrawObject>(number, f, vertex);
        else
            e.marker = std::make_unique<Na3DVVertexDrawObject>(number, f, vertex, point);
        m_ends.push_back(std::move(e));
    };
    for (int index : figures) {
        if (!doc || index < 0 || index >= static_cast<int>(doc->m_figures.size())) continue;
        Na3DViewFigureBase* f = doc->m_figures[static_cast<size_t>(index)];
        switch (f->getType()) {
            case kFigSegment: {
                Na3DSegment& s = static_cast<Na3DViewSegment*>(f)->segment();
                // Directions point outward: for a segment from (0, 0, 0) to (10, 0, 0) the start
                // gets (-1, 0, 0) and the end (1, 0, 0).
                const Na3DPoint u = naUnitDirection(s.getPoint1() - s.getPoint0());
                add(Segment, f, 0, -u, &s.getPoint0());
                add(Segment, f, 1, u, &s.getPoint1());
                break;
            }
            case kFigPolyline: {
                NaPolyLine& p = static_cast<Na3DViewPolyLine*>(f)->polyline();
                if (p.isClosed()) break;
                for (int i = 0; i < p.getPointCount(); ++i) {
                    auto* tag = p.pointAt(i);
                    if (!tag || tag->segmentCount >= 2) continue;
                    Na3DPoint other = *tag;
                    for (int s = 0; s < p.getSegmentCount(); ++s) {
                        auto* seg = p.segmentAt(s);
                        if (seg->start == tag) other = *seg->end;
                        if (seg->end == tag) other = *seg->start;
                    }
                    add(PolyLine, f, i, naUnitDirection(Na3DPoint(*tag) - other), p.getPointTag(i));
                }
                break;
            }
            case kFigNurbsCurve: {
                const Na3DNurbsCurve* c = static_cast<Na3DViewNurbsCurve*>(f)->curve();
                if (!c || c->isClosed() || c->getControlPointCount() < 2) break;
                for (int v : {0, 1}) {
                    Na3DPoint next;
                    const Na3DPoint endPoint = curveEnd(*c, v == 0, &next);
                    // The curve itself is left alone while dragging; a line that starts with no
                    // length shows the extension, and the marker sits on its far point.
                    auto line = std::make_unique<Na3DViewSegment>(Na3DSegment(endPoint, endPoint),
                                                                  m_white.get());
                    Na3DPoint* tip = &line->segment().getPoint1();
                    add(Curve, f, v, naUnitDirection(endPoint - next), tip);
                    // Moving the owning pointer leaves the segment where it is, so the marker's
                    // pointer to the tip stays valid.
                    m_ends.back().line = std::move(line);
                    m_manager->addToolDrawObject(m_ends.back().line->getDrawObject());
                }
                break;
            }
            case kFigArc:
                if (static_cast<Na3DViewArc*>(f)->arc().isFullCircle()) break;
                add(Arc, f, 0, Na3DPoint(), nullptr);
                add(Arc, f, 1, Na3DPoint(), nullptr);
                break;
            NA_FIG_CASES_NOT_CURVE:
                break;
        }
    }
    for (End& e : m_ends) {
        NaOpenGLFrame_DrawObject* marker = e.marker.get();
        forEachView(m_manager, [marker](Na3DView* v) { v->frame->addVertexObject(marker); });
    }
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

NaExtendLinesHandler::~NaExtendLinesHandler() {
    m_rubberLine.clear();
    if (m_dragging) m_manager->releaseMouseCapture();
    commitExtension();
    m_dialog->apply = nullptr;
    m_dialog->close = nullptr;
    m_dialog->modeChanged = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    if (CTalvixDoc* doc = m_manager->document()) {
        doc->SetHistoryLock(false);
        doc->SetHistoryEnabled(true);
    }
    // The frames were given plain pointers to markers owned by m_ends, so they are cleared before
    // m_ends goes.
    forEachView(m_manager, [](Na3DView* v) { v->frame->clearVertexObjects(); });
    m_manager->clearToolDrawObjects();
    m_manager->redrawViews(0);
}

void NaExtendLinesHandler::getPrompt(std::wstring& text) {
    if (m_dialog && m_dialog->planeMode()) {
        text =
            L"左クリック、ドラッグ：動かす端点の上で左ボタンを押し、伸ばしたい平面の真上でボタン"
            L"を離します。";
        return;
    }
    text =
        L"左クリック、ドラッグ：動かす端点の上で左ボタンを押し、ドラッグすることで延長する長さ"
        L"（角度）を指定します。";
}

Na3DArc& NaExtendLinesHandler::arcOf(const End& e) const {
    return static_cast<Na3DViewArc*>(e.figure)->arc();
}

Na3DPoint NaExtendLinesHandler::endPosition(int end) const {
    return m_ends[static_cast<size_t>(end)].marker->getPosition();
}

void NaExtendLinesHandler::grab(int end) {
    if (end < 0 || end >= endCount()) return;
    if (m_grabbed >= 0) {
        m_ends[static_cast<size_t>(m_grabbed)].marker->m_selected = false;
        // commitExtension works on m_grabbed, so it must run before the new index is set.
        commitExtension();
    }
    m_grabbed = end;
    End& e = m_ends[static_cast<size_t>(end)];
    // Read after the commit, which can move a curve's marker to the new end of the curve.
    m_origin = m_dragStart = m_lastApplied = e.marker->getPosition();
    e.marker->m_selected = true;
    // A drag can change both the start vector and the angle of an arc, so the whole arc is saved
    // as the base for values and undo.
    if (e.kind == Arc) m_savedArc = arcOf(e);
    m_dialog->setValue(0);
    m_dialog->enableInput(e.kind == Arc);
    m_changed = false;
    m_manager->redrawViews(0);
}

void NaExtendLinesHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (m_dragging) return;
    std::vector<int> hits;
    view->pickVertexObjects(hits, point.x(), point.y(), 10, 10, true);
    int hit = -1;
    for (int h : hits)
        if (h >= 0 && h < endCount()) {
            hit = h;
            break;
        }
    if (hit >= 0) {
        grab(hit);
    } else if (m_grabbed < 0) {
        return;
    } else {
        // A press away from the markers goes on with the grabbed end from where it is now;
        // m_origin stays, so the shown value keeps counting from the grab.
        m_dragStart = m_ends[static_cast<size_t>(m_grabbed)].marker->getPosition();
    }
    m_lastApplied = m_dragStart;
    m_dragging = true;
    m_press = point;
    m_manager->captureMouse(view);
}

void NaExtendLinesHandler::drawOverlay(Na3DView*) {
    m_rubberLine.clear();
}

void NaExtendLinesHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    m_rubberLine.clear();
    if (!m_dragging) return;
    m_dragging = false;
    m_manager->releaseMouseCapture();
    // Negative coordinates lie left of or above the view and would wrap to huge numbers in the
    // unsigned casts below.
    if (m_dialog->planeMode() && m_grabbed >= 0 && view && point.x() >= 0 && point.y() >= 0) {
        // Only a figure's surface counts as the target: the views take points on figures alone
        // for this one question.
        std::vector<std::pair<bool, bool>> saved;
        for (int i = 0; i < m_manager->viewCount(); ++i) {
            Na3DView* v = m_manager->getView(i);
            saved.emplace_back(v->pickOnFigures, v->pickOnDrawingPlane);
            v->pickOnFigures = true;
            v->pickOnDrawingPlane = false;
        }
        Na3DPoint p, n;
        int figure = -1, element = -1;
        const bool hit =
            view->Get3DPointByMouse(p, n, figure, element, static_cast<unsigned>(point.x()),
                                    static_cast<unsigned>(point.y()));
        for (int i = 0; i < m_manager->viewCount(); ++i) {
            Na3DView* v = m_manager->getView(i);
            v->pickOnFigures = saved[static_cast<size_t>(i)].first;
            v->pickOnDrawingPlane = saved[static_cast<size_t>(i)].second;
        }
        if (hit && figure >= 0) extendToPlane(p, n);
    }
    m_manager->redrawViews(0);
}

// p is a point of the target plane and n its normal. A straight end goes to where its line meets
// the plane; an arc end turns to where the arc's circle meets it, worked out from the line shared
// by both planes and that line's distance from the centre.
void NaExtendLinesHandler::extendToPlane(const Na3DPoint& p, const Na3DPoint& n) {
    End& e = m_ends[static_cast<size_t>(m_grabbed)];
    if (e.kind != Arc) {
        Na3DPoint q;
        if (!intersectLinePlane(q, Na3DSegment(m_origin, m_origin + e.direction), n, p)) return;
        m_dialog->setValue(naExtensionValue(q, m_origin, e.direction));
        moveGrabbedEnd(q);
        return;
    }
    Na3DArc& arc = arcOf(e);
    const Na3DPoint c = arc.getCenter(), axis = naUnitDirection(arc.getNormal());
    Na3DSegment line;
    if (!intersectPlanes(line, c, axis, p, n)) return;
    Na3DPoint f;
    if (!getFootOnLine(f, c, line)) return;
    const Na3DPoint s = arc.getStartVector();
    const double r = s.length(), h = (f - c).length();
    Na3DPoint v = naUnitDirection(f - c), w = v;
    // The circle crosses the line at equal distances on both sides of the foot: radius 5 and
    // distance 3 give 4 each way. If the line misses or just touches the circle, both candidates
    // stay at the direction of the foot.
    if (r > h) {
        const Na3DPoint dir =
            naUnitDirection(line.getPoint1() - line.getPoint0()) * std::sqrt(r * r - h * h);
        v = naUnitDirection(f + dir - c);
        w = naUnitDirection(f - dir - c);
    }
    const Na3DPoint su = naUnitDirection(s);
    auto angleTo = [&](const Na3DPoint& x) {
        // Rounding can push the dot product just past 1, where acos has no result, hence the
        // clamp. The cross product gives the sign, so angles run from -pi to pi about the axis.
        const double a = std::acos(std::clamp(dotProduct(su, x), -1.0, 1.0));
        return dotProduct(crossProduct(su, x), axis) < 0 ? -a : a;
    };
    double av = angleTo(v), aw = angleTo(w);
    const double sweep = arc.getAngle();
    auto intoRange = [](double a) {
        if (a > kTwoPi) a -= kTwoPi;
        if (a < -kTwoPi) a += kTwoPi;
        return a;
    };
    if (e.vertex == 1) {
        // Both candidates are first counted in the direction of the sweep: with sweep 1.5,
        // candidates 2 and -2 become 2 and 4.283, and 2 wins as the nearer.
        for (double* a : {&av, &aw}) {
            if (sweep > 0 && *a < 0) *a += kTwoPi;
            if (sweep <= 0 && *a > 0) *a -= kTwoPi;
        }
        const double pick = std::fabs(av - sweep) < std::fabs(aw - sweep) ? av : aw;
        arc.setAngle(intoRange(pick));
        m_dialog->setValue((arc.getAngle() - m_savedArc.getAngle()) * 57.2957795130823);
    } else {
        // The start takes the smaller turn, and the sweep loses the same amount so the far end
        // stays put: sweep 1.5 and turn -0.5 give 2.0, shown as about -28.65 degrees after a fresh
        // grab.
        const double pick = std::fabs(av) < std::fabs(aw) ? av : aw;
        Na3DTMatrix rot;
        if (!setRotateAxisMatrix(rot, pick, axis)) return;
        Na3DPoint rotated;
        rot.transformPoint(rotated, s);
        arc.setStartVector(rotated);
        arc.setAngle(intoRange(sweep - pick));
        m_dialog->setValue((m_savedArc.getAngle() - arc.getAngle()) * 57.2957795130823);
    }
    e.figure->invalidateDerivedData();
    m_changed = true;
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
}

void NaExtendLinesHandler::onCaptureChanged(Na3DView*) {
    m_rubberLine.clear();
    if (!m_dragging) return;
    m_dragging = false;
    m_manager->releaseMouseCapture();
}

void NaExtendLinesHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging || m_grabbed < 0) return;
    End& e = m_ends[static_cast<size_t>(m_grabbed)];
    if (m_dialog->planeMode()) {
        // In plane mode the figure waits for the button release; moves just stretch the rubber
        // line.
        m_rubberLine.showLineFrom(view, m_dragStart, point);
        return;
    }
    if (e.kind != Arc) {
        double x0, y0, x1, y1;
        view->frame->worldToScreen(x0, y0, m_dragStart);
        // A second point one direction step on shows how the line runs on the screen, so mouse
        // travel since the press can be turned into travel along it.
        view->frame->worldToScreen(x1, y1, m_dragStart + e.direction);
        Na3DPoint q;
        if (!naExtendAlongDirection(q, m_dragStart, e.direction, x1 - x0, y1 - y0,
                                    point.x() - m_press.x(), point.y() - m_press.y()))
            return;
        // The point is found from m_dragStart but the value is measured from m_origin, so a second
        // drag adds to the first.
        m_dialog->setValue(naExtensionValue(q, m_origin, e.direction));
        moveGrabbedEnd(q);
    } else {
        Na3DArc& arc = arcOf(e);
        Na3DSegment ray;
        view->frame->screenToRay(ray, point.x(), point.y());
        Na3DPoint hit;
        if (!intersectLinePlane(hit, ray, arc.getNormal(), arc.getCenter())) return;
        const Na3DPoint m = hit - arc.getCenter();
        const Na3DPoint s = arc.getStartVector();
        // Only a point on the centre has no direction from it, however small the arc.
        if (!(m.length() > naRoundingAllowance(naLargestCoordinate(hit))) || !(s.length() > 0))
            return;
        const double a =
            std::acos(std::clamp(dotProduct(naUnitDirection(m), naUnitDirection(s)), -1.0, 1.0));
        // acos loses the side, so it comes from the cross product; just the sign counts, so the
        // vectors need no unit length.
        const bool negative = dotProduct(crossProduct(s, m), arc.getNormal()) < 0;
        if (e.vertex == 1) {
            arc.setAngle(naArcEndSweep(a, negative, arc.getAngle()));
            m_dialog->setValue((arc.getAngle() - m_savedArc.getAngle()) * 57.2957795130823);
        } else {
            const double turn = negative ? -a : a;
            Na3DTMatrix r;
            if (!setRotateAxisMatrix(r, turn, arc.getNormal())) return;
            Na3DPoint rotated;
            r.transformPoint(rotated, s);
            // The sweep gives up what the start turned: 6.0 with a turn of -0.5 makes 6.5, which
            // passes a full turn and becomes 0.217.
            double sweep = arc.getAngle() - turn;
            if (sweep < -kTwoPi) sweep += kTwoPi;
            if (sweep > kTwoPi) sweep -= kTwoPi;
            arc.setStartVector(rotated);
            arc.setAngle(sweep);
            m_dialog->setValue((m_savedArc.getAngle() - sweep) * 57.2957795130823);
        }
        e.figure->invalidateDerivedData();
        m_changed = true;
        if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
        m_manager->redrawViews(0);
    }
}

void NaExtendLinesHandler::moveGrabbedEnd(const Na3DPoint& q) {
    End& e = m_ends[static_cast<size_t>(m_grabbed)];
    m_manager->beginUpdate();
    if (e.kind == Curve) {
        e.line->segment().setPoint1(q);
        e.line->invalidateDerivedData();
    } else {
        // moveControlPoints takes an offset, so it gets the step from the last applied position:
        // from x 10 to 12 it is 2. Without updating m_lastApplied the offsets would add up.
        e.figure->moveControlPoints({q - m_lastApplied}, {e.vertex}, false);
        e.figure->invalidateDerivedData();
    }
    m_lastApplied = q;
    m_changed = true;
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

// Values count from m_origin or the saved arc, not from the present state, so applying 5 twice
// still gives 5. For arcs the value is in degrees.
void NaExtendLinesHandler::applyValue(double v) {
    if (m_grabbed < 0) return;
    End& e = m_ends[static_cast<size_t>(m_grabbed)];
    if (e.kind != Arc) {
        moveGrabbedEnd(m_origin + e.direction * v);
        return;
    }
    Na3DArc& arc = arcOf(e);
    const double turn = v * 0.0174532925199433;
    if (e.vertex == 1) {
        // Typed angles stop at a full turn instead of wrapping: 300 degrees plus 90 gives 360.
        arc.setAngle(std::clamp(m_savedArc.getAngle() + turn, -kTwoPi, kTwoPi));
    } else {
        Na3DTMatrix r;
        if (!setRotateAxisMatrix(r, turn, m_savedArc.getNormal())) return;
        Na3DPoint rotated;
        r.transformPoint(rotated, m_savedArc.getStartVector());
        arc.setStartVector(rotated);
        arc.setAngle(std::clamp(m_savedArc.getAngle() - turn, -kTwoPi, kTwoPi));
    }
    e.figure->invalidateDerivedData();
    m_changed = true;
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
}

void NaExtendLinesHandler::commitExtension() {
    if (!m_changed || m_grabbed < 0) return;
    m_changed = false;
    CTalvixDoc* doc = m_manager->document();
    End& e = m_ends[static_cast<size_t>(m_grabbed)];
    auto* step = new NaCommandComposite(L"線の延長");
    switch (e.kind) {
        case Segment:
        case PolyLine: {
            auto* move = new NaMoveCPointCommand();
            // The figure has already moved, so the command gets the whole offset since m_origin,
            // not the last mouse step.
            move->addMove(e.figure, {e.marker->getPosition() - m_origin}, {e.vertex});
            step->add(move);
            break;
        }
        case Arc: {
            Na3DArc& arc = arcOf(e);
            const Na3DArc extended = arc;
            // The old arc is put back for a moment so that the command is built from the figure as
            // it was before the drag.
            arc = m_savedArc;
            step->add(new NaChangeFigureCommand(e.figure));
            arcOf(e) = extended;
            m_savedArc = extended;
            break;
        }
        case Curve: {
            auto* figure = static_cast<Na3DViewNurbsCurve*>(e.figure);
            const Na3DPoint q = e.marker->getPosition();
            m_manager->beginUpdate();
            if (figure->curve()) {
                // The extension is tried on a copy; if it fails the figure keeps its curve and no
                // step is added.
                Na3DNurbsCurve extended(*figure->curve());
                if (naExtendCurve(extended, q, e.vertex == 0)) {
                    // Built before setGeometry, while the figure still has its old curve.
                    step->add(new NaChangeFigureCommand(figure));
                    figure->setGeometry(new Na3DNurbsCurve(extended));
                }
            }
            if (doc) doc->m_sceneChanged = true;
            m_manager->endUpdate();
            // Also needed after a failed extension, so that the helper line falls back to the
            // curve's true end.
            refreshCurveEnds();
            break;
        }
    }
    // Read after the refresh, so a curve's next extension counts from its new end.
    m_origin = e.marker->getPosition();
    if (step->childCount() == 0 || !doc) {
        delete step;
        return;
    }
    doc->AddCommand(step);
    doc->SetHistoryEnabled(true);
    doc->m_modified = true;
}

// Curves are fetched from their figures again because commitExtension replaces them; the helper
// lines shrink to no length at the ends, taking the markers along.
void NaExtendLinesHandler::refreshCurveEnds() {
    for (End& e : m_ends) {
        if (e.kind != Curve) continue;
        const Na3DNurbsCurve* c = static_cast<Na3DViewNurbsCurve*>(e.figure)->curve();
        if (!c || c->getControlPointCount() == 0) continue;
        const Na3DPoint p = curveEnd(*c, e.vertex == 0);
        e.line->segment().setPoint0(p);
        e.line->segment().setPoint1(p);
        e.line->invalidateDerivedData();
    }
    m_manager->redrawViews(0);
}
