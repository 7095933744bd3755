#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

// The white wire outline the texture placement tool shows in every view: the projection
// rectangle with a cross (parallel), the cylinder (two circles joined along the axis), the sphere
// (three great circles) or the box with crosses on its end faces, arrowheads where the horizontal
// texture coordinate starts (cylinder and sphere), and an arrow along the projection direction
// through the box's centre. Everything is computed in the texture frame and drawn through the
// frame-to-world matrix; the arrowheads keep their size on the screen at any zoom. Never picked.
class NaSetTextureIndicatorDObject : public NaOpenGLFrame_DrawObject {
public:
    explicit NaSetTextureIndicatorDObject(int mode);

    // The method (0 parallel, 1 cylinder, 2 sphere, 3 box; others draw only the arrow), the box
    // in frame coordinates and the frame-to-world matrix.
    void setPlacement(int method, double maxX, double maxY, double maxZ, double minX, double minY,
                      double minZ, const Na3DTMatrix& frameToWorld);

    int getElementCount() override { return 1; }
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    // The world box of the eight corners of the frame box.
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    int method() const { return m_method; }

private:
    // A frame point in world coordinates.
    Na3DPoint world(double x, double y, double z) const;

    int m_method = 0;
    double m_box[6] = {0, 0, 0, 0, 0, 0};  // maxX, maxY, maxZ, minX, minY, minZ
    Na3DTMatrix m_frameToWorld;
};
