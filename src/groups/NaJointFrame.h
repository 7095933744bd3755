#pragma once

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

// The rotation of a joint frame and its inverse, for the solver and the drag that move members
// with the frames.
namespace NaJointFrame {

// The rotation whose columns are xAxis, Y = zAxis x xAxis and zAxis (unit, orthogonal axes).
inline Na3DTMatrix rotation(const Na3DPoint& x, const Na3DPoint& z) {
    const Na3DPoint y = crossProduct(z, x);
    return Na3DTMatrix(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, 0, 0, 0, 1);
}

// The transpose: the inverse of a rotation.
inline Na3DTMatrix transposed(const Na3DTMatrix& m) {
    Na3DTMatrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.set(r, c, m.get(c, r));
    return t;
}

}  // namespace NaJointFrame
