// Mouse input of the 3D view: forwarding to the current tool, middle-button rotate and pan, wheel
// zoom and pan, endless drags, the coordinate readout and dropped files; and the move and rotate
// constraints of mouse drags.
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/CTalvixDoc.h"
#include "foundation/Na3DHVector.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/Na3DView.h"
#include "view/Na3DViewHost.h"

namespace {

// Truncates towards zero to a multiple of step (floor for positive values, ceiling for
// negative ones).
double snapTowardZero(double v, double step) {
    // With a step of 10, -47 gives k = -4.7, which is raised to -4 and returned as -40. The step
    // must not be 0. Its sign cancels out, so 100 with a step of -30 still gives 90.
    const double k = v / step;
    return (k >= 0 ? std::floor(k) : std::ceil(k)) * step;
}

// Whether a snap step (a setting the user types) can be snapped to: any positive step, however
// fine (a part drawn in metres is moved by thousandths).
bool usableStep(double step) {
    // NaN fails the first comparison. An infinite step has to be refused as well: k would become
    // 0, and 0 times infinity is NaN.
    return step > 0 && std::isfinite(step);
}

// With snapping on, the two components of a move in a plane as multiples of the step toward
// zero; false when there is no step to snap to (the move is then none).
bool snapMovePair(bool snap, double step, double& a, double& b) {
    // With snapping off the step is not looked at, so an unusable setting does not block free
    // moves.
    if (!snap) return true;
    if (!usableStep(step)) return false;
    a = snapTowardZero(a, step);
    b = snapTowardZero(b, step);
    return true;
}

// Sets to 0 the components of a move that only rounding kept from 0, judged against the
// coordinates the move was measured at, so that a move a small part really makes is kept.
void zeroSmall(Na3DPoint& p, const Na3DPoint& at) {
    // A small move measured far from the origin carries the rounding of the large coordinates it
    // was subtracted from, so the move's own size alone would be too small a scale.
    naZeroRounding(p, std::max(naLargestCoordinate(p), naLargestCoordinate(at)));
}

// Brings an angle in degrees into -180 to 180 by whole turns; 190 becomes -170, while 180 and -180
// both stay as they are.
double wrap180(double v) {
    while (v > 180.0) v -= 360.0;
    while (v < -180.0) v += 360.0;
    return v;
}

Na3DPoint columnOf(const Na3DTMatrix& m, int c) {
    return Na3DPoint(m.get(0, c), m.get(1, c), m.get(2, c));
}

// Moves the frame's view box `box` by the pan that carries the picture from screen point
// (x0, y0) to (x1, y1) in a view of w x h pixels: by the world distance between the two points
// in parallel projection; in perspective by the offset measured in the view volume along the
// eye's right and up axes, `gain` times.
void panViewBox(NaOpenGLFrame* frame, const double* box, double x0, double y0, double x1, double y1,
                int w, int h, double gain) {
    Na3DPoint move;
    // The result is start minus end because the box has to move against the drag for the picture
    // to follow the pointer. The difference of two points does not depend on how far the view has
    // already been shifted, so it stays right while a drag is under way.
    if (!frame->isPerspective()) {
        Na3DPoint a, b;
        frame->screenToWorld(a, x0, y0);
        frame->screenToWorld(b, x1, y1);
        move = a - b;
    } else {
        double l, r, bo, t, n, f;
        frame->getCamera()->getViewVolume(l, r, bo, t, n, f);
        // Both offsets are fractions of the view volume's extent. Window y grows downward, so
        // bottom minus top makes a downward drag negative in uy; the box then moves up and the
        // picture down.
        const double ux = (x1 - x0) / w * (r - l), uy = (y1 - y0) / h * (bo - t);
        Na3DPoint eye, dir, up;
        frame->getEye(eye, dir, up);
        dir = naScaledDirection(dir);
        dir.normalize();
        up = naScaledDirection(up);
        up.normalize();
        move = crossProduct(dir, up) * (-gain * ux) + up * (-gain * uy);
    }
    // The box is stored as low and high x, then y, then z. Both ends of a pair get the same shift,
    // so the box keeps its size.
    const double moved[6] = {box[0] + move.x, box[1] + move.x, box[2] + move.y,
                             box[3] + move.y, box[4] + move.z, box[5] + move.z};
    frame->fitToBox(moved);
}

}  // namespace

// ---- messages ----

QPoint Na3DView::unwrapped(const QPoint& p) const {
    // During an endless drag the pointer is put back on the opposite screen edge, and the counters
    // add the lost screen sizes again. On a screen 1920 wide, x = 5 after one wrap to the right
    // counts as 1925. Tools and the middle drag thus see one continuous movement.
    if (!endlessDrag) return p;
    const QScreen* s = screen();
    const QSize size = s ? s->size() : QSize(0, 0);
    return QPoint(p.x() + wrapCountX * size.width(), p.y() + wrapCountY * size.height());
}

void Na3DView::mousePressEvent(QMouseEvent* e) {
    const QPoint p = unwrapped(e->position().toPoint());
    switch (e->button()) {
        case Qt::LeftButton:
        case Qt::RightButton:
            setFocus();
            if (viewManager) viewManager->setFocusedView(this);
            // While the middle button steers the camera, presses change the focus but do not reach
            // the tool.
            if (!middleDrag && viewManager) {
                if (e->button() == Qt::LeftButton)
                    viewManager->forwardLButtonDown(p, this);
                else
                    viewManager->forwardRButtonDown(p, this);
            }
            break;
        case Qt::MiddleButton:
            // The raw position is passed here, not the unwrapped one, because middleButtonDown
            // sets the wrap counters back to 0 when it starts a drag.
            middleButtonDown(e->position().toPoint());
            break;
        default:
            break;
    }
}

void Na3DView::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = unwrapped(e->position().toPoint());
    // Unlike presses, left and right releases are forwarded during a middle drag too, so a tool
    // whose button went down before that drag still learns that it came up.
    if (e->button() == Qt::LeftButton) {
        if (viewManager) viewManager->forwardLButtonUp(p, this);
    } else if (e->button() == Qt::RightButton) {
        if (viewManager) viewManager->forwardRButtonUp(p, this);
    } else if (e->button() == Qt::MiddleButton && middleDrag) {
        middleDrag = false;
        useDragCursor = false;
        endlessDrag = false;
        // This has to follow the clearing of useDragCursor, or updateCursor would set the drag
        // cursor once more instead of asking the tool for its own.
        updateCursor();
    }
}

void Na3DView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (middleDrag || !viewManager) return;
    const QPoint p = unwrapped(e->position().toPoint());
    if (e->button() == Qt::LeftButton) viewManager->forwardLButtonDblClk(p, this);
    if (e->button() == Qt::RightButton) viewManager->forwardRButtonDblClk(p, this);
}

void Na3DView::enterEvent(QEnterEvent*) {
    // The tool's cursor may have changed while the pointer was outside the view, so it is fetched
    // again.
    updateCursor();
}

void Na3DView::beginEndlessDrag() {
    // For drags run by a tool; the middle button sets the same state by itself. The counters start
    // at 0 so that the first unwrapped position equals the real one.
    endlessDrag = true;
    wrapCountX = 0;
    wrapCountY = 0;
}

void Na3DView::endEndlessDrag() {
    // The counters may keep their values, since unwrapped ignores them once the flag is off.
    endlessDrag = false;
}

void Na3DView::updateCursor() {
    if (useDragCursor)
        setCursor(dragCursor);
    else if (viewManager)
        setCursor(viewManager->forwardSetCursor());
}

void Na3DView::middleButtonDown(const QPoint& p) {
    setFocus();
    if (viewManager) viewManager->setFocusedView(this);
    // A repeated press during a drag must not replace the start point and the saved camera, from
    // which the whole drag is computed.
    if (middleDrag) return;
    dragStartX = p.x();
    dragStartY = p.y();
    middleDrag = true;
    useDragCursor = true;
    updateCursor();
    // handleMouseMove computes each step of the drag from these start values and the total offset,
    // not from the step before, so rounding does not add up over a long drag.
    savedElevation = elevation;
    savedAzimuth = azimuth;
    wrapCountX = wrapCountY = 0;
    endlessDrag = true;
    double scale;
    frame->getScaleAndShift(scale, savedShiftX, savedShiftY);
    frame->getViewBox(savedBox);
}

void Na3DView::mouseMoveEvent(QMouseEvent* e) {
    handleMouseMove(e->position().toPoint(), e->modifiers());
}

void Na3DView::handleMouseMove(const QPoint& message, Qt::KeyboardModifiers mods) {
    // The position is unwrapped with the counters as they stand before this event; the wrap
    // further down changes them for later events.
    const QPoint p = unwrapped(message);
    const int w = clientWidth(), h = clientHeight();
    if (!middleDrag) {
        if (viewManager) viewManager->forwardMouseMove(p, this);
    } else if (w > 0 && h > 0) {
        const double dx = p.x() - dragStartX, dy = p.y() - dragStartY;
        const bool shiftOrCtrl = mods & (Qt::ShiftModifier | Qt::ControlModifier);
        // Kind 6 turns with the plain middle button; the other kinds, and kind 6 with Shift or
        // Ctrl held, pan instead. A pan counts from the start of the drag even if the key goes
        // down later.
        if (viewKind == 6 && !shiftOrCtrl) {
            // A drag across the full width or height is one whole turn. In a view 800 wide, 400
            // pixels to the right take an azimuth of -45 to -225, which wrap180 turns into 135.
            const double el = wrap180(savedElevation - 360.0 * dy / h);
            const double az = wrap180(savedAzimuth - 360.0 * dx / w);
            // The angles go through the view manager, not straight into this view, so that its
            // angle panes follow. Roll is held at 0.
            if (viewManager) viewManager->setViewAngles(0, el, az);
        } else {
            panViewBox(frame, savedBox, dragStartX, dragStartY, p.x(), p.y(), w, h, 20);
        }
        repaint();
    }
    // This runs for tool drags as well as for the middle drag.
    if (endlessDrag) {
        QScreen* s = screen();
        if (s) {
            // Taken relative to the screen's own corner, so the edge tests also hold on a screen
            // that does not start at the desktop's origin.
            const QPoint g = mapToGlobal(message) - s->geometry().topLeft();
            const int sw = s->size().width(), sh = s->size().height();
            int sx = g.x(), sy = g.y();
            int stepX = 0, stepY = 0;
            // The landing places lie just inside the margins that trigger a wrap, so a wrap does
            // not set off the opposite one. With a width of 1920, x = 1919 goes to 3 with a count
            // of +1, and x = 1 goes to 1917 with a count of -1.
            if (sx < 2) {
                stepX = -1;
                sx = sw - 3;
            } else if (sx > sw - 2) {
                stepX = 1;
                sx = 3;
            }
            if (sy <= 1) {
                stepY = -1;
                sy = sh - 3;
            } else if (sy > sh - 2) {
                stepY = 1;
                sy = 3;
            }
            if (stepX != 0 || stepY != 0) {
                const QPoint target = s->geometry().topLeft() + QPoint(sx, sy);
                QCursor::setPos(s, target);
                // Where the pointer cannot be moved (some window systems refuse), the counters
                // stay: the drag goes on with plain steps up to the screen edge instead of
                // jumping by a screen size.
                if (QCursor::pos(s) == target) {
                    wrapCountX += stepX;
                    wrapCountY += stepY;
                }
            }
        }
    }
    // The readout needs the place in the window that the event names, hence the raw point and not
    // the unwrapped one.
    updateCoordinateReadout(message);
}

void Na3DView::updateCoordinateReadout(const QPoint& p) {
    if (!viewManager) return;
    Na3DSegment ray;
    frame->screenToRay(ray, p.x(), p.y());
    const Na3DPoint& p0 = drawingPlane.getPoint0();
    // Three points define the drawing plane; the cross product of its two edges is the normal,
    // whose length is left as it comes.
    const Na3DPoint n = crossProduct(drawingPlane.getPoint1() - p0, drawingPlane.getPoint2() - p0);
    Na3DPoint hit;
    // Where the eye ray does not meet the plane, the fields keep their last text.
    if (!intersectLinePlane(hit, ray, n, p0)) return;
    // Without a document the world coordinates are shown unchanged.
    if (CTalvixDoc* doc = viewManager->getDocument()) doc->PointWorldToUCS(hit);
    // Hits very far out, on a plane seen almost edge-on, clear the fields. NaN fails these
    // comparisons too and ends in the same branch.
    if (std::fabs(hit.x) < NaHugeValue && std::fabs(hit.y) < NaHugeValue &&
        std::fabs(hit.z) < NaHugeValue) {
        // The readout shows four decimals: what rounds to 0 there shows as 0, not as -0.0000.
        for (double* c : {&hit.x, &hit.y, &hit.z})
            if (std::fabs(*c) < 5e-5) *c = 0;
        wchar_t x[64], y[64], z[64];
        std::swprintf(x, 64, L"X:%.4lf", hit.x);
        std::swprintf(y, 64, L"Y:%.4lf", hit.y);
        std::swprintf(z, 64, L"Z:%.4lf", hit.z);
        viewManager->setCoordinateTexts(x, y, z);
    } else {
        viewManager->setCoordinateTexts(L"", L"", L"");
    }
}

void Na3DView::wheelEvent(QWheelEvent* e) {
    handleWheel(e->position().toPoint(), e->angleDelta().y(), e->modifiers());
    e->accept();
}

void Na3DView::handleWheel(const QPoint& cursor, int delta, Qt::KeyboardModifiers mods) {
    // The next step of a middle-button pan starts again from savedBox and would throw away a box
    // changed by the wheel.
    if (middleDrag) return;
    const int w = clientWidth(), h = clientHeight();
    if (w <= 0 || h <= 0) return;
    double scale, shiftX, shiftY;
    frame->getScaleAndShift(scale, shiftX, shiftY);
    double box[6];
    frame->getViewBox(box);
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    if (ctrl || shift) {
        // Qt reports a usual wheel notch as 120. In a view whose smaller side is 600 pixels this
        // gives -24 pixels, along x with Ctrl and along y with Shift; Ctrl wins when both are
        // held.
        const double amount = -delta / 3.0 * 0.001 * std::min(w, h);
        const double px = ctrl ? amount : 0.0, py = ctrl ? 0.0 : amount;
        panViewBox(frame, box, 0, 0, px, py, w, h, 15);
    } else {
        Na3DPoint offset;
        if (!frame->isPerspective()) {
            Na3DPoint a, c;
            frame->screenToWorld(a, cursor.x(), cursor.y());
            frame->screenToWorld(c, w / 2.0, h / 2.0);
            // Multiplying by the scale makes the offset independent of the present zoom: at scale
            // s, the point under the cursor lies offset / s away from the view's centre.
            offset = (a - c) * scale;
        } else {
            // In perspective a pixel has no single world point, so the cursor's ray is met with
            // the plane through the box centre at right angles to the central ray.
            const Na3DPoint c((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2);
            Na3DSegment centreRay, cursorRay;
            frame->screenToRay(centreRay, w / 2.0, h / 2.0);
            frame->screenToRay(cursorRay, cursor.x(), cursor.y());
            Na3DPoint q;
            if (intersectLinePlane(q, cursorRay, centreRay.getVector(), c))
                offset = (q - c) * scale;
        }
        const double m = delta / 1000.0;
        // Multiplying one way and dividing the other makes a notch forward and a notch back
        // cancel: from scale 1, a delta of -120 gives 1.12, and 120 from there gives 1 again.
        double s2 = delta < 0 ? scale * (1 - m) : scale / (1 + m);
        // The cap comes before the shift is computed, so at scale 100 a further zoom in gives a
        // shift of 0 and the view stays put.
        if (s2 > 100) s2 = 100;
        if (s2 < 0) s2 = 0.01;
        // This is offset / scale - offset / s2, the distance the centre must travel for the point
        // under the cursor to stay there. From scale 1 to 1.12 it is about 0.107 times the offset.
        const Na3DPoint d = offset * ((s2 - scale) / (scale * s2));
        const double moved[6] = {box[0] + d.x, box[1] + d.x, box[2] + d.y,
                                 box[3] + d.y, box[4] + d.z, box[5] + d.z};
        frame->fitToBox(moved);
        frame->setScaleAndShift(s2, 0, 0);
    }
    repaint();
}

void Na3DView::dragEnterEvent(QDragEnterEvent* e) {
    // Qt delivers the later drop only to a widget that accepted the drag on entry, so drags
    // without URLs end here.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void Na3DView::dropEvent(QDropEvent* e) {
    std::vector<std::wstring> paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
    dropFiles(paths);
    e->acceptProposedAction();
}

void Na3DView::dropFiles(const std::vector<std::wstring>& paths) {
    if (!viewManager) return;
    bool first = true;
    for (const std::wstring& path : paths) {
        if (first) {
            CTalvixDoc* doc = viewManager->getDocument();
            // A refusal leaves the loop instead of skipping one file; otherwise the next file
            // would be opened in its place.
            if (doc && doc->m_modified && !doc->m_figures.empty() &&
                !viewManager->askYesNo(L"すべての図形を消去します。よろしいですか？"))
                break;
            if (!viewManager->openDroppedFile(path)) break;
            // Cleared only after a successful opening, so the files that follow are merged into
            // the new document and not into the old one.
            first = false;
        } else if (!viewManager->insertFile(path)) {
            break;
        }
    }
}

// ---- drag constraints ----

bool Na3DView::moveAlongAxis(Na3DPoint& out, const Na3DPoint& axis, double dx, double dy,
                             const Na3DPoint& origin) {
    // The axis's length does not matter (a direction the user gave, of whatever size).
    Na3DPoint a = naScaledDirection(axis);
    // With a unit axis, the line parameter and the snapped distance below are world lengths.
    a.normalize();
    double x0, y0, x1, y1;
    frame->worldToScreen(x0, y0, origin);
    frame->worldToScreen(x1, y1, origin + a);
    double ex = x1 - x0, ey = y1 - y0;
    const double len = std::sqrt(ex * ex + ey * ey);
    if (!(len > 1e-7)) return false;  // seen end-on
    ex /= len;
    ey /= len;
    // The part of the drag across the axis's image is dropped. With a screen direction of (0.6,
    // 0.8), a drag of (10, 5) gives t = 10, and the target is 6 pixels right of and 8 below the
    // origin's image.
    const double t = ex * dx + ey * dy;
    Na3DSegment ray;
    // The target pixel lies on the image of the axis, so the axis point nearest to this ray is the
    // one seen under that pixel.
    frame->screenToRay(ray, x0 + t * ex, y0 + t * ey);
    // NaN marks the parameters as not set, which is how parallel lines are recognised after the
    // call.
    double sAxis = std::nan(""), sRay = std::nan("");
    Na3DPoint closest;
    getClosestPointsOfLines(sAxis, sRay, closest, Na3DSegment(origin, origin + a), ray);
    if (std::isnan(sAxis)) return false;  // parallel: no closest points
    const Na3DPoint q = origin + a * sAxis;
    double s = dotProduct(q - origin, a);
    if (moveSnap) {
        if (!usableStep(moveStep)) return false;
        s = snapTowardZero(s, moveStep);
    }
    out = a * s;
    return true;
}

void Na3DView::getMoveByMouse(Na3DPoint& out, int dx, int dy, const Na3DPoint& ref) {
    const int w = clientWidth(), h = clientHeight();
    // Here, as wherever a constraint finds no answer below, the result keeps the value the caller
    // put in; the caller's starting value is then the move.
    if (w == 0 || h == 0) return;
    double vw = 0, vh = 0;
    frame->getViewSize(vw, vh);
    frame->getViewSizeAt(vw, vh, ref);
    // Pixels become world lengths at the depth of the reference point: 80 pixels of 800, where the
    // view spans 50 units, are 5. The sign of v turns the downward window y upward.
    double u = static_cast<double>(dx) / w * vw;
    double v = -static_cast<double>(dy) / h * vh;
    // This runs before the modes are told apart, so an unusable step means no move in whichever
    // mode, and the snapping further down can rely on a usable one.
    if (!snapMovePair(moveSnap, moveStep, u, v)) {
        out = Na3DPoint(0, 0, 0);
        return;
    }
    Na3DPoint o, X, Y, Z;
    getUserFrame(o, X, Y, Z);
    Na3DTMatrix v2w;
    frame->getViewToWorldMatrix(v2w);
    auto viewDir = [&](const Na3DPoint& d) {
        Na3DPoint a(d), z(0, 0, 0);
        a.transform(v2w);
        z.transform(v2w);
        // Subtracting the transformed origin removes the matrix's translation and leaves a pure
        // direction.
        return a - z;
    };
    auto cursorAxis = [&](int c) {
        Na3DCursorDObject* cur = viewManager ? viewManager->get3DCursor() : nullptr;
        Na3DTMatrix r;
        if (cur)
            setRotateXYZMatrix(r, cur->m_angleX, cur->m_angleY, cur->m_angleZ);
        else
            setIdentityMatrix(r);
        // Without a 3D cursor the identity matrix makes these the world axes.
        return columnOf(r, c);
    };
    auto alongAxis = [&](const Na3DPoint& axis) {
        Na3DPoint r;
        if (moveAlongAxis(r, axis, dx, dy, ref)) out = r;
    };
    // Away from a line or point: none for a reference point that lies on it but for rounding.
    auto radial = [&](const Na3DPoint& r, const Na3DPoint& from) {
        // The reference point moves outward by u + v, so dragging right or up leads away from the
        // line or point, and left or down toward it and beyond.
        const double len = r.length();
        const double onIt =
            naRoundingAllowance(std::max(naLargestCoordinate(ref), naLargestCoordinate(from)));
        if (!(len > onIt))
            out = Na3DPoint(0, 0, 0);
        else
            out = r * ((u + v) / len);
    };
    // A plane that contains the line of sight shows only its line across the screen: the drag
    // then moves along that line, which keeps the move within the plane. Returns false for a
    // plane the eye ray meets.
    auto alongEdgeOnPlane = [&](const Na3DPoint& normal, const Na3DSegment& ray) {
        // Directions only: their lengths (a ray through a scene of any size) do not matter.
        Na3DPoint n = naScaledDirection(normal), look = naScaledDirection(ray.getVector());
        if (n.length() < NaEpsilon || look.length() < NaEpsilon) return false;
        n.normalize();
        look.normalize();
        // The product is the sine of the angle between plane and ray; 1e-3 is about 0.06 degrees.
        // Nearer to edge-on, a pixel of drag would throw the hit point very far away.
        if (std::fabs(dotProduct(n, look)) >= 1e-3) return false;
        // The cross product lies in the plane and at right angles to the line of sight, so it is
        // seen at full length.
        alongAxis(crossProduct(n, look));
        return true;
    };
    switch (moveMode) {
        case 0:
        case 1:
        case 2: {
            const Na3DPoint normal = moveMode == 0 ? Z : moveMode == 1 ? Y : X;
            double sx, sy;
            frame->worldToScreen(sx, sy, ref);
            Na3DSegment ray;
            // The ray goes through the reference point's own image plus the drag, not through the
            // mouse, so the point keeps its distance from the pointer and does not jump to it.
            frame->screenToRay(ray, sx + dx, sy + dy);
            if (alongEdgeOnPlane(normal, ray)) break;
            Na3DPoint hit;
            if (!intersectLinePlane(hit, ray, normal, ref)) return;
            Na3DPoint d = hit - ref;
            if (moveSnap) {
                // Snapping is done in user coordinates, so the steps follow the user's axes when
                // these are turned against the world.
                vectorWorldToUCS(d);
                double c[3] = {d.x, d.y, d.z};
                const int keep[3][2] = {{0, 1}, {2, 0}, {1, 2}};
                const int drop[3] = {2, 1, 0};
                for (int k : keep[moveMode]) c[k] = snapTowardZero(c[k], moveStep);
                // The component along the plane's normal can differ from 0 only by rounding and is
                // set to exactly 0. In mode 1 with a step of 10, (12, 0.3, -27) becomes (10, 0,
                // -20).
                c[drop[moveMode]] = 0;
                d = Na3DPoint(c[0], c[1], c[2]);
                vectorUCSToWorld(d);
            }
            out = d;
            break;
        }
        case 3:
            out = viewDir(Na3DPoint(u, v, 0));
            break;
        case 4: {
            const double s = u + v;
            // In perspective the depth move follows the ray through the reference point, so the
            // point stays at the same place on the screen; in parallel projection the view's own z
            // axis does this.
            if (frame->isPerspective()) {
                double sx, sy;
                frame->worldToScreen(sx, sy, ref);
                Na3DSegment ray;
                frame->screenToRay(ray, sx, sy);
                Na3DPoint d = naScaledDirection(ray.getVector());
                d.normalize();
                out = d * s;
            } else {
                out = viewDir(Na3DPoint(0, 0, -s));
            }
            break;
        }
        case 5:
            alongAxis(X);
            break;
        case 6:
            alongAxis(Y);
            break;
        case 7:
            alongAxis(Z);
            break;
        case 8:
            alongAxis(moveDirection);
            break;
        case 9: {
            Na3DPoint foot;
            if (getFootOnLine(foot, ref, moveAxis)) radial(ref - foot, foot);
            break;
        }
        case 10:
            radial(ref - movePivot, movePivot);
            break;
        case 11: {
            Na3DPoint U, V;
            planeDrawObject->getAxes(U, V);
            Na3DPoint n = crossProduct(U, V);
            n.normalize();
            double sx, sy;
            frame->worldToScreen(sx, sy, ref);
            Na3DSegment ray;
            frame->screenToRay(ray, sx + dx, sy + dy);
            if (alongEdgeOnPlane(n, ray)) break;
            Na3DPoint hit;
            if (!intersectLinePlane(hit, ray, n, ref)) return;
            const Na3DPoint d = hit - ref;
            const Na3DPoint c = crossProduct(U, V);
            double a = 0, b = 0;
            // Solve d = a U + b V in the coordinate pair where U x V is largest.
            if (std::fabs(c.z) >= std::fabs(c.x) && std::fabs(c.z) >= std::fabs(c.y)) {
                a = (d.x * V.y - d.y * V.x) / c.z;
                b = (U.x * d.y - U.y * d.x) / c.z;
            } else if (std::fabs(c.x) >= std::fabs(c.y)) {
                a = (d.y * V.z - d.z * V.y) / c.x;
                b = (U.y * d.z - U.z * d.y) / c.x;
            } else {
                a = (d.z * V.x - d.x * V.z) / c.y;
                b = (U.z * d.x - U.x * d.z) / c.y;
            }
            // The step was already checked above; this call is here to snap a and b, so the steps
            // run along the plane's own axes.
            if (!snapMovePair(moveSnap, moveStep, a, b)) {
                out = Na3DPoint(0, 0, 0);
                return;
            }
            out = U * a + V * b;
            break;
        }
        case 12: {
            Na3DPoint U, V;
            planeDrawObject->getAxes(U, V);
            alongAxis(crossProduct(U, V));
            break;
        }
        case 13:
        case 14:
        case 15:
            alongAxis(cursorAxis(moveMode - 13));
            break;
        default:
            break;
    }
    zeroSmall(out, ref);
}

void Na3DView::getRotationByMouse(double& dax, double& day, double& daz, int dx, int dy, double ax,
                                  double ay, double az) {
    // Set first, so that each early return below means no rotation.
    dax = day = daz = 0;
    const int w = clientWidth(), h = clientHeight();
    if (w == 0 || h == 0) return;
    // The full width or height is one turn, and dragging down counts as negative. In a view 800
    // wide, 100 pixels are 45 degrees, which a step of 30 cuts to 30.
    double hz = static_cast<double>(dx) / w * 360.0;
    double vt = static_cast<double>(dy) / h * -360.0;
    if (rotateSnap) {
        if (std::fabs(rotateStep) < NaEpsilon) return;
        hz = snapTowardZero(hz, rotateStep);
        vt = snapTowardZero(vt, rotateStep);
    }
    Na3DPoint axis;
    switch (rotateMode) {
        // Modes 0 to 5 change the angles directly, the first three with one angle per drag
        // direction, the next three with both directions added onto one. The other modes need an
        // axis and go through matrices.
        case 0:
            daz = hz;
            day = vt;
            return;
        case 1:
            daz = hz;
            dax = vt;
            return;
        case 2:
            day = hz;
            dax = vt;
            return;
        case 3:
            dax = hz + vt;
            return;
        case 4:
            day = hz + vt;
            return;
        case 5:
            daz = hz + vt;
            return;
        case 6: {
            Na3DTMatrix v2w;
            frame->getViewToWorldMatrix(v2w);
            Na3DPoint a(0, 0, 1), o(0, 0, 0);
            a.transform(v2w);
            o.transform(v2w);
            axis = a - o;
            break;
        }
        case 8:
            axis = rotateAxis;
            break;
        case 9: {
            const Na3DPoint& p0 = displayedPlane.getPoint0();
            axis = crossProduct(displayedPlane.getPoint1() - p0, displayedPlane.getPoint2() - p0);
            // Three points on one line span no plane and so give no axis.
            if (axis.x == 0 && axis.y == 0 && axis.z == 0) return;
            break;
        }
        case 11:
        case 12:
        case 13: {
            Na3DCursorDObject* cur = viewManager ? viewManager->get3DCursor() : nullptr;
            Na3DTMatrix r;
            if (cur)
                setRotateXYZMatrix(r, cur->m_angleX, cur->m_angleY, cur->m_angleZ);
            else
                setIdentityMatrix(r);
            axis = columnOf(r, rotateMode - 11);
            break;
        }
        default:  // 7, 10 and unknown modes: no rotation
            return;
    }
    // The given angles belong to the user coordinate system, so the axis has to be brought there
    // before the two rotations are combined.
    vectorWorldToUCS(axis);
    const double rad = NaPi / 180.0;
    Na3DTMatrix n, l;
    setRotateXYZMatrix(n, ax * rad, ay * rad, az * rad);
    // The axis's length does not matter (a direction given at whatever size).
    if (!setRotateAxisMatrix(l, (hz + vt) * rad, naScaledDirection(axis))) return;
    // The present orientation n stands on the right and the drag's rotation on the left, so the
    // drag turns the object as it already stands, about a fixed axis.
    l = l * n;
    double nx = 0, ny = 0, nz = 0;
    if (!getRotateAnglesFromAxes(nx, ny, nz, columnOf(l, 0), columnOf(l, 2))) return;
    // What is returned is the difference to the given angles, for the caller to add. Different
    // angle triples can describe one orientation, so a difference may be much larger than the
    // drag: going from 350 to 10 gives -340 for a turn of 20.
    dax = nx / rad - ax;
    day = ny / rad - ay;
    daz = nz / rad - az;
}
