/*
 * Draws the lines of a three-dimensional grid whose nodes are other draw objects. setCounts comes
 * first and sizes the grid, setVertexMarker then fills its slots, and nothing is drawn until every
 * slot is filled. The frame stores no coordinates: drawing, getVertexPosition and the bounding box
 * ask the markers each time, so the lines follow a moved marker. It does not delete the markers,
 * and none may be destroyed while a slot in use still points at it.
 */
#include "tools/deform/Na3DVFFDFrameDObject.h"

#include <GL/gl.h>

#include <algorithm>

#include "foundation/NaConstants.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/NaOpenGLFrame.h"

Na3DVFFDFrameDObject::Na3DVFFDFrameDObject(std::uint32_t colour, int mode) : m_colour(colour) {
    m_mode = mode;
}

Na3DVFFDFrameDObject::~Na3DVFFDFrameDObject() = default;

// A zero count is refused and the old grid kept; otherwise every slot is emptied, so the markers
// must be set again. Counts of 3, 2 and 2 give 12 slots.
bool Na3DVFFDFrameDObject::setCounts(unsigned a, unsigned b, unsigned c) {
    if (a == 0 || b == 0 || c == 0) return false;
    m_a = a;
    m_b = b;
    m_c = c;
    m_markers.assign(static_cast<size_t>(a) * b * c, nullptr);
    return true;
}

bool Na3DVFFDFrameDObject::setVertexMarker(Na3DVVertexDrawObject* marker, unsigned i, unsigned j,
                                           unsigned k) {
    if (i >= m_a || j >= m_b || k >= m_c) return false;
    m_markers[at(i, j, k)] = marker;
    return true;
}

bool Na3DVFFDFrameDObject::getVertexPosition(Na3DPoint& out, unsigned i, unsigned j,
                                             unsigned k) const {
    if (i >= m_a || j >= m_b || k >= m_c || !m_markers[at(i, j, k)]) return false;
    out = m_markers[at(i, j, k)]->getPosition();
    return true;
}

void Na3DVFFDFrameDObject::drawElement(int*, int, bool, bool, bool secondPass,
                                       NaOpenGLFrame* frame) {
    if (secondPass || m_markers.empty()) return;
    if (std::find(m_markers.begin(), m_markers.end(), nullptr) != m_markers.end()) return;
    const GLboolean lighting = glIsEnabled(GL_LIGHTING), texturing = glIsEnabled(GL_TEXTURE_2D);
    frame->setDepthOffset(1);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setColor(m_colour);
    auto vertex = [this](unsigned i, unsigned j, unsigned k) {
        const Na3DPoint p = m_markers[at(i, j, k)]->getPosition();
        glVertex3d(p.x, p.y, p.z);
    };
    glBegin(GL_LINES);
    // Each node is joined to its next neighbour along each index, so counts of 3, 2 and 2 give 8 +
    // 6 + 6 = 20 lines; a count of 1 gives none along that index.
    for (unsigned k = 0; k < m_c; ++k)
        for (unsigned j = 0; j < m_b; ++j) {
            for (unsigned i = 0; i + 1 < m_a; ++i) {
                vertex(i, j, k);
                vertex(i + 1, j, k);
            }
            if (j + 1 < m_b)
                for (unsigned i = 0; i < m_a; ++i) {
                    vertex(i, j, k);
                    vertex(i, j + 1, k);
                }
        }
    for (unsigned k = 0; k + 1 < m_c; ++k)
        for (unsigned j = 0; j < m_b; ++j)
            for (unsigned i = 0; i < m_a; ++i) {
                vertex(i, j, k);
                vertex(i, j, k + 1);
            }
    glEnd();
    if (lighting) glEnable(GL_LIGHTING);
    if (texturing) glEnable(GL_TEXTURE_2D);
    frame->restoreDepthRange();
}

// The box starts inverted, max below min, so the first marker sets both ends; without markers it
// stays inverted.
void Na3DVFFDFrameDObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                          double* minY, double* minZ) {
    *maxX = *maxY = *maxZ = -NaHugeValue;
    *minX = *minY = *minZ = NaHugeValue;
    for (Na3DVVertexDrawObject* m : m_markers) {
        if (!m) break;
        const Na3DPoint p = m->getPosition();
        *maxX = std::max(*maxX, p.x);
        *maxY = std::max(*maxY, p.y);
        *maxZ = std::max(*maxZ, p.z);
        *minX = std::min(*minX, p.x);
        *minY = std::min(*minY, p.y);
        *minZ = std::min(*minZ, p.z);
    }
}
