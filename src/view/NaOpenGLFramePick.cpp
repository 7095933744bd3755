// Projection, camera access and selection-buffer picking of the OpenGL frame.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "view/NaOpenGLFrame.h"

namespace {

// Marker written into every selection-buffer entry a pick may use: the first record OpenGL did
// not write shows it in its name entry.
constexpr GLuint kMarker = static_cast<GLuint>(-10);

// Multiplies onto the current matrix without loading the identity, so that drawForPicking can put
// the pick matrix in front of it.
void loadProjection(const NaViewCamera& c) {
    double l, r, b, t, n, f;
    c.getViewVolume(l, r, b, t, n, f);
    if (c.perspective)
        glFrustum(l, r, b, t, n, f);
    else
        glOrtho(l, r, b, t, n, f);
}

}  // namespace

// A zero size leaves camera, viewport and matrices as they were. Otherwise the camera gets the new
// size first, because loadProjection takes the view volume from it. The modelview matrix is
// current on return.
void NaOpenGLFrame::setProjection(int width, int height) {
    if (width == 0 || height == 0) return;
    m_camera->setViewport(static_cast<unsigned>(width), static_cast<unsigned>(height));
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    loadProjection(*m_camera);
    glMatrixMode(GL_MODELVIEW);
}

// OpenGL applies the last call to a vertex first. The two fixed turns therefore come first and map
// scene (x, y, z) to eye (y, z, x): at zero angles x points at the viewer, y right and z up.
// drawViewIndicator repeats these turns by hand and must be changed along with them.
void NaOpenGLFrame::applyCameraRotations() {
    glRotated(-m_camera->angles[0], 0, 0, 1);
    glRotated(-m_camera->angles[1], 1, 0, 0);
    glRotated(-m_camera->angles[2], 0, 1, 0);
    glRotated(-90.0, 0, 0, 1);
    glRotated(-90.0, 0, 1, 0);
}

// Pushes the modelview matrix and leaves it pushed; the caller has to pop it. A point passes
// through the user matrix, the shift by the target, the rotations and, in perspective, the move
// back by the eye distance, in that order.
void NaOpenGLFrame::applyCameraTransform(bool picking) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (m_camera->perspective) glTranslated(0, 0, -m_camera->getEyeDistance());
    // The fourth component 0 makes this a direction, so translations do not affect it.
    const GLfloat light[4] = {static_cast<GLfloat>(m_lightDirection[0]),
                              static_cast<GLfloat>(m_lightDirection[1]),
                              static_cast<GLfloat>(m_lightDirection[2]), 0.0f};
    if (picking) {
        glDisable(GL_LIGHT0);
    } else {
        glEnable(GL_LIGHT0);
        // OpenGL transforms a light position by the modelview matrix of the moment. Set before the
        // rotations, the light stays fixed to the viewer; set after the user matrix, further down,
        // it turns with the scene.
        if (m_lightFollowsView) glLightfv(GL_LIGHT0, GL_POSITION, light);
    }
    applyCameraRotations();
    const Na3DPoint& t = m_camera->target;
    glTranslated(-t.x, -t.y, -t.z);
    // Row-major matrix handed to OpenGL in column order.
    GLdouble m[16];
    // Element (0, 3), the x shift, lands in m[12], where OpenGL expects it.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[c * 4 + r] = m_camera->userMatrix.get(r, c);
    glMultMatrixd(m);
    if (!m_lightFollowsView && !picking) glLightfv(GL_LIGHT0, GL_POSITION, light);
    // The plane too is transformed by the current matrix, so its coefficients are in the
    // coordinates of the figures before the user matrix.
    if (m_clipPlaneOn) glClipPlane(GL_CLIP_PLANE0, m_clipPlane);
}

// All three angles are checked before the camera changes, so a refused call has no effect. The
// limits -180 and 180 are allowed.
bool NaOpenGLFrame::setViewAngles(double a0, double a1, double a2) {
    for (double a : {a0, a1, a2})
        if (!(a >= -180.0 && a <= 180.0)) return false;
    // Without a context the camera is set directly, with no abort or scene lock.
    const bool guard = m_context != nullptr;
    if (guard) {
        abortDraw();
        lockScene();
    }
    m_camera->setAngles(&a0, &a1, &a2);
    if (guard) unlockScene();
    return true;
}

void NaOpenGLFrame::getViewAngles(double& a0, double& a1, double& a2) const {
    m_camera->getAngles(&a0, &a1, &a2);
}

void NaOpenGLFrame::setScaleAndShift(double scale, double shiftX, double shiftY) {
    abortDraw();
    lockScene();
    m_camera->setScaleAndShift(scale, shiftX, shiftY);
    unlockScene();
}

void NaOpenGLFrame::getScaleAndShift(double& scale, double& shiftX, double& shiftY) const {
    m_camera->getScaleAndShift(scale, shiftX, shiftY);
}

bool NaOpenGLFrame::setPerspective(bool on, double angle) {
    m_camera->perspective = on;
    m_camera->setPerspectiveAngle(angle);
    return true;
}

// Returns true only if some element differs. The comparison is exact, so even a rounding
// difference counts as a change.
bool NaOpenGLFrame::setUserMatrix(const Na3DTMatrix& m) {
    bool same = true;
    for (int r = 0; r < 4 && same; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.get(r, c) != m_camera->userMatrix.get(r, c)) {
                same = false;
                break;
            }
    if (same) return false;
    m_camera->setUserMatrix(m);
    return true;
}

// Writes six values, the upper bound of each pair first: right, left, top, bottom, far, near.
// glFrustum and loadProjection take them the other way round.
void NaOpenGLFrame::getViewVolume(double* v) const {
    double l, r, b, t, n, f;
    m_camera->getViewVolume(l, r, b, t, n, f);
    v[0] = r;
    v[1] = l;
    v[2] = t;
    v[3] = b;
    v[4] = f;
    v[5] = n;
}

void NaOpenGLFrame::getViewBox(double* box) const {
    m_camera->getViewBox(box);
}

void NaOpenGLFrame::getVisibleBox(double* box) const {
    Na3DPoint c;
    double half;
    m_camera->getViewCentre(c, half, true);
    // Half the edge of the cube whose corners lie at distance halfSize from the centre: a halfSize
    // of 17.32 gives 10.
    const double h = m_camera->halfSize / std::sqrt(3.0);
    box[0] = c.x + h;
    box[1] = c.x - h;
    box[2] = c.y + h;
    box[3] = c.y - h;
    box[4] = c.z + h;
    box[5] = c.z - h;
}

bool NaOpenGLFrame::fitToBox(const double* box) {
    return m_camera->fitToBox(box);
}

// A record takes four values: name count, nearest depth, farthest depth and one name. The buffer
// grows but never shrinks, so it may be longer than the current pick needs.
void NaOpenGLFrame::prepareSelectBuffer(size_t records) {
    if (m_selectBuffer.size() < records * 4) m_selectBuffer.assign(records * 4, 0);
}

// Needs a current context and the scene lock, both held by the callers here. records must cover
// every name that drawForPicking pushes under onlyFlag, as each can leave one record.
void NaOpenGLFrame::selectPass(size_t records, int x, int y, unsigned width, unsigned height,
                               std::atomic<bool>& onlyFlag) {
    prepareSelectBuffer(records);
    // gluPickMatrix needs a region larger than zero, so a plain click with size 0 picks a single
    // pixel.
    m_pickWidth = width ? static_cast<int>(width) : 1;
    m_pickHeight = height ? static_cast<int>(height) : 1;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Clears leftovers of earlier picks. The callers ignore the hit count and find used records by
    // the missing marker.
    std::fill(m_selectBuffer.begin(), m_selectBuffer.begin() + 4 * records, kMarker);
    glSelectBuffer(static_cast<GLsizei>(4 * records), m_selectBuffer.data());
    m_pickX = x;
    // Window y runs down, OpenGL y runs up: in a viewport 600 high y = 100 becomes 500.
    m_pickY = m_camera->viewportHeight - y;
    glRenderMode(GL_SELECT);
    glInitNames();
    onlyFlag = true;
    drawForPicking();
    onlyFlag = false;
    // Leaving selection mode writes the record of the last name, so the buffer may be read only
    // after this.
    glRenderMode(GL_RENDER);
    glPopMatrix();
}

void NaOpenGLFrame::drawForPicking() {
    glDisable(GL_LIGHTING);
    setProjection(m_camera->viewportWidth, m_camera->viewportHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    applyCameraTransform(true);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The pick matrix must come before the projection in the product: it enlarges the small region
    // around the cursor to the whole view volume, and what falls outside gives no hit.
    gluPickMatrix(m_pickX, m_pickY, m_pickWidth, m_pickHeight, viewport);
    loadProjection(*m_camera);
    glMatrixMode(GL_MODELVIEW);
    // The plane is set by the camera transform and stays off: clipped figures are still found.
    glDisable(GL_CLIP_PLANE0);

    const bool figuresOnly = m_pickFiguresOnly, toolsOnly = m_pickToolObjectsOnly;
    const bool verticesOnly = m_pickVertexObjectsOnly, sceneOnly = m_pickSceneObjectsOnly;
    const bool wire = m_wireframe;
    bool first = true;
    // Keeps exactly one name on the stack, so that the name is in value 3 of its record. The first
    // call must not pop, as the stack is still empty.
    auto name = [&](NaOpenGLFrame_DrawObject* o) {
        if (!first) glPopName();
        first = false;
        glPushName(static_cast<GLuint>(o->getMode()));
    };
    auto walk = [&](const std::vector<NaOpenGLFrame_DrawObject*>& list) {
        for (auto* o : list) {
            name(o);
            const int n = o->getElementCount();
            for (int e = 0; e < n; ++e) o->drawElementBothPasses(e, wire, this);
        }
    };
    // With no flag set all four groups are drawn; a single flag leaves just its own group.
    if (!figuresOnly && !toolsOnly && !verticesOnly) walk(m_sceneObjects);
    if (!figuresOnly && !verticesOnly && !sceneOnly) walk(m_toolObjects);
    if (!figuresOnly && !toolsOnly && !sceneOnly) walk(m_vertexObjects);
    if (!toolsOnly && !verticesOnly && !sceneOnly) {
        for (const auto& entry : m_figureEntries) {
            auto* o = m_figureObjects[entry.first];
            name(o);
            o->drawElementBothPasses(entry.second, wire, this);
        }
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

// Appends to names without clearing it and returns whether anything was added. The result is false
// too when there are no figures or the context is not available.
bool NaOpenGLFrame::pickFigures(std::vector<int>& names, int x, int y, unsigned width,
                                unsigned height, bool sortByDepth) {
    if (m_figureObjects.empty()) return false;
    abortDraw();
    lockScene();
    const size_t n = m_figureEntries.size();
    bool found = false;
    const bool taken = makeCurrent(true);
    if ((taken || isCurrent()) && n > 0) {
        selectPass(n, x, y, width, height, m_pickFiguresOnly);
        if (m_selectBuffer[0] != kMarker) {
            std::vector<std::pair<int, GLuint>> hits;  // (name, minimum depth)
            for (size_t i = 0; i < n; ++i) {
                const GLuint* rec = &m_selectBuffer[4 * i];
                // OpenGL fills records from the front without gaps, so the first marker ends the
                // hits.
                if (rec[3] == kMarker) break;
                hits.emplace_back(static_cast<int>(rec[3]), rec[1]);
            }
            if (sortByDepth)
                std::stable_sort(hits.begin(), hits.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            // A figure drawn in several elements has a record per element: each name is kept
            // once, at its first (nearest, when sorted) record. A hash set keeps this linear in
            // the hits: a drag over many figures has as many records.
            std::unordered_set<int> seen;
            seen.reserve(hits.size());
            const size_t before = names.size();
            for (const auto& h : hits)
                if (seen.insert(h.first).second) names.push_back(h.first);
            found = names.size() > before;
        }
    }
    if (taken) makeCurrent(false);
    unlockScene();
    return found;
}

// onlyFlag must be the one that selects this list in drawForPicking, since the buffer is sized
// from the list. An object is named once for all its elements, so it leaves at most one record and
// names are not filtered for repeats here.
bool NaOpenGLFrame::pickList(std::vector<int>& names,
                             const std::vector<NaOpenGLFrame_DrawObject*>& list, int x, int y,
                             unsigned width, unsigned height, bool sortByDepth,
                             std::atomic<bool>& onlyFlag) {
    if (list.empty()) return false;
    const size_t n = list.size();
    abortDraw();
    lockScene();
    bool found = false;
    const bool taken = makeCurrent(true);
    if (taken || isCurrent()) {
        selectPass(n, x, y, width, height, onlyFlag);
        std::vector<std::pair<int, GLuint>> hits;
        for (size_t i = 0; i < n; ++i) {
            const GLuint* rec = &m_selectBuffer[4 * i];
            if (rec[3] != kMarker) hits.emplace_back(static_cast<int>(rec[3]), rec[1]);
        }
        if (sortByDepth)
            std::stable_sort(hits.begin(), hits.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const auto& h : hits) names.push_back(h.first);
        found = !hits.empty();
    }
    if (taken) makeCurrent(false);
    unlockScene();
    return found;
}

bool NaOpenGLFrame::pickToolObjects(std::vector<int>& names, int x, int y, unsigned width,
                                    unsigned height, bool sortByDepth) {
    return pickList(names, m_toolObjects, x, y, width, height, sortByDepth, m_pickToolObjectsOnly);
}

bool NaOpenGLFrame::pickVertexObjects(std::vector<int>& names, int x, int y, unsigned width,
                                      unsigned height, bool sortByDepth) {
    return pickList(names, m_vertexObjects, x, y, width, height, sortByDepth,
                    m_pickVertexObjectsOnly);
}
