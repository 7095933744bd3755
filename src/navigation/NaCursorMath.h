#pragma once

#include <array>
#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"

// The arithmetic of the 3D cursor and drawing-plane tools, without windows: the repeated Apply
// of the cursor dialogs, size changes, placing the cursor on a picked point, the cursor frame of
// two points, the base changes and the drag boxes of the drag tool, and moving a drawing plane.
// Angles are radians unless a name says degrees; every function works in one coordinate system,
// the caller converting between the user system and the world.
namespace NaCursorMath {

// The Apply button of the cursor dialogs on N values. The first Apply after an edit places the
// typed values; each further Apply without edits moves them again by the difference between
// the typed values and the state when the dialog opened.
template <int N>
struct NaApplyRepeat {
    std::array<double, N> applied{};
    std::array<double, N> entered{};

    void reset(const std::array<double, N>& values) {
        applied = values;
        entered = values;
    }
    // The values to place for the shown ones; `initial` is the state at opening.
    std::array<double, N> step(const std::array<double, N>& shown,
                               const std::array<double, N>& initial) {
        bool edited = false;
        for (int i = 0; i < N; ++i)
            if (std::abs(shown[i] - applied[i]) > 5e-05) edited = true;
        if (edited) {
            applied = shown;
            entered = shown;
            return shown;
        }
        for (int i = 0; i < N; ++i) applied[i] += entered[i] - initial[i];
        return applied;
    }
};

// Sizes of the resize dialog: initial + delta, a value not greater than 0 becoming 0; in cube
// mode all three take the X size.
std::array<double, 3> sizesFromDelta(const std::array<double, 3>& initial,
                                     const std::array<double, 3>& delta, bool cube);

// The cursor's Z axis for angles about X, Y and Z (the third column of Rz Ry Rx).
Na3DPoint zAxisOf(const double angles[3]);

// Angles whose Z axis is the unit normal n: X axis (0, 0, 1) x n; a normal along Z gives
// (0, 0, 0) upwards and (0, -pi, 0) downwards.
void anglesFromNormal(const Na3DPoint& n, double angles[3]);

// The centre that puts the chosen face of a cursor of height `sizeZ` with `angles` on the
// reference point. Base of the clicking tool: 0 centre, 1 bottom face, 2 top face.
Na3DPoint placedCentre(const Na3DPoint& reference, int base, const double angles[3], double sizeZ);

// The cursor of two points: centre their midpoint, Z axis from the first to the second (angles
// (0, 0, 0) when that is vertical), height their distance. False when the points coincide.
bool frameFromTwoPoints(const Na3DPoint& first, const Na3DPoint& second, Na3DPoint& centre,
                        double angles[3], double& sizeZ);

// The drag tool's bases: 0 bottom face, 1 centre, 2 top face. `halfAxis` is the rotated
// (0, 0, size Z / 2). The centre after switching the base so that the new face sits where the
// old one was.
Na3DPoint centreForBaseChange(const Na3DPoint& centre, int oldBase, int newBase,
                              const Na3DPoint& halfAxis);
// The centre of the box dragged from the anchor to g: corner to corner, or around the anchor
// with "from the centre"; `halfAxis` lifts it so that the chosen face lies on the drag's plane.
Na3DPoint dragBoxCentre(const Na3DPoint& anchor, const Na3DPoint& g, const Na3DPoint& halfAxis,
                        bool fromCentre, int base);
// The height drag: the signed length G of the drag along the cursor's Z axis (doubled for the
// centre base, negated for the top face), stopped so that the height never goes below 0.
// Returns G; the new height is pressHeight + G.
double heightDragAmount(const Na3DPoint& drag, const Na3DPoint& zAxis, int base,
                        double pressHeight);

// A drawing plane moved so that its first vertex is p; its axes stay.
Na3DTriangle planeAt(const Na3DTriangle& plane, const Na3DPoint& p);

}  // namespace NaCursorMath
