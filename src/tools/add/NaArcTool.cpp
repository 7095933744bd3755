/*
 * Collects picked points into an arc definition and turns it into an arc or a chain of segments.
 * addPoint stores each world point in input, with pointCount telling which pick comes next; the
 * third one fixes plane, radius and angles and sets accepted. The centre is kept in user
 * coordinates while normal and startDir stay in world coordinates, so arc and polylineSegments
 * convert just the centre back. Both first call clampedSweep, which may rewrite endAngle.
 */
#include "tools/add/NaArcTool.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "foundation/NaConstants.h"
#include "foundation/NaLinePlane.h"
#include "tools/add/NaAddPlacement.h"

namespace {

// The angle lies in 0 to 180 and carries no direction. Rounding can push the quotient slightly
// past 1, where acos would give NaN, hence the clamp. Neither vector may have length 0.
double angleDegrees(const Na3DPoint& a, const Na3DPoint& b) {
    const double c = dotProduct(a, b) / (a.length() * b.length());
    return std::acos(std::clamp(c, -1.0, 1.0)) * kNaRadToDeg;
}

}  // namespace

bool NaArcToolState::addPoint(const Na3DPoint& p, const CTalvixDoc& document) {
    const int k = pointCount;
    input[k] = p;
    auto showCentre = [&](const Na3DPoint& world) {
        Na3DPoint c = world;
        document.PointWorldToUCS(c);
        centre[0] = float(c.x), centre[1] = float(c.y), centre[2] = float(c.z);
    };
    if (mode == 1) {
        if (k == 0) {
            showCentre(p);
            pointCount = 1;
            return true;
        }
        if (k == 1) {
            const Na3DPoint v = p - input[0];
            if (naSamePlace(p, input[0])) {
                pointCount = 0;
                return false;
            }
            radius = float(v.length());
            startDir = v * (1.0 / v.length());
            startAngle = 0;
            pointCount = 2;
            return true;
        }
        const Na3DPoint w = p - input[0];
        const Na3DPoint n = crossProduct(startDir, w);
        // Reset before the tests, so the next pick starts a new definition whether this one is
        // accepted or refused.
        pointCount = 0;
        // The third point on the line of the first radius: no plane (n is w's length times
        // the sine of the angle).
        if (!(n.length() > 1e-9 * w.length())) return false;
        // Because the normal comes from startDir x w, the third point always lies counterclockwise
        // of the start, at most 180 degrees away; complement gives the larger part.
        normal = n * (1.0 / n.length());
        endAngle = float(angleDegrees(startDir, w));
        accepted = true;
        return true;
    }
    if (k == 0) {
        pointCount = 1;
        return true;
    }
    if (k == 1) {
        if (naSamePlace(p, input[0])) {
            pointCount = 0;
            return false;
        }
        pointCount = 2;
        return true;
    }
    pointCount = 0;
    const Na3DPoint a = input[1] - input[0], b = input[2] - input[1];
    const Na3DPoint n = crossProduct(a, b);
    // Three points on a line (the sine of their angle below 1e-7) make no circle.
    if (!(n.length() > 1e-7 * a.length() * b.length())) return false;
    const Na3DPoint unitNormal = n * (1.0 / n.length());
    // a and b run head to tail, so a negative dot product means an angle below 90 degrees at the
    // middle point, and the arc through that point is then longer than half the circle. For an
    // equilateral triangle k2 is 120 and endAngle becomes 240.
    const bool acute = dotProduct(a, b) < 0;
    // Each direction is perpendicular to its chord within the plane; the two bisectors cross at
    // the centre. With d1 of unit length, t1 is the distance from m1.
    Na3DPoint d1 = crossProduct(a, unitNormal), d2 = crossProduct(b, unitNormal);
    d1.normalize();
    d2.normalize();
    const Na3DPoint m1 = (input[0] + input[1]) * 0.5, m2 = (input[1] + input[2]) * 0.5;
    double t1 = 0, t2 = 0;
    if (!getLineIntersectionParams(t1, t2, Na3DSegment(m1, m1 + d1), Na3DSegment(m2, m2 + d2)))
        return false;
    const Na3DPoint c = m1 + d1 * t1;
    const Na3DPoint u0 = input[0] - c, u2 = input[2] - c;
    normal = unitNormal;
    radius = float(u0.length());
    startAngle = 0;
    const double k2 = angleDegrees(u0, u2);
    endAngle = float(acute ? 360 - k2 : k2);
    startDir = u0 * (1.0 / u0.length());
    accepted = true;
    showCentre(c);
    return true;
}

void NaArcToolState::fullCircle() {
    startAngle = 0;
    endAngle = 360;
}

void NaArcToolState::complement() {
    // Turning the other way between the same ends covers the rest of the circle: 0 to 90 becomes 0
    // to -270, and a second call restores 90.
    endAngle = endAngle >= startAngle ? endAngle - 360 : endAngle + 360;
}

double NaArcToolState::clampedSweep() {
    // Start 30 and end 400 give 370, so endAngle becomes 390 and 360 is returned.
    double sweep = double(endAngle) - startAngle;
    if (sweep >= 360) {
        endAngle = startAngle + 360;
        sweep = 360;
    } else if (sweep <= -360) {
        endAngle = startAngle - 360;
        sweep = -360;
    }
    return sweep;
}

Na3DArc NaArcToolState::arc(const CTalvixDoc& document) {
    const double sweep = clampedSweep();
    Na3DPoint c(centre[0], centre[1], centre[2]);
    document.PointUCSToWorld(c);
    // normal x startDir completes a right-handed frame, which makes positive angles run
    // counterclockwise about the normal.
    const Na3DPoint x = startDir * double(radius),
                    y = crossProduct(normal, startDir) * double(radius);
    const double t0 = startAngle * kNaDegToRad;
    return Na3DArc(c, normal, x * std::cos(t0) + y * std::sin(t0), sweep * kNaDegToRad);
}

std::vector<Na3DSegment> NaArcToolState::polylineSegments(const CTalvixDoc& document) {
    const double sweep = clampedSweep();
    Na3DPoint c(centre[0], centre[1], centre[2]);
    document.PointUCSToWorld(c);
    const Na3DPoint x = startDir * double(radius),
                    y = crossProduct(normal, startDir) * double(radius);
    // The minimum is applied to a copy, so divisions keeps its value.
    int n = divisions;
    const int least = std::fabs(sweep - 360) < NaEpsilon ? 3 : 2;
    if (n < least) n = least;
    const double t0 = startAngle * kNaDegToRad, step = sweep * kNaDegToRad / n;
    auto at = [&](int i) {
        const double t = t0 + i * step;
        return c + x * std::cos(t) + y * std::sin(t);
    };
    std::vector<Na3DSegment> out;
    for (int i = 0; i < n; ++i) out.emplace_back(at(i), at(i + 1));
    return out;
}

std::wstring NaArcToolState::check() const {
    // A radius lost in the rounding of the centre's coordinates is none.
    const Na3DPoint c(centre[0], centre[1], centre[2]);
    // Written as a negated comparison so that a NaN radius is refused too.
    if (!(radius > 0) || naSamePlace(c, c + Na3DPoint(radius, radius, radius)))
        return L"半径は、０より大きな値を指定して下さい。";
    if (std::fabs(double(endAngle) - startAngle) < NaAngleEpsilon * kNaRadToDeg)
        return L"開始角度と終了角度には、異なる値を指定して下さい。";
    return {};
}
