#pragma once

#include <cstdint>
#include <string>

class CTalvixDoc;
class Na3DViewMetaFigure;

// The fields of the add dialogs of the eight metaball kinds, as the dialogs show them: visible
// sizes (the extents of the 0.5 iso-surface of one factor of weight 1), the softness on the
// dialog's 0..1 scale, the centre (the line's start) and end and the tilt in degrees, all in the
// current user coordinate system. Each kind uses the fields it has.
struct NaMetaAddFields {
    int kind = 6;  // the figure type
    float centre[3] = {0, 0, 0};
    float end[3] = {10, 0, 0};  // the line's end
    float angles[3] = {0, 0, 0};
    float weight = 1;
    float softness = 1;
    float radius = 10;   // ball, cone and cylinder; the line's start radius; the torus's outer
    float radius2 = 10;  // the line's end radius; the torus's inner radius
    float height = 10;
    float rounding = 5;
    float size[3] = {20, 20, 20};  // ellipsoid radii; box and pyramid sizes
    int roundness[3] = {0, 0, 0};  // ellipsoid: the exponent minus 2
    int top = 1, bottom = 1;       // cylinder caps
};

// The fields a dialog class of the kind starts with in a new run of the program.
NaMetaAddFields naMetaAddDefaults(int kind);
// The title of the kind's dialog, which is also its undo name.
std::wstring naMetaAddTitle(int kind);

// The kind's checks and silent corrections: a torus whose inner radius is not below its outer
// one is refused (its tube would be empty); the roundings of box and pyramid are lowered to half
// the smallest size, of cone and cylinder to min(radius, height / 2).
std::wstring naCheckMetaAdd(NaMetaAddFields& f);

// The metaball figure of the fields: an empty figure of the kind holding a new factor made from
// the fields converted to factor sizes (visible size / h and the rounding terms), the factor
// softness 0.4 + 0.6 × shown, the centre and end in world coordinates and the tilt as world
// angles in degrees, coloured 0x00BBGGRR.
Na3DViewMetaFigure* naMakeMetaFigure(const NaMetaAddFields& f, uint32_t colour,
                                     const CTalvixDoc& document);
