#pragma once

#include <string>

class Na3DViewBlockRef;
class Na3DViewFigureBlock;

// The fields of the part-reference add dialog, in world coordinates: the part's list index, the
// base point, the size the reference shall have along the part's axes, the tilt in degrees, and
// whether the part keeps its own size.
struct NaBlockRefAddFields {
    int part = 0;
    float position[3] = {0, 0, 0};
    float size[3] = {1, 1, 1};
    float angles[3] = {0, 0, 0};
    int ownSize = 0;
};

// The part's extents along X, Y and Z (its box maximum minus minimum).
void naPartExtents(const Na3DViewFigureBlock& part, double extents[3]);

// Refuses a size of (almost) zero along an axis on which the part is not flat; a flat axis
// takes any size. Empty when the fields are accepted.
std::wstring naCheckBlockRefAdd(const NaBlockRefAddFields& fields, const Na3DViewFigureBlock& part);

// The scale factors that give the part the typed size: (1, 1, 1) for the part's own size, 1 on
// a flat axis, otherwise size / extent and at least 1e-6.
void naBlockRefScales(const NaBlockRefAddFields& fields, const Na3DViewFigureBlock& part,
                      double scales[3]);

// The reference the fields describe: the part placed at the position with the tilt and the
// scale factors, in world coordinates whatever user coordinate system is current.
Na3DViewBlockRef* naMakeBlockRef(const NaBlockRefAddFields& fields, Na3DViewFigureBlock& part);
