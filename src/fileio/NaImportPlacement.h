#pragma once

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

// Where an imported file's figures go: left where the file put them, or set into the 3D cursor.
// The choice lives for the rest of the run (the placement dialog starts from it).
struct NaImportPlacementChoice {
    bool atCursor = false;
    // 0: fit each axis to the cursor's size, 1: position only (scale 1), 2: keep proportions.
    int sizeMode = 0;
};

NaImportPlacementChoice& naImportPlacementChoice();

// The 3D cursor: centre, full edge lengths and angles in radians, R = Rz·Ry·Rx.
struct NaImportCursor {
    Na3DPoint centre;
    double size[3] = {1, 1, 1};
    double angle[3] = {0, 0, 0};
};

// The matrix that moves figures with the box [min, max] into the cursor: centred on it in x and
// y, resting on the bottom face of its box, scaled by the size mode and turned with it. An axis
// whose extent is below NaEpsilon in the units of a box of 1 to 1024 units (the same
// share of a box of another size) keeps scale 1; keeping proportions takes the smallest scale of
// the other axes, so that a flat import is still fitted to the cursor.
Na3DTMatrix naImportPlacementMatrix(const double boxMax[3], const double boxMin[3],
                                    const NaImportCursor& cursor, int sizeMode);
