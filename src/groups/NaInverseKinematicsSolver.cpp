/*
 * Brings a marker towards a target by changing one joint value after another. `solve` measures the
 * chain to scale its tolerances, then repeats sweeps from the end joint to the root until the
 * marker is close enough, stops gaining or the sweep limit is reached. `step` picks the rule for
 * the joint's kind, clamps the new value and applies it through `solveStep`. Since that moves the
 * marker, its position is read afresh before each step.
 */
#include "groups/NaInverseKinematicsSolver.h"

#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureGroup.h"
#include "figures/NaModelTolerance.h"
#include "figures/joint/NaJointVDrawObject.h"
#include "foundation/NaDirection.h"
#include "groups/NaJointFrame.h"
#include "foundation/Na3DTMatrix.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace {

constexpr double kPi = 3.14159265358979;

double clampTo(const Na3DViewFigureGroup& n, double v, double lower, double upper) {
    return n.m_useLimits ? std::max(lower, std::min(v, upper)) : v;
}

// Removes the part of `v` along `unit`, which must have length 1.
Na3DPoint withoutComponent(const Na3DPoint& v, const Na3DPoint& unit) {
    return v - unit * dotProduct(v, unit);
}

Na3DTMatrix frameOf(const Na3DViewFigureGroup& n) {
    return NaJointFrame::rotation(n.m_xAxis, n.m_zAxis);
}

using NaJointFrame::transposed;

}  // namespace

bool NaInverseKinematicsSolver::step(Na3DViewFigureGroup& n, const Na3DPoint& C, const Na3DPoint& T,
                                     const Na3DPoint& ref, bool isEnd, double size) {
    const double a = n.m_value1, b = n.m_value2;
    // No length: the points' 1e-7 as it stands for a chain of this size.
    const double same = naLengthTolerance(1e-7, size);
    auto none = [same](const Na3DPoint& v) { return naSameWithin(v, Na3DPoint(), same); };
    const Na3DPoint e = T - C;
    switch (n.getKind()) {
        case 1: {
            // The share of the move that is taken shrinks as the value leaves 0: 1 at 0, 0.2875 at
            // 0.5, and 0.05 from 1 on.
            const double damping = 0.05 + 0.95 * std::pow(1 - std::min(std::fabs(a), 1.0), 2);
            // Dividing by the axis vector's length turns a distance into a joint value: an error
            // of 4 along an axis of length 2 asks for 2 before damping.
            double a2 = a + dotProduct(e, n.m_xAxis) / n.m_xAxisVector.length() * damping;
            n.solveStep(clampTo(n, a2, n.m_min1, n.m_max1), b);
            return true;
        }
        case 2: {
            const Na3DPoint p = C - n.m_centre, q = T - n.m_centre;
            const Na3DPoint p2 = withoutComponent(p, n.m_zAxis),
                            q2 = withoutComponent(q, n.m_zAxis);
            if (none(p2) || none(q2)) return false;
            // Skips the joint when either point lies within about 11.5 degrees of the axis (sine
            // below 0.2), where a small offset would demand a large turn.
            if (p2.length() < 0.2 * p.length() || q2.length() < 0.2 * q.length()) return false;
            // The signed angle from p' to q' about the axis. Taken with atan2 it is exact for
            // small angles too: an arccosine cut off near 1 leaves the arm short of the target
            // by the cut-off angle times the arm's reach.
            const double s =
                std::atan2(dotProduct(crossProduct(p2, q2), n.m_zAxis), dotProduct(p2, q2));
            double a2 = a + s;
            // Whole turns only: a solved angle past half a turn goes on smoothly.
            while (a2 > kPi) a2 -= 2 * kPi;
            while (a2 < -kPi) a2 += 2 * kPi;
            // The limits are applied after the wrap, so they are compared with an angle between
            // -pi and pi: 3.0 plus 0.5 arrives here as about -2.78.
            n.solveStep(clampTo(n, a2, n.m_min1, n.m_max1), b);
            return true;
        }
        case 3: {
            const double u = dotProduct(e, n.m_xAxis);
            // The reference point's distance along the axis tells how far a change of scale
            // carries it. With value 1, distance 10 and an error of 2 the new value is 1.2, as
            // damping is 1 there. A distance near 0 would blow up the division, so the joint is
            // skipped.
            const double w = dotProduct(ref - n.m_centre, n.m_xAxis);
            if (std::fabs(w) < naLengthTolerance(0.00001, size)) return false;
            const double damping = 0.05 + 0.95 * (1 - std::min(std::fabs(a - 1), 1.0));
            const double a2 = a + (u * a / w) * damping;
            n.solveStep(clampTo(n, a2, n.m_min1, n.m_max1), b);
            return true;
        }
        case 4: {
            const Na3DPoint from = C - n.m_centre, to = T - n.m_centre;
            if (none(from) || none(to)) return false;
            Na3DTMatrix rvv;
            if (!setRotateVectorToVectorMatrix(rvv, naDirection(from, 0.0), naDirection(to, 0.0)))
                return false;
            const Na3DTMatrix f = frameOf(n);
            Na3DTMatrix rx, rz;
            setRotateXYZMatrix(rx, b, 0, 0);
            setRotateXYZMatrix(rz, 0, 0, a);
            // The turn from marker to target is brought into the joint's frame and put after its
            // present rotation. The first column is where the local x axis ends up: (cos a, sin a
            // cos b, sin a sin b). The two angles are read back from it, and any twist about that
            // axis is lost.
            const Na3DTMatrix m = transposed(f) * rvv * f * rx * rz;
            const double x = m.get(0, 0), y = m.get(1, 0), z = m.get(2, 0);
            const double r = std::sqrt(y * y + z * z);
            double a2, b2;
            // With the axis along the frame's x, `b` has no influence on the direction and is set
            // to 0.
            if (r < 0.00001) {
                a2 = x > 0 ? 0.0 : kPi;
                b2 = 0;
            } else {
                b2 = std::acos(std::clamp(y / r, -1.0, 1.0));
                if (z < 0) b2 = -b2;
                a2 = std::acos(std::clamp(x, -1.0, 1.0));
                // The pairs (a, b) and (-a, b ± pi) give the same direction; the one nearer the
                // present `b` avoids a flip. With `b` 3.0 and a solved -0.2, `b2` becomes about
                // 2.94 and `a2` changes sign.
                if (std::fabs(b - b2) > 1.570796326794895) {
                    b2 = b2 >= 0 ? b2 - kPi : b2 + kPi;
                    a2 = -a2;
                }
            }
            n.solveStep(clampTo(n, a2, n.m_min1, n.m_max1), clampTo(n, b2, n.m_min2, n.m_max2));
            return true;
        }
        case 5: {
            const Na3DNurbsCurve* path = n.getPath();
            // A path joint is moved only as the chain's end joint; further up it is skipped.
            if (!isEnd || !path) return false;
            const Na3DTMatrix ft = transposed(frameOf(n));
            Na3DPoint local;
            ft.transformPoint(local, T - n.m_centre);
            double u = 0, u0 = 0, u1 = 0;
            if (!path->getParamRange(u0, u1) || u1 - u0 < 1e-12) return false;
            if (!NaCurveSurfaceOps::getNearestCurveParam(u, local, *path)) return false;
            // The joint value is the share of the curve's range: parameter 3 in a range of 2 to 6
            // gives 0.25.
            n.solveStep(clampTo(n, (u - u0) / (u1 - u0), n.m_min1, n.m_max1), 0);
            return true;
        }
        default:
            return false;
    }
}

int NaInverseKinematicsSolver::solve(Na3DViewFigureGroup* end, const NaJointVDrawObject& marker,
                                     const Na3DPoint& target) {
    if (!end) return 0;
    // The chain's size: its joints' centres and the marker (the axes' drawn lengths are not
    // the chain's).
    NaPointBounds box;
    box.add(marker.getPosition());
    for (const Na3DViewFigureGroup* node = end; node; node = node->m_parent)
        box.add(node->m_centre);
    const double size = box.extent();
    const double tolerance = naLengthTolerance(kTolerance, size);
    const double stall = naLengthTolerance(kStall, size);
    // Infinite, so the stall test cannot end the solve before the first sweep.
    double previous = HUGE_VAL;
    int sweeps = 0;
    for (; sweeps < kMaxSweeps; ++sweeps) {
        const Na3DPoint start = marker.getPosition();
        const double distance = (target - start).length();
        if (distance < tolerance || std::fabs(distance - previous) < stall) break;
        previous = distance;
        Na3DPoint reference = start;
        for (Na3DViewFigureGroup* node = end; node; node = node->m_parent) {
            if (!node->m_ikLocked) {
                const Na3DPoint current = marker.getPosition();
                // Leaves only this sweep; the test at the top of the next one ends the solve.
                if ((target - current).length() < tolerance) break;
                step(*node, current, target, reference, node == end, size);
            }
            // Also set for a locked joint, so the parent's reference is the centre directly below
            // it. It is read after the step.
            reference = node->m_centre;
        }
    }
    return sweeps;
}
