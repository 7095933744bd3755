/*
 * Lets the user drag out a sphere and then zooms the views to it. The press picks the centre on a
 * figure and lists the preview with the views, moves update its radius, and the release unlists
 * it, saves the main view's viewpoint and fits the views. The centre is kept twice: in world
 * coordinates for the distance to the mouse ray, and in the user system for the preview. The
 * handler owns the preview while the views list it, so it must be unlisted before it is deleted.
 */
#include "navigation/NaExpandBySphereHandler.h"

#include <GL/gl.h>

#include <cmath>

#include "document/CTalvixDoc.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaLinePlane.h"
#include "navigation/NaCameraEdit.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaViewSteps.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

// ---- the preview ----

void NaExpandBySphereHandler_DObject::drawElement(int*, int, bool, bool, bool secondPass,
                                                  NaOpenGLFrame* frame) {
    // Drawn in one pass only, since a second XOR over the same pixels would wipe the lines out
    // again.
    if (secondPass) return;
    const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    frame->setDepthOffset(1);
    frame->setColor(0xFFFFFF);
    // Lighting and texture would tint the lines; XOR needs plain white to invert the colour
    // beneath, which keeps the circles visible on light and dark figures.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    const double cx = m_center.x, cy = m_center.y, cz = m_center.z;
    for (int circle = 0; circle < 3; ++circle) {
        glBegin(GL_LINE_LOOP);
        // 36 points 10 degrees apart; the line loop joins 350 degrees to the start by itself, so
        // no point is repeated.
        for (int k = 0; k < 36; ++k) {
            const double t = k * 10.0 * 3.14159265358979323846 / 180.0;
            const double c = std::cos(t) * m_radius, n = std::sin(t) * m_radius;
            // The circles lie in the xy, yz and zx planes through the centre. At k = 9 (90
            // degrees) the first one gives (cx, cy + radius, cz).
            Na3DPoint p = circle == 0   ? Na3DPoint(cx + c, cy + n, cz)
                          : circle == 1 ? Na3DPoint(cx, cy + c, cz + n)
                                        : Na3DPoint(cx + n, cy, cz + c);
            // Converted only after the circle is laid out, so the planes follow the user system's
            // axes and not the world's.
            if (doc) doc->PointUCSToWorld(p);
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
    }
    // Left on, the logic operation would also apply to whatever is drawn next.
    glDisable(GL_COLOR_LOGIC_OP);
    glEnable(GL_LIGHTING);
    frame->restoreDepthRange();
}

void NaExpandBySphereHandler_DObject::getBoundingBox(double* maxX, double* maxY, double* maxZ,
                                                     double* minX, double* minY, double* minZ) {
    *maxX = m_center.x + m_radius;
    *maxY = m_center.y + m_radius;
    *maxZ = m_center.z + m_radius;
    *minX = m_center.x - m_radius;
    *minY = m_center.y - m_radius;
    *minZ = m_center.z - m_radius;
}

// ---- the tool ----

NaExpandBySphereHandler::NaExpandBySphereHandler(Na3DViewManager* manager)
    : m_manager(manager), m_preview(new NaExpandBySphereHandler_DObject(manager)) {}

NaExpandBySphereHandler::~NaExpandBySphereHandler() {
    m_gesture.cancel();
    // The views still list the preview after a drag that did not end with a release.
    if (m_previewShown) {
        m_manager->clearToolDrawObjects();
        m_manager->redrawViews(0);
    }
    delete m_preview;
}

void NaExpandBySphereHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (m_gesture.isDragging()) return;
    Na3DPoint p, normal;
    int figure = -1, element = -1;
    // Without a figure under the mouse there is no centre, and no drag starts.
    if (!view->Get3DPointByMouse(p, normal, figure, element, static_cast<unsigned>(point.x()),
                                 static_cast<unsigned>(point.y())))
        return;
    Na3DPoint inUcs = p;
    if (CTalvixDoc* doc = m_manager->document()) doc->PointWorldToUCS(inUcs);
    m_preview->m_center = inUcs;
    m_preview->m_radius = 0;
    // After a lost capture the preview is still listed; it is then reused with its new centre
    // rather than added a second time.
    if (!m_previewShown) m_manager->addToolDrawObject(m_preview);
    m_previewShown = true;
    m_center = p;
    m_gesture.press(point, view, true, NaDragGesture::Band::None);
}

void NaExpandBySphereHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_gesture.isDragging()) return;
    Na3DSegment ray;
    view->frame->screenToRay(ray, point.x(), point.y());
    Na3DPoint foot;
    if (!getFootOnLine(foot, m_center, ray)) return;
    // The radius is the distance from the centre to the nearest point of the mouse ray, so the
    // sphere just touches that ray. With the centre at the origin and a ray parallel to z through
    // (3, 4, 0), it is 5.
    m_preview->m_radius = (m_center - foot).length();
    m_manager->redrawViews(0);
}

void NaExpandBySphereHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    if (!m_gesture.isDragging()) return;
    // Unlisted before the foot is computed, so the preview also disappears when the computation
    // fails. The radius is then taken from the release point, not from the last move.
    m_manager->clearToolDrawObjects();
    m_previewShown = false;
    m_gesture.cancel();
    Na3DSegment ray;
    view->frame->screenToRay(ray, point.x(), point.y());
    Na3DPoint foot;
    if (!getFootOnLine(foot, m_center, ray)) {
        m_manager->redrawViews(0);
        return;
    }
    // Must come before the views are fitted, which changes the camera saved here. A later zoom
    // overwrites the viewpoint, so only one step back exists.
    if (Na3DView* main = m_manager->getMainView()) {
        m_savedViewpoint.setFromCamera(*main->frame->getCamera());
        if (CTalvixDoc* doc = m_manager->document())
            m_savedViewpoint.coordSystemIndex = doc->m_currentUCS;
        m_saved = true;
    }
    const double a = (m_center - foot).length();
    // Half the edge of the cube inscribed in the sphere: its corners lie at sqrt(3 * b * b) = a
    // from the centre. For a = 3, b is about 1.732.
    const double b = std::sqrt(a * a / 3);
    m_manager->fitViewsToBox(m_center.x + b, m_center.x - b, m_center.y + b, m_center.y - b,
                             m_center.z + b, m_center.z - b);
    view->frame->setScaleAndShift(1.0, 0, 0);
    m_manager->redrawViews(0);
}

void NaExpandBySphereHandler::onRButtonDown(const QPoint&, Na3DView*) {
    if (m_gesture.isDragging() || !m_saved) return;
    // Used up by this click; further right clicks do nothing until another sphere zoom saves a
    // viewpoint.
    m_saved = false;
    NaViewSteps::applyEyePosition(*m_manager, m_savedViewpoint);
}

void NaExpandBySphereHandler::onCaptureChanged(Na3DView*) {
    // The preview stays listed until the next release or the end of the tool.
    m_gesture.cancel();
}

void NaExpandBySphereHandler::getPrompt(std::wstring& text) {
    text =
        L"左ドラッグ：中心点と半径で球を指定し、その球が最大で表示されるように画面を拡大します"
        L"。　右クリック：直前の視点位置に戻ります。";
}

QCursor NaExpandBySphereHandler::getCursor() {
    return naNavigationCursor(138);
}
