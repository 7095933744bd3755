/*
 * Finds the plane in which a chain of steps turns, and the sideways direction of a step within it.
 * The normal is sought among the clear turns, then among the slight ones, and for a straight chain
 * it is built from the coordinate axes. The clear turns are then checked against it. A caller gets
 * the normal first and passes it on for each step.
 */
#include "commands/NaOffsetPlane.h"

#include <cmath>

#include "foundation/NaConstants.h"
#include "figures/NaModelTolerance.h"
#include "foundation/NaDirection.h"

namespace {

// The sine below which a turn is what rounding leaves of a straight run.
constexpr double kNoTurn = 1e-12;

}  // namespace

bool naOffsetPlaneNormal(Na3DPoint& normal, const std::vector<Na3DPoint>& steps,
                         const Na3DPoint& straight, const Na3DPoint& xAxis, const Na3DPoint& yAxis,
                         const Na3DPoint& zAxis) {
    // The turns with the products of their steps' lengths.
    struct Turn {
        Na3DPoint axis;
        double lengths;
    };
    std::vector<Turn> turns;
    for (size_t k = 1; k < steps.size(); ++k)
        turns.push_back(
            {crossProduct(steps[k - 1], steps[k]), steps[k - 1].length() * steps[k].length()});

    // The zero vector means that no normal has been found yet.
    Na3DPoint n;
    for (const Turn& t : turns) {
        if (t.axis.length() < NaEpsilon * t.lengths) continue;
        n = naDirection(t.axis, t.lengths, kNoTurn);
        if (!(n == Na3DPoint())) break;
    }
    for (size_t k = 0; k < turns.size() && n == Na3DPoint(); ++k)
        n = naDirection(turns[k].axis, turns[k].lengths, kNoTurn);

    if (n == Na3DPoint()) {
        // A plane through the straight chain and an axis of the coordinate system.
        const double along = straight.length();
        normal = naDirection(crossProduct(straight, zAxis), along, kNoTurn);
        if (normal == Na3DPoint()) normal = naDirection(crossProduct(straight, yAxis), along, kNoTurn);
        if (normal == Na3DPoint()) normal = xAxis.normalized();
        return true;
    }
    for (const Turn& t : turns) {
        const double len = t.axis.length();
        if (len < NaEpsilon * t.lengths) continue;
        // The outer sign is dropped because a zigzag turns left and right in one plane: its axes
        // point opposite ways, and both give 1 here.
        if (std::fabs(std::fabs(dotProduct(n, t.axis)) / len - 1.0) > NaEpsilon) return false;
    }
    // (0, 0, -1) has one negative and no positive component and becomes (0, 0, 1). A tie leaves
    // the normal as found.
    int positive = 0, negative = 0;
    for (double v : {n.x, n.y, n.z}) {
        if (v > NaEpsilon) ++positive;
        if (v < -NaEpsilon) ++negative;
    }
    normal = negative > positive ? n * -1.0 : n;
    return true;
}

Na3DPoint naOffsetDirection(const Na3DPoint& step, const Na3DPoint& normal) {
    // Step (2, 0, 0) with normal (0, 0, 1) gives (0, -1, 0), the right-hand side seen from the
    // normal's tip.
    return naDirection(crossProduct(step, normal), step.length());
}
