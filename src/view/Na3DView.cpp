// The 3D view window: creation, painting, freezing, camera, view kinds, drawing plane and options.
#include "view/Na3DView.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "document/CTalvixDoc.h"
#include "foundation/NaBmp.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaRotationAngles.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/Na3DViewHost.h"
#include "view/NaCoordSystemDObject.h"
#include "view/NaFrozenImage.h"

namespace {

// Shared by the process's views. initializeGL flips it when a frame cannot start in this mode, so
// views created later begin with the mode tried last.
bool g_drawToWindow = true;

// Holds a frame's scene lock for one scope, so that every path out of a paint gives it back.
class NaSceneLockScope {
public:
    explicit NaSceneLockScope(NaOpenGLFrame* f) : m_frame(f) { m_frame->lockScene(); }
    ~NaSceneLockScope() { unlock(); }
    // Clearing m_frame makes a later call, the destructor's included, do nothing, so the lock is
    // given back once.
    void unlock() {
        if (m_frame) m_frame->unlockScene();
        m_frame = nullptr;
    }
    // A copy would hold the same frame and unlock it a second time.
    NaSceneLockScope(const NaSceneLockScope&) = delete;
    NaSceneLockScope& operator=(const NaSceneLockScope&) = delete;

private:
    NaOpenGLFrame* m_frame;
};

// Brings an angle whose magnitude exceeds 180 into -180..180.
double wrapAngle(double v) {
    // fmod keeps the sign of its first operand, so each side has its own formula: -190 gives
    // fmod(-370, -360) + 180 = 170, and 190 gives fmod(370, 360) - 180 = -170.
    if (v < -180.0) return std::fmod(v - 180.0, -360.0) + 180.0;
    if (v > 180.0) return std::fmod(v + 180.0, 360.0) - 180.0;
    return v;
}

Na3DTriangle makeTriangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) {
    Na3DTriangle t;
    t.setPoint0(a);
    t.setPoint1(b);
    t.setPoint2(c);
    return t;
}

}  // namespace

bool Na3DView::drawsToWindow() {
    return g_drawToWindow;
}
void Na3DView::setDrawsToWindow(bool on) {
    g_drawToWindow = on;
}

// Members are initialised in the order the class declares them, so drawingPlane must stay declared
// before displayedPlane, which is copied from it.
Na3DView::Na3DView(Na3DViewHost* host, QWidget* parent)
    : QOpenGLWidget(parent),
      viewManager(host),
      frame(new NaOpenGLFrame(this)),
      drawingPlane(makeTriangle(Na3DPoint(0, 0, 0), Na3DPoint(100, 0, 0), Na3DPoint(0, 100, 0))),
      displayedPlane(drawingPlane),
      moveDirection(0, 0, 1),
      moveAxis(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 100)),
      rotateAxis(0, 0, 100) {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    // The drawing uses glBegin and the matrix stack, which a core profile does not have. The
    // format must be set before the widget creates its context.
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(2, 1);
    f.setDepthBufferSize(24);
    setFormat(f);
    setAcceptDrops(true);
    setMouseTracking(true);
    // The grid object keeps a pointer to displayedPlane, so later planes are assigned into that
    // member and the grid follows without being told.
    planeDrawObject = new Na3DVDPlaneDrawObject(&displayedPlane, 5.0);
    planeDrawObject->m_gridCount = 80;
    frame->m_showBackgroundImage = true;
    frame->m_showSkyImage = true;
    frame->setViewAngles(roll, elevation, azimuth);
    setEditLightDirection(lightElevation, lightAzimuth);
    dragCursor = QCursor(Qt::SizeAllCursor);
}

Na3DView::~Na3DView() {
    // The widget's context goes away after this destructor; its signal must not reach a view
    // that no longer exists.
    if (QOpenGLContext* c = context()) disconnect(c, nullptr, this, nullptr);
    releaseFrame();
    delete frame;
    delete planeDrawObject;
}

// Runs from the destructor and when the widget's context is about to be destroyed. With m_created
// false, resizeGL and the unfrozen part of paintScene leave the frame alone.
void Na3DView::releaseFrame() {
    m_created = false;  // until initializeGL gives the frame a context again
    frame->release();
}

// Qt sizes are in logical pixels, the frame's in device pixels. Rounding matters with fractional
// ratios: 333 at 1.5 is 499.5 and gives 500, where truncation would lose a column.
int Na3DView::clientWidth() const {
    return static_cast<int>(std::lround(width() * devicePixelRatioF()));
}
int Na3DView::clientHeight() const {
    return static_cast<int>(std::lround(height() * devicePixelRatioF()));
}

// ---- window life ----

void Na3DView::initializeGL() {
    bool mode = g_drawToWindow;
    // If the frame cannot start in the preferred mode, the other one is tried. When both fail,
    // m_created stays false and the view paints nothing of the scene.
    if (!frame->init(mode, context())) {
        mode = !mode;
        g_drawToWindow = mode;
        if (!frame->init(mode, context())) {
            if (viewManager) viewManager->showMessage(L"Failed: Initialize OpenGL");
            return;
        }
    }
    frame->setDrawTransparency(drawTransparency);
    // The camera stays as it is: a frame that was given figures before its window existed has
    // fitted itself to them already (or was aimed by its owner), and keeps that at its first
    // paint.
    frame->resize(clientWidth(), clientHeight());
    makeCurrent();  // the frame's initialisation left no context current
    // Direct, so that the release runs inside the signal while the context still exists. Qt may
    // give the widget a new context later, for instance on moving to another window, and then
    // calls initializeGL again.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &Na3DView::releaseFrame,
            Qt::DirectConnection);
    m_created = true;
}

void Na3DView::resizeGL(int, int) {
    if (!m_created) return;
    frame->resize(clientWidth(), clientHeight());
    makeCurrent();
}

// Counts the present and schedules a paint. paintScene reads the count to tell a mere show of a
// composed image from a real repaint; several presents may be served by one paint.
void Na3DView::presentedImageChanged() {
    ++m_pendingShows;
    update();
}

void Na3DView::paintGL() {
    if (painting) return;  // re-entered from a message box
    painting = true;
    try {
        paintScene();
    } catch (...) {
        // Read before the message box, since showing it can run other code that changes the GL
        // error state.
        const GLenum code = glGetError();
        wchar_t text[64];
        std::swprintf(text, 64, L"OnPaint: Error %d", static_cast<int>(code));
        if (viewManager) viewManager->showMessage(text);
    }
    // Reached after an exception too, as the handler swallows it; otherwise the view would never
    // paint again.
    painting = false;
}

void Na3DView::paintScene() {
    // While frozen, the frame's scene is locked, so this path uses the captured image and does not
    // start a pass.
    if (frozen) {
        naDrawFrozenImage(cachedImage, clientWidth(), clientHeight());
        if (viewManager) viewManager->forwardDrawOverlay(this);
        return;
    }
    if (!m_created) return;
    // A present of the drawing thread only needs showing, unless the pass it came from was
    // stopped (a camera change, a pick, a lock): then the image is a part of the picture, and
    // this paint draws anew so that the next pass always runs and is shown.
    // Such a show is no repaint of the view for the current tool: the image is the one the frame
    // composed with the tool's rubber bands on it, after a band changed or as a pass went on.
    // Telling the tool would make it take its band off again as soon as the band is shown.
    const bool stalePicture = frame->isPassFinished() && frame->lastPassAborted();
    if (m_pendingShows > 0 && !stalePicture) {
        m_pendingShows = 0;
        showPresentedImage();
        return;
    }
    m_pendingShows = 0;
    // Stops a running pass before its size and scene settings change beneath it.
    frame->abortDraw();
    if (frame->getCamera()->viewportWidth != clientWidth() ||
        frame->getCamera()->viewportHeight != clientHeight())
        frame->resize(clientWidth(), clientHeight());
    {
        // Covers the changes to the range, planes and panes, and ends with this block: the draw
        // below starts after the lock has been given back.
        NaSceneLockScope lock(frame);
        frame->m_renderRangeOn = showRenderRange;
        if (showRenderRange && viewManager) {
            const int w = clientWidth(), h = clientHeight();
            int rw = 1, rh = 1;
            viewManager->getRenderSize(rw, rh);
            if (rw < 1) rw = 1;
            if (rh < 1) rh = 1;
            const float sx = static_cast<float>(w) / rw, sy = static_cast<float>(h) / rh;
            float x0, y0;
            // The smaller scale makes the render size fit the window, centred along the other
            // direction. A window of 800 x 600 and a render size of 640 x 320 give sx = 1.25 and
            // sy = 1.875, so y0 = (600 - 400) / 2 = 100 and the range runs from (0, 100) to (799,
            // 499), last pixels included.
            if (sy > sx) {
                x0 = 0;
                y0 = (h - rh * sx) * 0.5f;
            } else {
                x0 = (w - rw * sy) * 0.5f;
                y0 = 0;
            }
            const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
            frame->setRenderRange(ix, iy, w - ix - 1, h - iy - 1, renderRangeColor);
        }
        // Must come before updateClipPlane, which takes its plane from displayedPlane.
        updateDisplayedPlane();
        if (viewManager) viewManager->refreshChangedPanes();
        updateClipPlane();
    }
    // A synchronous draw is finished when the image is shown below. A requested one may not be,
    // and then its presents are shown by later paints.
    if (synchronousDrawing)
        frame->drawNow();
    else
        frame->requestDraw();
    // Drawing may have left another context current, or none, and the image has to go into this
    // widget's own.
    makeCurrent();
    showPresentedImage();
    if (viewManager) viewManager->forwardDrawOverlay(this);
}

void Na3DView::showPresentedImage() {
    frame->drawPresentedImage(clientWidth(), clientHeight());
}

// Rebuilds displayedPlane from drawingPlane, turned parallel to the screen if asked. drawingPlane
// itself is not touched, so turning the option off brings the user's plane back.
void Na3DView::updateDisplayedPlane() {
    displayedPlane = drawingPlane;
    if (!planeFacesScreen) return;
    Na3DTMatrix w;
    frame->getViewToWorldMatrix(w);
    // Subtracting the transformed origin removes the translation, leaving the screen's right and
    // up directions in the world. The plane keeps its origin p0 and turns about it.
    Na3DPoint o(0, 0, 0), r(1, 0, 0), u(0, 1, 0);
    o.transform(w);
    r.transform(w);
    u.transform(w);
    const Na3DPoint& p0 = drawingPlane.getPoint0();
    displayedPlane.setPoint1(p0 + (r - o));
    displayedPlane.setPoint2(p0 + (u - o));
}

void Na3DView::updateClipPlane() {
    if (clipMode == 0) {
        frame->setClipPlane(false, nullptr);
        return;
    }
    const Na3DPoint& p0 = displayedPlane.getPoint0();
    // The plane's normal by its direction alone, whatever the size of the plane's triangle.
    Na3DPoint n = naScaledDirection(
        crossProduct(displayedPlane.getPoint1() - p0, displayedPlane.getPoint2() - p0));
    n.normalize();
    // The plane is n.x * x + n.y * y + n.z * z + d = 0; with d = -dot(n, p0) it passes through p0.
    double plane[4] = {n.x, n.y, n.z, -dotProduct(n, p0)};
    if (clipMode == 1) {
        // Negating all four coefficients leaves the plane in place and swaps its sides.
        for (double& c : plane) c = -c;
    } else {
        double box[6];
        frame->getViewBox(box);
        // The box holds maximum and minimum in turn, so these differences are its extents. With a
        // largest extent of 200, m is 1000, and at scale 1 the plane moves 2 units against its
        // normal, at scale 2 just 1, so the shift shrinks as the view is enlarged.
        const double m = 5.0 * std::max({box[0] - box[1], box[2] - box[3], box[4] - box[5]});
        double scale, sx, sy;
        frame->getScaleAndShift(scale, sx, sy);
        plane[3] += m / (scale * 500.0);
    }
    frame->setClipPlane(true, plane);
}

// Reads displayedPlane as updateDisplayedPlane last left it. The coefficients are written even
// with clipping off; the return value tells whether clipping is on.
bool Na3DView::getClipPlane(double plane[4]) const {
    const Na3DPoint& p0 = displayedPlane.getPoint0();
    // The plane's normal by its direction alone, whatever the size of the plane's triangle.
    Na3DPoint n = naScaledDirection(
        crossProduct(displayedPlane.getPoint1() - p0, displayedPlane.getPoint2() - p0));
    n.normalize();
    plane[0] = n.x;
    plane[1] = n.y;
    plane[2] = n.z;
    plane[3] = -dotProduct(n, p0);
    if (clipMode == 2)
        for (int i = 0; i < 4; ++i) plane[i] = -plane[i];
    return clipMode != 0;
}

// ---- drawing control ----

void Na3DView::redraw() {
    m_pendingShows = 0;  // a full paint, whatever presents are waiting
    repaint();
}
void Na3DView::abortDraw() {
    frame->abortDraw();
}
// The running pass is stopped first, so that taking the lock need not wait for it to finish. Pair
// with unlockScene.
void Na3DView::lockScene() {
    frame->abortDraw();
    frame->lockScene();
}
void Na3DView::unlockScene() {
    frame->unlockScene();
}

// Freezes the picture and keeps the scene locked until releaseCachedBitmap, so each call needs its
// matching release.
void Na3DView::updateCachedBitmap() {
    frame->lockScene();
    if (frame->isToWindow()) {
        naCaptureFrozenImage(*frame, cachedImage);
    }
    frozen = true;
}

void Na3DView::releaseCachedBitmap() {
    cachedImage = QImage();
    frozen = false;
    frame->unlockScene();
}

// On this platform the quick redraws repaint the whole window.
void Na3DView::redrawToolObjects(const std::vector<NaOpenGLFrame_DrawObject*>&,
                                 const std::vector<int>&) {
    repaint();
}
void Na3DView::redrawHighlight(const std::vector<NaOpenGLFrame_DrawObject*>&) {
    repaint();
}
void Na3DView::appendHighlight(const std::vector<NaOpenGLFrame_DrawObject*>&) {
    repaint();
}
void Na3DView::redrawMarkers() {
    repaint();
}

// ---- camera ----

void Na3DView::getViewAngles(double& a0, double& a1, double& a2) const {
    a0 = roll;
    a1 = elevation;
    a2 = azimuth;
}

// Acts for view kind 6 alone; the other kinds keep their angles. Wraps the angles and repaints,
// whereas setViewAnglesNow does neither.
void Na3DView::setViewAngles(double a0, double a1, double a2) {
    if (viewKind != 6) return;
    setViewAnglesNow(wrapAngle(a0), wrapAngle(a1), wrapAngle(a2));
    repaint();
}

void Na3DView::setViewAnglesNow(double a0, double a1, double a2) {
    if (frame->isPerspective() && fixViewpoint) {
        // The eye stays; the target turns about it.
        frame->abortDraw();
        double box[6];
        frame->getViewBox(box);
        Na3DPoint eye, dir, up;
        if (frame->getEye(eye, dir, up)) {
            const double deg = NaPi / 180.0;
            // elevation and azimuth still hold the old angles here, so this block must run before
            // they are overwritten below.
            Na3DTMatrix oldInv, rotNew;
            setInverseRotateXYZMatrix(oldInv, 0, elevation * deg, azimuth * deg);
            setRotateXYZMatrix(rotNew, 0, a1 * deg, a2 * deg);
            const Na3DPoint c((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2);
            Na3DHVector v, w;
            v.set(c - eye);
            // The vector from eye to target is taken out of the old orientation and put into the
            // new one. With the eye at the origin, the target at (100, 0, 0) and the azimuth going
            // from 0 to 90, the target moves to (0, 100, 0).
            oldInv.transformVector(w, v);
            rotNew.transformVector(v, w);
            const Na3DPoint moved = eye + Na3DPoint(v.x, v.y, v.z);
            const Na3DPoint d = moved - c;
            // The box is shifted as a whole, so its size is kept while its centre lands on the
            // turned target.
            const double fitted[6] = {box[0] + d.x, box[1] + d.x, box[2] + d.y,
                                      box[3] + d.y, box[4] + d.z, box[5] + d.z};
            frame->fitToBox(fitted);
        }
    }
    roll = a0;
    elevation = a1;
    azimuth = a2;
    frame->setViewAngles(a0, a1, a2);
}

bool Na3DView::setPerspective(bool on, double angle) {
    if (viewKind != 6) return false;
    return frame->setPerspective(on, angle);
}

void Na3DView::setPerspectiveAngle(double angle) {
    frame->setPerspective(true, angle);
}

void Na3DView::getWorldToViewMatrix(Na3DTMatrix& m) const {
    frame->getCamera()->getWorldToViewMatrix(m);
}

void Na3DView::setScaleAndShift(double scale, double x, double y) {
    frame->setScaleAndShift(scale, x, y);
}

void Na3DView::resetZoom() {
    frame->setScaleAndShift(1, 0, 0);
}

// Kinds 0 to 5 are parallel views in pairs, looking at the YZ, ZX and XY planes, and kind 6 is the
// free view. A number outside 0 to 6 is stored but changes nothing else.
void Na3DView::setViewKind(int kind) {
    viewKind = kind;
    if (kind < 0 || kind > 6) return;
    if (kind <= 5) {
        frame->setPerspective(false, frame->getPerspectiveAngle());
        rotateMode = 6;
        // The fixed kinds take points from their drawing plane, not from figures or the 3D cursor.
        pickOnFigures = false;
        figurePointMode = 0;
        pickOnDrawingPlane = true;
        drawingPlanePointMode = 0;
        pickAt3DCursor = false;
        cursorPointMode = 1;
        // Depends on viewKind, which must therefore be stored already.
        moveMode = ownPlaneMoveMode();
        if (kind <= 1)
            setPlaneYZ();
        else if (kind <= 3)
            setPlaneZX();
        else
            setPlaneXY();
    }
    showDrawingPlane = true;
}

// Gives 2 for kinds 0 and 1, 1 for 2 and 3, 0 for 4 and 5, the same values the side, front and top
// views set, and -1 for a view without a plane of its own.
int Na3DView::ownPlaneMoveMode() const {
    if (viewKind < 0 || viewKind > 5) return -1;
    return viewKind <= 1 ? 2 : viewKind <= 3 ? 1 : 0;
}

void Na3DView::setTopView() {
    frame->setPerspective(false, frame->getPerspectiveAngle());
    setViewAngles(0, -90, -90);
    moveMode = 0;
    rotateMode = 5;
    setPlaneXY();
    // Needed besides the repaint in setViewAngles: the plane has changed since then, and for a
    // fixed view kind setViewAngles returns without painting.
    repaint();
}

void Na3DView::setSideView() {
    frame->setPerspective(false, frame->getPerspectiveAngle());
    setViewAngles(0, 0, 0);
    moveMode = 2;
    rotateMode = 3;
    setPlaneYZ();
    repaint();
}

void Na3DView::setFrontView() {
    frame->setPerspective(false, frame->getPerspectiveAngle());
    setViewAngles(0, 0, -90);
    moveMode = 1;
    rotateMode = 4;
    setPlaneZX();
    repaint();
}

// ---- drawing plane, options, light, images ----

void Na3DView::getUserFrame(Na3DPoint& o, Na3DPoint& x, Na3DPoint& y, Na3DPoint& z) const {
    NaCoordSystemDObject::userFrame(viewManager, o, x, y, z);
}

// Without a manager or a document the vector is left as it is, as if the two systems were the
// same.
void Na3DView::vectorWorldToUCS(Na3DPoint& v) const {
    CTalvixDoc* doc = viewManager ? viewManager->getDocument() : nullptr;
    if (doc) doc->VectorWorldToUCS(v);
}

void Na3DView::vectorUCSToWorld(Na3DPoint& v) const {
    CTalvixDoc* doc = viewManager ? viewManager->getDocument() : nullptr;
    if (doc) doc->VectorUCSToWorld(v);
}

// The first point is the user frame's origin and the others lie 100 units along its axes. The
// length sets no scale: the grid and the clip plane use directions alone.
void Na3DView::setPlaneXY() {
    Na3DPoint o, x, y, z;
    getUserFrame(o, x, y, z);
    drawingPlane = makeTriangle(o, o + 100.0 * x, o + 100.0 * y);
}

void Na3DView::setPlaneYZ() {
    Na3DPoint o, x, y, z;
    getUserFrame(o, x, y, z);
    drawingPlane = makeTriangle(o, o + 100.0 * y, o + 100.0 * z);
}

void Na3DView::setPlaneZX() {
    Na3DPoint o, x, y, z;
    getUserFrame(o, x, y, z);
    // Z comes before X so that, in a right-handed frame, the normal Z x X points along +Y, as XY
    // gives +Z and YZ gives +X.
    drawingPlane = makeTriangle(o, o + 100.0 * z, o + 100.0 * x);
}

// Returns a reference to the live plane. While the plane faces the screen, a change made through
// it lasts until updateDisplayedPlane copies drawingPlane over it.
Na3DTriangle& Na3DView::getActiveDrawingPlane() {
    return planeFacesScreen ? displayedPlane : drawingPlane;
}

void Na3DView::setShowDrawingPlane(bool on) {
    if (on == showDrawingPlane) return;
    showDrawingPlane = on;
    if (CTalvixDoc* doc = viewManager ? viewManager->getDocument() : nullptr)
        doc->m_sceneChanged = true;
}

// The setting is kept in the view as well, because initializeGL passes it on again after the frame
// has started.
void Na3DView::setDrawTransparency(bool on) {
    drawTransparency = on;
    if (CTalvixDoc* doc = viewManager ? viewManager->getDocument() : nullptr)
        doc->m_sceneChanged = true;
    frame->setDrawTransparency(on);
}

void Na3DView::setTextureChannel(int n) {
    if (n == textureChannel) return;
    // Channels run from 0 to 6; another number leaves the current one in place.
    if (n >= 0 && n <= 6) textureChannel = n;
    if (CTalvixDoc* doc = viewManager ? viewManager->getDocument() : nullptr)
        doc->m_sceneChanged = true;
    repaint();
}

Na3DView::InputOptions Na3DView::getInputOptions() const {
    InputOptions o;
    o.pickOnFigures = pickOnFigures;
    o.figurePointMode = figurePointMode;
    o.pickOnDrawingPlane = pickOnDrawingPlane;
    o.drawingPlanePointMode = drawingPlanePointMode;
    o.pickAt3DCursor = pickAt3DCursor;
    o.cursorPointMode = cursorPointMode;
    return o;
}

void Na3DView::setInputOptions(const InputOptions& o) {
    pickOnFigures = o.pickOnFigures;
    figurePointMode = o.figurePointMode;
    pickOnDrawingPlane = o.pickOnDrawingPlane;
    drawingPlanePointMode = o.drawingPlanePointMode;
    pickAt3DCursor = o.pickAt3DCursor;
    cursorPointMode = o.cursorPointMode;
    // Keeps two rules: at least one source of points is on, and the 3D cursor is never combined
    // with another. All three off turns figures on; all three on drops the cursor.
    if (!pickOnFigures && !pickOnDrawingPlane && !pickAt3DCursor) pickOnFigures = true;
    if (pickAt3DCursor && (pickOnFigures || pickOnDrawingPlane)) pickAt3DCursor = false;
}

void Na3DView::getEditLightDirection(double& e, double& a) const {
    e = lightElevation;
    a = lightAzimuth;
}

// The direction is the X axis turned by the elevation about Y and the azimuth about Z: both zero
// give (1, 0, 0), and azimuth 90 alone gives (0, 1, 0).
void Na3DView::setEditLightDirection(double e, double a) {
    lightElevation = e;
    lightAzimuth = a;
    Na3DTMatrix r;
    setRotateXYZMatrix(r, 0, e * NaPi / 180.0, a * NaPi / 180.0);
    Na3DHVector d;
    r.getXAxis(d, 1.0);
    frame->m_lightDirection[0] = static_cast<float>(d.x);
    frame->m_lightDirection[1] = static_cast<float>(d.y);
    frame->m_lightDirection[2] = static_cast<float>(d.z);
}

Na3DPoint Na3DView::getEditLightVector() const {
    const Na3DPoint d(frame->m_lightDirection[0], frame->m_lightDirection[1],
                      frame->m_lightDirection[2]);
    // A light that follows the view has its direction in view coordinates. It is brought to the
    // world as the difference of two transformed points, which drops the translation.
    if (!frame->m_lightFollowsView) return d;
    Na3DTMatrix w;
    frame->getViewToWorldMatrix(w);
    Na3DPoint a(d), o(0, 0, 0);
    a.transform(w);
    o.transform(w);
    return a - o;
}

void Na3DView::setBackgroundImage(const NaBmp* image) {
    frame->setBackgroundImage(image);
    // A null image leaves the show flag as it was.
    if (image) frame->m_showBackgroundImage = true;
}

void Na3DView::setSkyImage(const NaBmp* image) {
    frame->setSkyImage(image);
    if (image) frame->m_showSkyImage = true;
}

void Na3DView::setBackgroundImageOptions(bool interpolate, bool fit) {
    frame->m_showBackgroundImage = true;
    frame->setBackgroundImageInterpolation(interpolate);
    frame->m_stretchBackgroundImage = fit;
}

// Replaces a rectangle of an uploaded texture without uploading the rest. The pixels are three
// bytes each in BGR order, rows packed without padding.
void Na3DView::updateTextureRegion(NaOpenGLTexture* texture, int x, int y, int w, int h,
                                   const uint8_t* pixels, bool skip) {
    // Remembers whether this call took the context, so that one already current for the caller is
    // not released at the end.
    const bool taken = frame->makeCurrent(true);
    if (!taken && !frame->isCurrent()) return;
    if (!skip) frame->bindTexture(texture);
    GLint tw = 0, th = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    const NaBmp* img = texture ? texture->image() : nullptr;
    // The region is given in image pixels, so it fits the texture only if that was uploaded at the
    // image's own size; otherwise nothing is written.
    if (!skip && img && static_cast<uint32_t>(tw) == img->width &&
        static_cast<uint32_t>(th) == img->height) {
        // A row 5 pixels wide has 15 bytes, but the default alignment of 4 would step by 16 and
        // skew the rows. The default is put back afterwards.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGR, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    frame->bindTexture(nullptr);
    if (taken) frame->makeCurrent(false);
}

// ---- overlays and picks ----

uintptr_t Na3DView::addXorLine(const QPoint& p, const QPoint& q) {
    return frame->addXorPolyline({{p.x(), p.y()}, {q.x(), q.y()}});
}

uintptr_t Na3DView::addXorRectangle(const QPoint& p, const QPoint& q) {
    // The first corner is repeated at the end, as a polyline does not close itself.
    return frame->addXorPolyline(
        {{p.x(), p.y()}, {q.x(), p.y()}, {q.x(), q.y()}, {p.x(), q.y()}, {p.x(), p.y()}});
}

// Picking can stop the pass being drawn, which leaves a partial picture, so a repaint starts a new
// one. The result is saved first and returned unchanged; the other two picks work the same way.
bool Na3DView::pickFigures(std::vector<int>& names, int x, int y, unsigned w, unsigned h,
                           bool sort) {
    const bool r = frame->pickFigures(names, x, y, w, h, sort);
    if (frame->lastPassAborted()) repaint();
    return r;
}

bool Na3DView::pickToolObjects(std::vector<int>& names, int x, int y, unsigned w, unsigned h,
                               bool sort) {
    const bool r = frame->pickToolObjects(names, x, y, w, h, sort);
    if (frame->lastPassAborted()) repaint();
    return r;
}

bool Na3DView::pickVertexObjects(std::vector<int>& names, int x, int y, unsigned w, unsigned h,
                                 bool sort) {
    const bool r = frame->pickVertexObjects(names, x, y, w, h, sort);
    if (frame->lastPassAborted()) repaint();
    return r;
}
