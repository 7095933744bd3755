/*
 * Boxes a transformed box without visiting its eight corners: the centre goes through the matrix,
 * and the half sizes are spread by the matrix entries.
 */
#include "document/NaOpenGLFrame_DrawObject.h"

#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

void NaOpenGLFrame_DrawObject::getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ,
                                                         double* minX, double* minY, double* minZ,
                                                         const Na3DTMatrix& m) {
    double bx, by, bz, sx, sy, sz;
    getBoundingBox(&bx, &by, &bz, &sx, &sy, &sz);
    const Na3DPoint c((bx + sx) / 2, (by + sy) / 2, (bz + sz) / 2);
    const double h[3] = {bx - c.x, by - c.y, bz - c.z};
    Na3DPoint cc;
    m.transformPoint(cc, c);
    double r[3];
    // Absolute values keep terms from cancelling. Half sizes 2, 1, 0 turned 90 degrees about z
    // give 1, 2, 0.
    for (int k = 0; k < 3; ++k)
        r[k] = std::fabs(m.get(k, 0)) * h[0] + std::fabs(m.get(k, 1)) * h[1] +
               std::fabs(m.get(k, 2)) * h[2];
    *maxX = cc.x + r[0];
    *maxY = cc.y + r[1];
    *maxZ = cc.z + r[2];
    *minX = cc.x - r[0];
    *minY = cc.y - r[1];
    *minZ = cc.z - r[2];
}
