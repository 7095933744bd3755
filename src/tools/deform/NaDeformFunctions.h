#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

// The seven global deformations as pure maps of one point, with the frames they are expressed in.
//
// A deformation works in a local frame built once, from the control points it moves, when its
// tool starts:
// - the axis frame (twist, taper, wring, crush): local z runs along the chosen direction from 0
//   at the lowest control point to `length` at the highest; the line x = y = 0 passes through the
//   middle of the points' extent across the direction;
// - the centred frame (bend, pinch): local x runs along the reference direction from 0 at the
//   first control point to maxX - minX, local z is the centre axis made perpendicular to it and
//   local y = z × x; y and z are 0 in the middle of the points;
// - the rotated frame (shear): the same axes without any shift, so x lies in minX..maxX.
//
// Each map reads only the frame and the three parameters and never the other points; a map
// that leaves a point untouched does not write it. Nothing here allocates, and every map is safe
// to call from any thread.
struct NaDeformFrame {
    NaDeformFrame();

    Na3DTMatrix toLocal;
    Na3DTMatrix toWorld;
    double length;              // axis frame: extent along the direction (see buildAxisFrame)
    double maxX = 0, minX = 0;  // centred and rotated frames: extent along the reference
    double heightY = 0;         // rotated frame: extent along local y
    // Centred and rotated frames: an extent maxX - minX no larger than this is none (the points
    // lie at one x but for rounding at their coordinates); the builders set it.
    double flatX = 0;
};

// What the user sets: `amount` (degrees for twist and bend, a factor for the others), `range`
// (the fraction 0..1 of the extent over which the deformation grows; below NaEpsilon it acts as
// NaEpsilon) and `profile` (the index of the tool's profile list).
struct NaDeformParameters {
    double amount = 0;
    double range = 1;
    int profile = 0;
};

namespace NaGlobalDeform {

// The profile of twist, shear and crush: 0 "直線" t, 1 "2次関数" t², 2 "スプライン" the half-cosine
// ease. t is capped at 1 by the callers.
double profileOfThree(int profile, double t);
// The profile of taper, pinch and wring: 0 "直線", 1 "2次関数（凸）" t², 2 "2次関数（凹）"
// 1 - (1 - t)², 3 "スプライン".
double profileOfFour(int profile, double t);

// Frame builders over the positions of the control points to move (world). False, with the frame
// unchanged, when the direction is the zero vector, when the centre axis and the reference
// direction give no frame (either zero, or parallel) or when there are no positions. A direction's
// length does not matter. The axis frame's length is the points' extent along the direction; for
// points that lie in one plane across it (no extent but rounding) it is NaEpsilon times their
// size, so that nothing grows across that plane.
//
// The maps that work along local x (bend, pinch, shear) leave every point untouched when the
// points have no extent from minX to maxX but rounding; a bend whose angle is below NaEpsilon
// radians leaves it untouched too.
bool buildAxisFrame(NaDeformFrame& frame, const std::vector<Na3DPoint>& positions,
                    const Na3DPoint& direction);
bool buildCentredFrame(NaDeformFrame& frame, const std::vector<Na3DPoint>& positions,
                       const Na3DPoint& centreAxis, const Na3DPoint& reference);
bool buildRotatedFrame(NaDeformFrame& frame, const std::vector<Na3DPoint>& positions,
                       const Na3DPoint& centreAxis, const Na3DPoint& reference);

// The maps, world point in place.
void twist(const NaDeformFrame& frame, const NaDeformParameters& parameters, Na3DPoint& p);
void bend(const NaDeformFrame& frame, const NaDeformParameters& parameters, Na3DPoint& p);
void taper(const NaDeformFrame& frame, const NaDeformParameters& parameters, Na3DPoint& p);
void wring(const NaDeformFrame& frame, const NaDeformParameters& parameters, Na3DPoint& p);
void shear(const NaDeformFrame& frame, const NaDeformParameters& parameters, Na3DPoint& p);
void crush(const NaDeformFrame& frame, const NaDeformParameters& parameters, Na3DPoint& p);
void pinch(const NaDeformFrame& frame, const NaDeformParameters& parameters, Na3DPoint& p);

}  // namespace NaGlobalDeform
