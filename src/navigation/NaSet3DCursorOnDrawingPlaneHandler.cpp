/*
 * Sizes, turns or raises the 3D cursor with mouse drags, using the dialog's values as the shared
 * state. A press stores the starting point and captures the mouse; each move then works out the
 * result from that start, not from the previous move, writes it to the dialog and applies it. The
 * left button turns the cursor or draws its base, depending on the dialog's mode, and the right
 * button changes its height. Dialog values are degrees in the document's UCS, while the mouse
 * geometry is in radians and world coordinates, so every drag converts between the two.
 */
#include "navigation/NaSet3DCursorOnDrawingPlaneHandler.h"

#include <QGuiApplication>
#include <cmath>

#include "figures/NaModelTolerance.h"
#include "document/CTalvixDoc.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRotationAngles.h"
#include "navigation/NaCursorMath.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaViewSteps.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

constexpr double kToRadians = 0.0174532925199433;
constexpr double kToDegrees = 57.2957795130823;

// Turns a vector about the origin by three angles in radians.
Na3DPoint rotated(const double angles[3], const Na3DPoint& v) {
    Na3DTMatrix r;
    setRotateXYZMatrix(r, angles[0], angles[1], angles[2]);
    Na3DPoint out;
    r.transformPoint(out, v);
    return out;
}

}  // namespace

NaSet3DCursorOnDrawingPlaneHandler::NaSet3DCursorOnDrawingPlaneHandler(Na3DViewManager* manager)
    : m_manager(manager) {
    NaViewSteps::show3DCursor(*m_manager);
    // Command 32905 stays disabled for the life of the tool; the destructor enables it again.
    NaViewSteps::setCommandDisabled(*m_manager, 32905, true);
    m_dialog = new NaSet3DCursorOnDrawingPlaneDlg(manager);
    // The prompt depends on the dialog's mode, so it has to be refreshed when the mode is
    // switched.
    m_dialog->onRotateToggled = [this] { m_manager->updatePrompt(); };
    m_dialog->placeAndShow();
}

NaSet3DCursorOnDrawingPlaneHandler::~NaSet3DCursorOnDrawingPlaneHandler() {
    NaViewSteps::setCommandDisabled(*m_manager, 32905, false);
    if (m_leftDrag || m_rightDrag) m_manager->releaseMouseCapture();
    if (m_dialog) {
        // Unless the dialog was marked as not cancelled, the state from before the tool is put
        // back, so ending the tool in another way counts as a cancel.
        if (!m_dialog->notCancelled) m_dialog->restoreInitialState();
        // deleteLater keeps the dialog alive until the event loop runs again. Its callbacks are
        // cleared first because one of them captures this handler.
        m_dialog->onOk = nullptr;
        m_dialog->onCancel = nullptr;
        m_dialog->onRotateToggled = nullptr;
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_manager->redrawViews(0);
}

void NaSet3DCursorOnDrawingPlaneHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    // While one button drags, a press of the other is ignored, so the two flags are never set
    // together.
    if (m_leftDrag || m_rightDrag || !m_dialog) return;
    m_dialog->readFields();
    m_press = point;
    Na3DCursorDObject* cursor = m_manager->get3DCursor();
    if (!cursor) return;
    if (m_dialog->rotates()) {
        double a[3];
        cursor->getAngles(a[0], a[1], a[2]);
        const Na3DPoint z = NaCursorMath::zAxisOf(a);
        Na3DSegment ray;
        view->frame->screenToRay(ray, point.x(), point.y());
        Na3DPoint hit;
        // If the ray does not meet the cursor's own XY plane there is no anchor, and the drag does
        // not start.
        if (!intersectLinePlane(hit, ray, z, cursor->m_center)) return;
        m_anchor = hit;
        m_anchorNormal = z.normalized();
        // The dialog's angles, not those in a, are kept as the start, because rotateDrag composes
        // its turn in the dialog's system.
        for (int k = 0; k < 3; ++k) m_pressAngles[k] = m_dialog->angles[k] * kToRadians;
    } else {
        Na3DPoint p, normal;
        int figure = -1, element = -1;
        if (!view->Get3DPointByMouse(p, normal, figure, element, static_cast<unsigned>(point.x()),
                                     static_cast<unsigned>(point.y())))
            return;
        m_anchor = p;
        m_anchorNormal = naDirection(normal, 0.0);
        // A negative figure index means that the point was not found on a figure. Only then may
        // sizeDrag take its axes from the drawing plane.
        m_noFigure = figure < 0;
    }
    // Set last, so that a move never runs with an anchor from a failed press.
    m_leftDrag = true;
    m_manager->captureMouse(view);
}

void NaSet3DCursorOnDrawingPlaneHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    if (m_leftDrag || m_rightDrag || !m_dialog) return;
    m_dialog->readFields();
    m_press = point;
    // The centre is stored as the dialog holds it, in the UCS; heightDrag converts it to world
    // coordinates.
    m_pressCenter = Na3DPoint(m_dialog->center[0], m_dialog->center[1], m_dialog->center[2]);
    m_pressHeight = m_dialog->sizes[2];
    m_rightDrag = true;
    m_manager->captureMouse(view);
}

void NaSet3DCursorOnDrawingPlaneHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dialog) return;
    if (m_leftDrag) {
        if (m_dialog->rotates())
            rotateDrag(point, view);
        else
            sizeDrag(point, view);
    } else if (m_rightDrag) {
        heightDrag(point, view);
    }
}

void NaSet3DCursorOnDrawingPlaneHandler::rotateDrag(const QPoint& point, Na3DView* view) {
    const Na3DCursorDObject* cursor = m_manager->get3DCursor();
    if (!cursor) return;
    Na3DSegment ray;
    view->frame->screenToRay(ray, point.x(), point.y());
    Na3DPoint h;
    if (!intersectLinePlane(h, ray, m_anchorNormal, cursor->m_center)) return;
    // The two arms run from the cursor's centre to the pressed point and to the current one; the
    // angle between them is the turn.
    const Na3DPoint g = m_anchor - cursor->m_center, f = h - cursor->m_center;
    double q = 0;
    if (!getAngleBetween(q, g, f)) return;
    if (const Na3DView* main = m_manager->getMainView(); main && main->rotateSnap) {
        const double step = main->rotateStep * kToRadians;
        // Snapping works on the unsigned angle, before the sign is set, so both directions round
        // towards zero: with a step of 15 degrees, 44 becomes 30 and -44 becomes -30.
        if (step > 0) q = std::floor(q / step) * step;
    }
    // The cross product points against the normal when the drag runs clockwise about it, which
    // gives the angle its sign.
    if (dotProduct(crossProduct(g, f), m_anchorNormal) < 0) q = -q;
    Na3DPoint axis = m_anchorNormal;
    const CTalvixDoc* doc = m_manager->document();
    // The start angles are in the UCS, so the axis must be brought there before the two rotations
    // are multiplied.
    if (doc) doc->VectorWorldToUCS(axis);
    Na3DTMatrix turn, start;
    if (!setRotateAxisMatrix(turn, q, axis)) return;
    setRotateXYZMatrix(start, m_pressAngles[0], m_pressAngles[1], m_pressAngles[2]);
    const Na3DTMatrix r = turn * start;
    double a[3];
    if (!getRotateAnglesFromAxes(a[0], a[1], a[2], Na3DPoint(r.get(0, 0), r.get(1, 0), r.get(2, 0)),
                                 Na3DPoint(r.get(0, 2), r.get(1, 2), r.get(2, 2))))
        return;
    for (int k = 0; k < 3; ++k) {
        double deg = a[k] * kToDegrees;
        SnapToZero(deg);
        m_dialog->angles[k] = static_cast<float>(deg);
    }
    m_dialog->writeFields();
    m_dialog->applyFields();
}

void NaSet3DCursorOnDrawingPlaneHandler::sizeDrag(const QPoint& point, Na3DView* view) {
    Na3DSegment ray;
    view->frame->screenToRay(ray, point.x(), point.y());
    Na3DPoint g;
    if (!intersectLinePlane(g, ray, m_anchorNormal, m_anchor)) return;
    const Na3DPoint e = ray.getVector();
    const CTalvixDoc* doc = m_manager->document();
    double angles[3] = {0, 0, 0};
    // The base needs a frame of axes. A point on the drawing plane takes the plane's own; a point
    // on a figure gets one built from the surface normal.
    if (view->pickOnDrawingPlane && m_noFigure) {
        const Na3DTriangle& plane = view->getActiveDrawingPlane();
        const Na3DPoint x = naDirection(plane.getPoint1() - plane.getPoint0(), 0.0);
        Na3DPoint z =
            crossProduct(x, naDirection(plane.getPoint2() - plane.getPoint0(), 0.0)).normalized();
        // A positive product means that z points away from the viewer, so it is flipped to let the
        // cursor rise towards the viewer.
        if (dotProduct(z, e) > 0) z = -1.0 * z;
        getRotateAnglesFromAxes(angles[0], angles[1], angles[2], x, z);
        if (view->drawingPlanePointMode == 1 && view->planeDrawObject) {
            // A point the grid cannot take (indices beyond what it counts) stays where the ray
            // met the plane.
            double i = 0, j = 0;
            if (view->planeDrawObject->snapToGrid(i, j, g))
                view->planeDrawObject->getGridPoint(g, i, j);
        }
    } else {
        Na3DPoint u(0, 0, 1);
        if (doc) doc->VectorUCSToWorld(u);
        // The product with the UCS vertical gives an x axis that is horizontal in the UCS and lies
        // in the surface.
        Na3DPoint x = crossProduct(u, m_anchorNormal);
        if (x == Na3DPoint(0, 0, 0)) {
            // On a horizontal surface the product vanishes and the UCS X axis is used. Its sign
            // follows the normal so that the box's y axis stays along UCS Y: with a normal of (0,
            // 0, -1), x is (-1, 0, 0) and y is still (0, 1, 0).
            x = Na3DPoint(dotProduct(m_anchorNormal, u) > 0 ? 1 : -1, 0, 0);
            if (doc) doc->VectorUCSToWorld(x);
        }
        x.normalize();
        getRotateAnglesFromAxes(angles[0], angles[1], angles[2], x, m_anchorNormal);
    }
    Na3DTMatrix inverse;
    setInverseRotateXYZMatrix(inverse, angles[0], angles[1], angles[2]);
    Na3DPoint l;
    // Turned back into the cursor's axes, the diagonal's x and y are the sides of the base: (-3,
    // 2) means 3 by 2.
    inverse.transformPoint(l, g - m_anchor);
    double sx = std::fabs(l.x), sy = std::fabs(l.y);
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        const double m = std::max(sx, sy);
        sx = sy = m;
        // The corner must move with the enlarged side, or the centre would be wrong. The signs
        // keep the square in the quadrant of the drag: (-3, 2) becomes (-3, 3).
        g = m_anchor + rotated(angles, Na3DPoint(l.x < 0 ? -m : m, l.y < 0 ? -m : m, 0));
    }
    const Na3DPoint half = rotated(angles, Na3DPoint(0, 0, m_dialog->sizes[2] / 2.0));
    const bool fromCentre = m_dialog->fromCentre();
    Na3DPoint centre = NaCursorMath::dragBoxCentre(m_anchor, g, half, fromCentre, m_dialog->base());
    // Only now, with all the world geometry done, are the centre and the angles converted for the
    // dialog.
    if (doc) doc->PointWorldToUCS(centre);
    double ucsAngles[3] = {angles[0], angles[1], angles[2]};
    if (doc) doc->AnglesWorldToUCS(ucsAngles[0], ucsAngles[1], ucsAngles[2]);
    const double c[3] = {centre.x, centre.y, centre.z};
    for (int k = 0; k < 3; ++k) {
        m_dialog->center[k] = static_cast<float>(c[k]);
        double deg = ucsAngles[k] * kToDegrees;
        SnapToZero(deg);
        m_dialog->angles[k] = static_cast<float>(deg);
    }
    // A drag from the centre spans half the base, so a side of 3 becomes a size of 6.
    m_dialog->sizes[0] = static_cast<float>(fromCentre ? 2 * sx : sx);
    m_dialog->sizes[1] = static_cast<float>(fromCentre ? 2 * sy : sy);
    m_dialog->writeFields();
    m_dialog->applyFields();
}

void NaSet3DCursorOnDrawingPlaneHandler::heightDrag(const QPoint& point, Na3DView* view) {
    const CTalvixDoc* doc = m_manager->document();
    Na3DPoint base = m_pressCenter;
    if (doc) doc->PointUCSToWorld(base);
    const int savedMode = view->moveMode;
    // The view's mode is borrowed for this single call and restored right after it, so the mode
    // the user had set is not lost.
    view->moveMode = 15;
    Na3DPoint d(0, 0, 0);
    view->getMoveByMouse(d, point.x() - m_press.x(), point.y() - m_press.y(), base);
    view->moveMode = savedMode;
    double a[3] = {m_dialog->angles[0] * kToRadians, m_dialog->angles[1] * kToRadians,
                   m_dialog->angles[2] * kToRadians};
    if (doc) doc->AnglesUCSToWorld(a[0], a[1], a[2]);
    const Na3DPoint z = NaCursorMath::zAxisOf(a);
    const int b = m_dialog->base();
    const double g = NaCursorMath::heightDragAmount(d, z, b, m_pressHeight);
    m_dialog->sizes[2] = static_cast<float>(m_pressHeight + g);
    // The centre moves by half the change so that the face at the base stays put. With base 0 and
    // a height going from 10 to 14, it moves 2 along z; with base 2 it moves 2 the other way;
    // otherwise the height changes about a fixed centre.
    Na3DPoint centre = b == 0 ? base + z * (g / 2) : b == 2 ? base - z * (g / 2) : base;
    if (doc) doc->PointWorldToUCS(centre);
    m_dialog->center[0] = static_cast<float>(centre.x);
    m_dialog->center[1] = static_cast<float>(centre.y);
    m_dialog->center[2] = static_cast<float>(centre.z);
    m_dialog->writeFields();
    m_dialog->applyFields();
}

void NaSet3DCursorOnDrawingPlaneHandler::endDrags() {
    // Either button's release ends a drag, as does a lost capture. Without a drag the capture is
    // left alone, so a repeated call does no harm.
    if (m_leftDrag || m_rightDrag) m_manager->releaseMouseCapture();
    m_leftDrag = m_rightDrag = false;
}

void NaSet3DCursorOnDrawingPlaneHandler::onLButtonUp(const QPoint&, Na3DView*) {
    endDrags();
}
void NaSet3DCursorOnDrawingPlaneHandler::onRButtonUp(const QPoint&, Na3DView*) {
    endDrags();
}
void NaSet3DCursorOnDrawingPlaneHandler::onCaptureChanged(Na3DView*) {
    endDrags();
}

void NaSet3DCursorOnDrawingPlaneHandler::getPrompt(std::wstring& text) {
    // The text follows the same mode test as onMouseMove, so it describes what the next left drag
    // will do.
    if (m_dialog && m_dialog->rotates())
        text = L"左ドラッグ：回転角度を設定します。右ドラッグ：高さを設定します。";
    else
        text =
            L"左ドラッグ：XY方向の大きさを設定します。＋Shift：XY方向を同じ大きさにします。右ドラ"
            L"ッグ：高さを設定します。";
}

QCursor NaSet3DCursorOnDrawingPlaneHandler::getCursor() {
    return naNavigationCursor(461);
}
