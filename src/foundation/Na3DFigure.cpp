/*
 * Bounds a figure's image under a matrix from its own box alone, moving the box's centre as a
 * point and its half-axes as directions, so no corner is transformed.
 */
#include "foundation/Na3DFigure.h"

#include <cmath>

#include "foundation/Na3DTMatrix.h"

void Na3DFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                double& minY, double& minZ, const Na3DTMatrix& m) const {
    double bMaxX, bMaxY, bMaxZ, bMinX, bMinY, bMinZ;
    // Virtual call: the derived class supplies the box.
    getBoundingBox(bMaxX, bMaxY, bMaxZ, bMinX, bMinY, bMinZ);

    const double cx = (bMaxX + bMinX) / 2.0;
    const double cy = (bMaxY + bMinY) / 2.0;
    const double cz = (bMaxZ + bMinZ) / 2.0;
    const double hx = bMaxX - cx;
    const double hy = bMaxY - cy;
    const double hz = bMaxZ - cz;

    // Each transformed half-axis contributes its absolute component to every world axis.
    Na3DHVector a, b, c, centre, image;
    m.getXAxis(a, hx);
    m.getYAxis(b, hy);
    m.getZAxis(c, hz);
    // With w = 1 the translation acts on the centre; image.w is never divided out, so m must be
    // affine.
    centre.set(cx, cy, cz, 1.0);
    m.transformPoint(image, centre);

    // With hx = hy = 1 and a 45 degree turn about z, ex = 0.707 + 0.707 + 0 = 1.414.
    const double ex = std::fabs(a.x) + std::fabs(b.x) + std::fabs(c.x);
    const double ey = std::fabs(a.y) + std::fabs(b.y) + std::fabs(c.y);
    const double ez = std::fabs(a.z) + std::fabs(b.z) + std::fabs(c.z);
    maxX = image.x + ex;
    maxY = image.y + ey;
    maxZ = image.z + ez;
    minX = image.x - ex;
    minY = image.y - ey;
    minZ = image.z - ez;
}
