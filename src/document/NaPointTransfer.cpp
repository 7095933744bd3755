/*
 * Sums the displacements of several control-point moves by one transferPoint call each; a count of
 * 0 gives zero without reading either array.
 */
#include "document/NaPointTransfer.h"

#include "foundation/Na3DPoint.h"

void NaPointTransfer::transferPointSum(Na3DPoint& sum, const Na3DPoint& point,
                                       const Na3DPoint* moves, const Na3DPoint* origins,
                                       std::size_t count) {
    double x = 0, y = 0, z = 0;
    Na3DPoint d;
    for (std::size_t k = 0; k < count; ++k) {
        transferPoint(d, point, moves[k], origins[k]);
        x += d.x;
        y += d.y;
        z += d.z;
    }
    // Written only after the loop, so sum may be the same object as point.
    sum.x = x;
    sum.y = y;
    sum.z = z;
}
