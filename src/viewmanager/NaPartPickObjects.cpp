/*
 * Draws single parts of figures as separate objects so that each can be picked by its own name.
 * makePartPickObject chooses the class for the figure type; drawElement then fetches the part's
 * points, sets the OpenGL state and leaves the primitive to the class's drawPart.
 */
#include "viewmanager/NaPartPickObjects.h"

#include <GL/gl.h>

#include "document/Na3DViewFigureBase.h"
#include "foundation/Na3DPoint.h"

namespace {

// Must be called between glBegin and glEnd.
void vertices(const std::vector<Na3DPoint>& points) {
    for (const Na3DPoint& p : points) glVertex3d(p.x, p.y, p.z);
}

}  // namespace

void NaFigurePartSelHandler_PartDrawObject::drawElement(int*, int, bool wireframe, bool,
                                                        bool secondPass, NaOpenGLFrame*) {
    if (secondPass || !m_figure) return;
    std::vector<Na3DPoint> points;
    m_figure->getPartPoints(m_element, points);
    // Leaves before any state is switched, and guarantees drawPart at least one point.
    if (points.empty()) return;
    // Back faces stay pickable: facing is the caller's filter, not the frame's culling.
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D), culled = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    drawPart(points, wireframe);
    // Culling and texturing return to what they were before. Lighting is not saved: it is on after
    // this call in any case.
    if (culled) glEnable(GL_CULL_FACE);
    if (textured) glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

void NaFigurePartSelHandler_PartDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ,
                                                           double* minX, double* minY,
                                                           double* minZ) {
    // An empty box: the pick objects take no part in fitting the view.
    *maxX = *maxY = *maxZ = -1.0;
    *minX = *minY = *minZ = 1.0;
}

void NaFigurePartSelHandler_PMDrawObject::drawPart(const std::vector<Na3DPoint>& points,
                                                   bool wireframe) {
    if (points.size() < 3) return;
    const std::vector<Na3DPoint> corners(points.begin(), points.begin() + 3);
    if (!wireframe) {
        glBegin(GL_TRIANGLES);
        vertices(corners);
        glEnd();
    }
    // The outline is drawn in filled mode too: a triangle seen edge-on fills no pixels, but its
    // edges still leave some to hit.
    glBegin(GL_LINE_LOOP);
    vertices(corners);
    glEnd();
}

void NaFigurePartSelHandler_PLDrawObject::drawPart(const std::vector<Na3DPoint>& points, bool) {
    if (points.size() < 2) return;
    glBegin(GL_LINES);
    glVertex3d(points[0].x, points[0].y, points[0].z);
    glVertex3d(points[1].x, points[1].y, points[1].z);
    glEnd();
}

void NaFigurePartSelHandler_NCDrawObject::drawPart(const std::vector<Na3DPoint>& points, bool) {
    // Reads points[0] without a test, relying on drawElement to have turned away an empty list.
    glBegin(GL_POINTS);
    glVertex3d(points[0].x, points[0].y, points[0].z);
    glEnd();
}

void NaFigurePartSelHandler_NSDrawObject::drawPart(const std::vector<Na3DPoint>& points, bool) {
    glBegin(GL_LINE_STRIP);
    vertices(points);
    glEnd();
}

void NaFigurePartSelHandler_SDSDrawObject::drawPart(const std::vector<Na3DPoint>& points, bool) {
    if (points.size() < 3) return;
    glBegin(GL_POLYGON);
    vertices(points);
    glEnd();
}

// Has to agree with the switch in makePartPickObject, which returns null for types without parts.
bool figureTypeHasParts(int type) {
    return hasPartsFigureType(static_cast<NaFigureType>(type));
}

// The caller owns the returned object and must delete it.
NaFigurePartSelHandler_PartDrawObject* makePartPickObject(int type, int name,
                                                          Na3DViewFigureBase* figure, int element) {
    switch (static_cast<NaFigureType>(type)) {
        case kFigTriangleMesh:
            return new NaFigurePartSelHandler_PMDrawObject(name, figure, element);
        case kFigPolyline:
            return new NaFigurePartSelHandler_PLDrawObject(name, figure, element);
        case kFigNurbsCurve:
            return new NaFigurePartSelHandler_NCDrawObject(name, figure, element);
        case kFigNurbsSurface:
            return new NaFigurePartSelHandler_NSDrawObject(name, figure, element);
        case kFigSubdivisionSurface:
            return new NaFigurePartSelHandler_SDSDrawObject(name, figure, element);
        NA_FIG_CASES_WITHOUT_PARTS:
            return nullptr;
    }
    // Reached when the integer matches none of the listed figure types.
    return nullptr;
}
