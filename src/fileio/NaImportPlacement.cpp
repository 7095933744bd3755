#include "fileio/NaImportPlacement.h"

#include <algorithm>

#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"

NaImportPlacementChoice& naImportPlacementChoice() {
    static NaImportPlacementChoice choice;
    return choice;
}

Na3DTMatrix naImportPlacementMatrix(const double boxMax[3], const double boxMin[3],
                                    const NaImportCursor& cursor, int sizeMode) {
    // An axis is flat when its extent is below NaEpsilon in the units of a box of one to a
    // thousand units (the same share of a box of another size), so that a part drawn in metres
    // is fitted to the cursor as the same part drawn in millimetres is.
    const double largest =
        std::max({boxMax[0] - boxMin[0], boxMax[1] - boxMin[1], boxMax[2] - boxMin[2]});
    const double thinnest = naLengthTolerance(NaEpsilon, largest);
    double scale[3];
    bool flat[3];
    for (int k = 0; k < 3; ++k) {
        const double extent = boxMax[k] - boxMin[k];
        flat[k] = !(extent >= thinnest);
        scale[k] = flat[k] ? 1 : cursor.size[k] / extent;
    }
    if (sizeMode == 1) {
        scale[0] = scale[1] = scale[2] = 1;
    } else if (sizeMode == 2) {
        double smallest = 0;
        bool any = false;
        for (int k = 0; k < 3; ++k) {
            if (flat[k]) continue;
            if (!any || scale[k] < smallest) smallest = scale[k];
            any = true;
        }
        if (!any) smallest = 1;
        scale[0] = scale[1] = scale[2] = smallest;
    }
    const double h = (boxMax[2] - boxMin[2]) * scale[2];
    Na3DTMatrix toCursor, turn, lift, resize, fromBox;
    setTranslateMatrix(toCursor, cursor.centre.x, cursor.centre.y, cursor.centre.z);
    setRotateXYZMatrix(turn, cursor.angle[0], cursor.angle[1], cursor.angle[2]);
    setTranslateMatrix(lift, 0, 0, (h - cursor.size[2]) / 2);
    setScaleMatrix(resize, scale[0], scale[1], scale[2]);
    setTranslateMatrix(fromBox, -(boxMax[0] + boxMin[0]) / 2, -(boxMax[1] + boxMin[1]) / 2,
                       -(boxMax[2] + boxMin[2]) / 2);
    return toCursor * turn * lift * resize * fromBox;
}
