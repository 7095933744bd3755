/*
 * Draws a polygonised surface one polygon at a time through immediate-mode OpenGL, from an array
 * of polygon pointers with vertices relative to a shared origin. The bounding box is computed when
 * an array is taken over and is served from that stored result afterwards. The coloured path sets
 * material, normals and colours, while the other path sends positions alone; both refuse bad
 * indices and polygons with fewer than three vertices.
 */
#include "figures/metaball/NaImplicitSurfaceDrawObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "document/CTalvixDoc.h"
#include "figures/NaDrawOrigin.h"
#include "foundation/NaBoxValues.h"
#include "implicit/NaImplicitManager_Records.h"
#include "view/NaOpenGLFrame.h"

NaImplicitSurfaceDrawObject::NaImplicitSurfaceDrawObject(CTalvixDoc* document,
                                                         NaImplicitManager_Polygon** polygons,
                                                         int count, const Na3DPoint& origin,
                                                         int mode)
    : m_polygons(polygons), m_count(polygons ? count : 0), m_origin(origin), m_document(document) {
    m_mode = mode;
    computeBox();
}

NaImplicitSurfaceDrawObject::~NaImplicitSurfaceDrawObject() {
    // Only the pointer array is released, so it must come from new[]; the polygons it points to
    // are left alone.
    delete[] m_polygons;
}

void NaImplicitSurfaceDrawObject::setPolygons(NaImplicitManager_Polygon** polygons, int count,
                                              const Na3DPoint& origin) {
    // Being given the array already held must not free it, as it is stored again on the next line.
    if (polygons != m_polygons) delete[] m_polygons;
    m_polygons = polygons;
    m_count = polygons ? count : 0;
    m_origin = origin;
    // Has to follow the three assignments, since the box is built from the new array, count and
    // origin.
    computeBox();
}

// Slots 0 to 2 hold the maxima and 3 to 5 the minima. The origin is added in double precision, so
// origin 1000 and a vertex at 0.5 count as 1000.5. Null polygons and vertices are skipped.
void NaImplicitSurfaceDrawObject::computeBox() {
    naEmptyBox(m_box);
    for (int p = 0; p < m_count; ++p) {
        const NaImplicitManager_Polygon* poly = m_polygons[p];
        if (!poly) continue;
        for (int v = 0; v < poly->count; ++v) {
            const NaImplicitManager_FPoint* q = poly->vertices[v];
            if (!q) continue;
            const double c[3] = {m_origin.x + q->x, m_origin.y + q->y, m_origin.z + q->z};
            for (int a = 0; a < 3; ++a) {
                m_box[a] = std::max(m_box[a], c[a]);
                m_box[a + 3] = std::min(m_box[a + 3], c[a]);
            }
        }
    }
}

// Fractions are cut off before clamping. Components 255, 128 and 0 give 0x000080FF, with red in
// the lowest byte.
unsigned NaImplicitSurfaceDrawObject::packColour(float r, float g, float b) {
    // Clamped rather than wrapped: a blend that rounds just past 255 stays full.
    auto byte = [](float v) {
        const int i = static_cast<int>(v);
        return static_cast<unsigned>(std::clamp(i, 0, 255));
    };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

void NaImplicitSurfaceDrawObject::drawElement(int*, int index, bool wireframe, bool,
                                              bool secondPass, NaOpenGLFrame* frame) {
    if (secondPass || index < 0 || index >= m_count) return;
    const NaImplicitManager_Polygon* poly = m_polygons[index];
    if (!poly || poly->count < 3) return;
    const int n = poly->count;
    unsigned local[16];
    std::vector<unsigned> heap;
    // Up to 16 colours fit in the local array; a 20-sided polygon uses the vector, which is
    // resized before its pointer is taken. The vector is declared outside the expression so that
    // the pointer stays valid while drawing.
    unsigned* colour = n <= 16 ? local : (heap.resize(static_cast<size_t>(n)), heap.data());
    for (int v = 0; v < n; ++v) {
        const auto& c = poly->colours[v]->colour;
        colour[v] = packColour(c.r, c.g, c.b);
    }
    // Without a document both flags are false, which means flat and not glossy.
    const bool glossy = m_document && m_document->m_glossyMetaballs;
    const bool smooth = m_document && m_document->m_smoothMetaballs;
    if (!wireframe && glossy) {
        frame->setSpecularColor(0x00FFFFFF);
        frame->setShininess(20);
    } else {
        // Clears the highlight explicitly, or a glossy element drawn earlier could leave its
        // specular colour in force.
        frame->setSpecularColor(0);
    }
    frame->setAlpha(1.0f);
    glDisable(GL_TEXTURE_2D);
    // Must be a named local made before glBegin: a temporary would end before the vertices are
    // sent, and matrix changes are not allowed between glBegin and glEnd.
    const NaDrawOrigin moved(m_origin);
    if (wireframe) {
        // With lighting on, the line colours would come from the material and not from setColor().
        // It is switched on again before the early return for the filled drawing that follows.
        glDisable(GL_LIGHTING);
        glBegin(GL_LINE_LOOP);
        for (int v = n - 1; v >= 0; --v) {
            frame->setColor(colour[v]);
            const NaImplicitManager_FPoint* p = poly->vertices[v];
            glVertex3f(p->x, p->y, p->z);
        }
        glEnd();
        glEnable(GL_LIGHTING);
        return;
    }
    // Five or more vertices become a fan around vertex 0, so a pentagon gives three triangles;
    // this suits convex outlines.
    glBegin(n == 3 ? GL_TRIANGLES : n == 4 ? GL_QUADS : GL_TRIANGLE_FAN);
    for (int v = 0; v < n; ++v) {
        frame->setDiffuseColor(colour[v]);
        frame->setAmbientColor(colour[v]);
        const NaImplicitManager_FPoint* p = poly->vertices[v];
        // glVertex3f takes the current normal, so the normal has to precede it. In flat mode the
        // one set at vertex 0 stays current for the rest.
        if (smooth)
            glNormal3f(p->nx, p->ny, p->nz);
        else if (v == 0)
            glNormal3f(poly->normal[0], poly->normal[1], poly->normal[2]);
        glVertex3f(p->x, p->y, p->z);
    }
    glEnd();
}

void NaImplicitSurfaceDrawObject::drawElementForPick(int, bool, NaOpenGLFrame*) {}

void NaImplicitSurfaceDrawObject::drawElementBothPasses(int index, bool wireframe, NaOpenGLFrame*) {
    if (index < 0 || index >= m_count) return;
    const NaImplicitManager_Polygon* poly = m_polygons[index];
    if (!poly || poly->count < 3) return;
    const int n = poly->count;
    const NaDrawOrigin moved(m_origin);
    auto at = [&](int v) {
        const NaImplicitManager_FPoint* p = poly->vertices[v];
        glVertex3f(p->x, p->y, p->z);
    };
    if (wireframe) {
        glBegin(GL_LINE_LOOP);
        for (int v = n - 1; v >= 0; --v) at(v);
    } else if (n == 4) {
        glBegin(GL_QUADS);
        at(0);
        at(3);
        at(2);
        at(1);
    } else {
        // Handles triangles as well as larger polygons, also in reverse: three vertices go out as
        // 0, 2, 1 and five as 0, 4, 3, 2, 1.
        glBegin(GL_TRIANGLE_FAN);
        at(0);
        for (int v = n - 1; v >= 1; --v) at(v);
    }
    glEnd();
}

// Reports the box from the last computeBox(), so vertices changed in place do not show until
// setPolygons() is called.
void NaImplicitSurfaceDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ,
                                                 double* minX, double* minY, double* minZ) {
    naReportBox(m_box, *maxX, *maxY, *maxZ, *minX, *minY, *minZ);
}
