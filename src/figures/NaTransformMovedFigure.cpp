/*
 * Builds the matrices for moving figures; the rotation uses the translation twice.
 */
#include "figures/NaTransformMovedFigure.h"

Na3DTMatrix naTranslation(const Na3DPoint& d) {
    Na3DTMatrix m;
    setTranslateMatrix(m, d.x, d.y, d.z);
    return m;
}

Na3DTMatrix naRotationAbout(double ax, double ay, double az, const Na3DPoint& centre,
                            bool inverse) {
    Na3DTMatrix r;
    if (inverse)
        setInverseRotateXYZMatrix(r, ax, ay, az);
    else
        setRotateXYZMatrix(r, ax, ay, az);
    // The centre goes to the origin, stays there under r, and returns unmoved.
    return naTranslation(centre) * r * naTranslation(-centre);
}
