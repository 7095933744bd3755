#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"

class CTalvixDoc;
struct NaImplicitManager_Polygon;

// The polygonised metaball surface in the views: one element per polygon, each vertex in its
// own colour, flat or smooth and glossy or not as the document's two display flags say, read at
// every draw. It owns the array of polygon pointers it is given (the polygons belong to the
// polygoniser and stay valid until its next rebuild or update, after which the document hands
// over a fresh array), with the polygoniser's vertex origin: the vertices are drawn as they are
// stored, in single precision about that origin, with the model-view matrix moved to it.
class NaImplicitSurfaceDrawObject : public NaOpenGLFrame_DrawObject {
public:
    NaImplicitSurfaceDrawObject(CTalvixDoc* document, NaImplicitManager_Polygon** polygons,
                                int count, const Na3DPoint& origin, int mode);
    ~NaImplicitSurfaceDrawObject() override;
    NaImplicitSurfaceDrawObject(const NaImplicitSurfaceDrawObject&) = delete;
    NaImplicitSurfaceDrawObject& operator=(const NaImplicitSurfaceDrawObject&) = delete;

    // Frees the old array, takes the new one with its vertex origin and recomputes the box.
    void setPolygons(NaImplicitManager_Polygon** polygons, int count, const Na3DPoint& origin);

    int getElementCount() override { return m_count; }
    // Nothing in the second pass, for an index out of range, or for fewer than 3 vertices.
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    // The highlight pass draws nothing of the surface.
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    // Picking draws positions only.
    void drawElementBothPasses(int index, bool wireframe, NaOpenGLFrame* frame) override;
    // The box of every vertex position; empty (max -NaHugeValue, min +NaHugeValue) without
    // polygons.
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    // A vertex colour (0 to 255 floats) packed 0x00BBGGRR, each component clamped to 0..255.
    static unsigned packColour(float r, float g, float b);

private:
    void computeBox();

    NaImplicitManager_Polygon** m_polygons;
    int m_count;
    Na3DPoint m_origin;
    CTalvixDoc* m_document;
    double m_box[6];
};
