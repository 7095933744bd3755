#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

// The transforms of the three copy tools, free of windows, views and documents: copy i of the
// repeated copy, the copies along a segment or a chain of segments, and the copy placed on a
// vertex. Each gives the matrix that maps a source figure onto its copy; the repeated copy and
// the vertex copy work in the current user coordinate system and are wrapped into world terms by
// the caller (`NaCopyMath::toWorld`).
namespace NaCopyMath {

// Degrees to radians as the copy tools convert them (slightly above pi / 180; kept so that the
// copies land exactly where they always have).
inline constexpr double kDegree = 0.0174532925199433;

// The most copies one use of the repeated copy or the path copy makes per source set and path.
// A run cannot be interrupted and holds every copy in memory until it commits, so a count typed
// by mistake (the edits accept up to 10^8) must not start it.
inline constexpr int kMaxCopyCount = 10000;

// ucsToWorld * local * worldToUcs.
Na3DTMatrix toWorld(const Na3DTMatrix& local, const Na3DTMatrix& ucsToWorld,
                    const Na3DTMatrix& worldToUcs);

// ---- repeated copy -------------------------------------------------------------------------

// f to the power i in single precision by binary exponentiation: a running product from 1 takes
// the current square for every set bit of i, from the lowest, and the square is squared after
// each bit; every intermediate result is rounded to single precision. i below 1 gives 1.
float singlePrecisionPower(float f, int i);

// The values of the repeated copy's dialog and pages, in the current user coordinate system.
struct ReproduceValues {
    bool moveFirst = true;
    Na3DPoint move{0, 0, 0};    // per copy
    Na3DPoint angles{0, 0, 0};  // per copy, degrees about X, Y, Z
    Na3DPoint rotationCentre{0, 0, 0};
    bool moveRotationCentre = false;  // with the move first: the centre travels with the row
    bool positionsOnly = false;       // the copies keep the source's orientation
    float scale[3] = {1.0f, 1.0f, 1.0f};
    bool sameScale = false;              // the Y and Z factors are the X factor
    Na3DPoint mirrorDirection{0, 0, 0};  // normal of the mirror plane; zero: no mirror
    Na3DPoint mirrorCentre{0, 0, 0};
    bool moveMirrorCentre = true;
};

// Copy i (1..n) in the user system: moved i times, rotated i times about the (possibly moved)
// centre, scaled by the i-th powers about the figures' centre as moved and rotated, and for odd
// i mirrored through the plane through the carried mirror centre with the mirror direction as
// normal. `centre` is the centre of the source figures' box. `mirrored` tells whether the copy
// is a reflection (its figures are to be turned over); only a zero mirror direction mirrors
// nothing (its length does not matter).
Na3DTMatrix reproduceTransform(const ReproduceValues& v, const Na3DPoint& centre, int i,
                               bool& mirrored);

// ---- copy along a path ----------------------------------------------------------------------

// The values of the path copy's dialog.
struct PathCopyValues {
    int count = 1;             // n, 1 or more
    bool matchCentre = false;  // copies also at the start (n + 1 copies), placed by their centre
    float scale = 1.0f;        // factor at the end of the path
    float twist = 0.0f;        // degrees about the path at its end
};

// The copies along the segment from a to b. `centre` is the centre of the sources' world box
// (used when matching the centre). One matrix per copy that is made, in order; copies whose
// scale comes to nothing (below NaEpsilon) are left out.
std::vector<Na3DTMatrix> segmentCopies(const PathCopyValues& v, const Na3DPoint& a,
                                       const Na3DPoint& b, const Na3DPoint& centre);

// The vertex list of a chain given as its segments' end points in order: the start of every
// segment, then the end of the last one. A closed chain (its last end the same vertex as its
// first start: `closed`) starts instead at the segment whose start is nearest to `centre` (the
// first of equals), runs round and repeats that start at the end. A step shorter than a millionth
// of the chain's length, or no longer than rounding at its points' coordinates, is merged into
// the next, so that no step of the walk has zero length.
std::vector<Na3DPoint> chainVertices(const std::vector<Na3DPoint>& starts,
                                     const std::vector<Na3DPoint>& ends, bool closed,
                                     const Na3DPoint& centre);

// The copies along a chain through `vertices` (as chainVertices gives them), spaced by equal
// arc lengths; each is turned from the direction of the first step to that of the step it lies
// on (a copy exactly on a vertex takes the following step). Empty for fewer than two vertices.
std::vector<Na3DTMatrix> chainCopies(const PathCopyValues& v,
                                     const std::vector<Na3DPoint>& vertices,
                                     const Na3DPoint& centre);

// ---- copy onto vertices ------------------------------------------------------------------

// The reference point of the sources' box (max x, y, z, min x, y, z) for base 0 (bottom),
// 1 (centre) or 2 (top): the middle in X and Y, the chosen height in Z.
Na3DPoint vertexReferencePoint(const double box[6], int base);

// The part of the vertex copy common to every vertex, in the user system: the reference point
// moved to the origin and the sources' Z axis turned onto `direction` (taken as +Z when it is the
// zero vector; its length does not matter).
Na3DTMatrix vertexBaseTransform(const Na3DPoint& reference, const Na3DPoint& direction);

// The copy on the vertex v (user system): T(v) * base.
Na3DTMatrix vertexCopy(const Na3DTMatrix& base, const Na3DPoint& v);

}  // namespace NaCopyMath
