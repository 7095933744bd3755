#pragma once

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaBoxValues.h"

// Where pasted figures go when they are fitted into the 3D cursor's box.

// The box of figures, empty at the start (maxima at -infinity, minima at +infinity, so that
// figures beyond 1e10 are boxed where they lie); callers widen it by one figure at least.
struct NaFigureBox {
    double max[3] = {-NaEmptyBoxBound, -NaEmptyBoxBound, -NaEmptyBoxBound};
    double min[3] = {NaEmptyBoxBound, NaEmptyBoxBound, NaEmptyBoxBound};
    void widen(double maxX, double maxY, double maxZ, double minX, double minY, double minZ);
};

// The transform that puts a box of figures into the cursor box (centre, angles in degrees, sizes
// along its own axes): centred on the cursor in its x and y, resting on the bottom face of the
// cursor box along its z. Per axis the scale is the cursor's size over the box's extent (1 for an
// extent below NaEpsilon in the units of a box of 1 to 1024 units, the same share of a
// box of another size); `fit` 0 keeps the three scales, 1 takes none (position only), 2 takes
// the smallest of the three on every axis (proportions kept).
Na3DTMatrix naPasteTransform(const NaFigureBox& box, const Na3DPoint& cursorCentre,
                             const double cursorAnglesDeg[3], const double cursorSizes[3],
                             int fit);
