/*
 * Finds the rotation of a text, in degrees from a table by view kind, or in radians from a normal;
 * view kinds outside the table copy the current angles.
 */
#include "tools/add/NaTextPlacement.h"

#include "foundation/NaRotationAngles.h"

void naTextRotationForView(int viewKind, const double current[3], double out[3]) {
    static const double table[6][3] = {{90, 0, 90}, {90, 0, -90}, {90, 0, 180},
                                       {90, 0, 0},  {0, 0, 0},    {-180, 0, 180}};
    for (int k = 0; k < 3; ++k)
        out[k] = viewKind >= 0 && viewKind < 6 ? table[viewKind][k] : current[k];
}

void naTextAnglesToNormal(const Na3DPoint& normal, double& ax, double& az) {
    getRotateAnglesZToDirectionByXZ(ax, az, normal);
}
