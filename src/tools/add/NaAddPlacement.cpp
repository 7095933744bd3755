/*
 * Builds the matrix pair that places a figure, one for points and one for directions.
 */
#include "tools/add/NaAddPlacement.h"

NaPlacement naPlacement(const Na3DTMatrix& ucs, double x, double y, double z, double ax, double ay,
                        double az) {
    Na3DTMatrix t, r;
    setTranslateMatrix(t, x, y, z);
    setRotateXYZMatrix(r, ax * kNaDegToRad, ay * kNaDegToRad, az * kNaDegToRad);
    NaPlacement p;
    p.m = ucs * t * r;
    p.n = ucs * r;
    // The product ucs * r still carries the translation of ucs, which directions must not pick up.
    p.n.set(0, 3, 0);
    p.n.set(1, 3, 0);
    p.n.set(2, 3, 0);
    return p;
}

NaPlacement naIdentityPlacement() {
    NaPlacement p;
    setIdentityMatrix(p.m);
    setIdentityMatrix(p.n);
    return p;
}
