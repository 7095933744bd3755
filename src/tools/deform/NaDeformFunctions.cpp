#include "tools/deform/NaDeformFunctions.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"

namespace {

constexpr double kToRadians = M_PI / 180.0;

inline double effectiveRange(double range) {
    return range >= NaEpsilon ? range : NaEpsilon;
}

inline double spline(double t) {
    return 1.0 - (std::cos(M_PI * t) + 1.0) * 0.5;
}

// The box of the positions under a rotation: max and min per axis.
bool rotatedBox(const std::vector<Na3DPoint>& positions, const Na3DTMatrix& toRotated,
                double max[3], double min[3]) {
    if (positions.empty()) return false;
    // Seeded beyond every coordinate (a site at survey coordinates drawn in fine units lies
    // beyond NaHugeValue); the positions are never empty here.
    for (int k = 0; k < 3; ++k) {
        max[k] = -HUGE_VAL;
        min[k] = HUGE_VAL;
    }
    Na3DPoint q;
    for (const Na3DPoint& p : positions) {
        toRotated.transformPoint(q, p);
        const double v[3] = {q.x, q.y, q.z};
        for (int k = 0; k < 3; ++k) {
            max[k] = std::max(max[k], v[k]);
            min[k] = std::min(min[k], v[k]);
        }
    }
    return true;
}

// The largest magnitude of the box's coordinates: what the points' local coordinates are rounded
// at.
double magnitudeOf(const double max[3], const double min[3]) {
    double m = 0;
    for (int k = 0; k < 3; ++k) m = std::max({m, std::fabs(max[k]), std::fabs(min[k])});
    return m;
}

// Whether the points span no extent from minX to maxX but what rounding at their coordinates
// leaves: they all lie at one x, and nothing can grow along x.
inline bool noExtentAlongX(const NaDeformFrame& f) {
    return !(f.maxX - f.minX > f.flatX);
}

}  // namespace

NaDeformFrame::NaDeformFrame() : length(NaEpsilon) {
    setIdentityMatrix(toLocal);
    setIdentityMatrix(toWorld);
}

namespace NaGlobalDeform {

double profileOfThree(int profile, double t) {
    switch (profile) {
        case 1:
            return t * t;
        case 2:
            return spline(t);
        default:
            return t;
    }
}

double profileOfFour(int profile, double t) {
    switch (profile) {
        case 1:
            return t * t;
        case 2:
            return 1.0 - (1.0 - t) * (1.0 - t);
        case 3:
            return spline(t);
        default:
            return t;
    }
}

bool buildAxisFrame(NaDeformFrame& frame, const std::vector<Na3DPoint>& positions,
                    const Na3DPoint& direction) {
    // The direction's length says nothing: only a zero vector has no direction.
    double ax = 0, ay = 0;
    if (positions.empty() || !getRotateAnglesZToDirection(ax, ay, naScaledDirection(direction)))
        return false;
    Na3DTMatrix toRotated, fromRotated;
    setRotateZYXMatrix(toRotated, -ax, -ay, 0);
    setRotateXYZMatrix(fromRotated, ax, ay, 0);
    double max[3], min[3];
    rotatedBox(positions, toRotated, max, min);
    // Points in one plane across the axis (no extent along it but rounding) take a length of
    // NaEpsilon of their size, so that rounding across that plane grows no deformation.
    const double extent = max[2] - min[2];
    const double size = std::max({extent, max[0] - min[0], max[1] - min[1]});
    frame.length = extent > naRoundingAllowance(magnitudeOf(max, min)) ? extent : NaEpsilon * size;
    if (!(frame.length > 0)) frame.length = NaEpsilon;
    // The middle of the cross-section, at the lowest point along the axis.
    const double c[3] = {(max[0] + min[0]) / 2, (max[1] + min[1]) / 2, min[2]};
    Na3DTMatrix shift, back;
    setTranslateMatrix(shift, -c[0], -c[1], -c[2]);
    setTranslateMatrix(back, c[0], c[1], c[2]);
    frame.toLocal = shift * toRotated;
    frame.toWorld = fromRotated * back;
    return true;
}

namespace {

bool rotatedFrame(NaDeformFrame& frame, const std::vector<Na3DPoint>& positions,
                  const Na3DPoint& centreAxis, const Na3DPoint& reference, bool centred) {
    double ax = 0, ay = 0, az = 0;
    if (positions.empty() || !getRotateAnglesFromAxes(ax, ay, az, naScaledDirection(reference),
                                                      naScaledDirection(centreAxis)))
        return false;
    Na3DTMatrix toRotated, fromRotated;
    setRotateZYXMatrix(toRotated, -ax, -ay, -az);
    setRotateXYZMatrix(fromRotated, ax, ay, az);
    double max[3], min[3];
    rotatedBox(positions, toRotated, max, min);
    frame.maxX = max[0];
    frame.minX = min[0];
    frame.flatX = naRoundingAllowance(std::max(std::fabs(max[0]), std::fabs(min[0])));
    if (!centred) {
        frame.heightY = max[1] - min[1];
        frame.toLocal = toRotated;
        frame.toWorld = fromRotated;
        return true;
    }
    const double o[3] = {min[0], (min[1] + max[1]) / 2, (min[2] + max[2]) / 2};
    Na3DTMatrix shift, back;
    setTranslateMatrix(shift, -o[0], -o[1], -o[2]);
    setTranslateMatrix(back, o[0], o[1], o[2]);
    frame.toLocal = shift * toRotated;
    frame.toWorld = fromRotated * back;
    return true;
}

}  // namespace

bool buildCentredFrame(NaDeformFrame& frame, const std::vector<Na3DPoint>& positions,
                       const Na3DPoint& centreAxis, const Na3DPoint& reference) {
    return rotatedFrame(frame, positions, centreAxis, reference, true);
}

bool buildRotatedFrame(NaDeformFrame& frame, const std::vector<Na3DPoint>& positions,
                       const Na3DPoint& centreAxis, const Na3DPoint& reference) {
    return rotatedFrame(frame, positions, centreAxis, reference, false);
}

void twist(const NaDeformFrame& f, const NaDeformParameters& a, Na3DPoint& p) {
    const double r = effectiveRange(a.range);
    Na3DPoint q;
    f.toLocal.transformPoint(q, p);
    const double t = std::min(q.z / (f.length * r), 1.0);
    const double phi = a.amount * kToRadians * profileOfThree(a.profile, t);
    const double c = std::cos(phi), s = std::sin(phi);
    const double x = q.x * c - q.y * s;
    const double y = q.x * s + q.y * c;
    q.x = x;
    q.y = y;
    f.toWorld.transformPoint(p, q);
}

void taper(const NaDeformFrame& f, const NaDeformParameters& a, Na3DPoint& p) {
    const double r = effectiveRange(a.range);
    Na3DPoint q;
    f.toLocal.transformPoint(q, p);
    const double t = std::min(q.z / (f.length * r), 1.0);
    const double s = 1.0 - profileOfFour(a.profile, t) * a.amount;
    q.x *= s;
    q.y *= s;
    f.toWorld.transformPoint(p, q);
}

void wring(const NaDeformFrame& f, const NaDeformParameters& a, Na3DPoint& p) {
    const double r = effectiveRange(a.range);
    Na3DPoint q;
    f.toLocal.transformPoint(q, p);
    // The distance to the nearer end: 0 at both ends (and beyond the top), half the length in
    // the middle; d is twice its fraction of the length, over the range, capped at 1. One
    // division per point keeps the wring as cheap as its siblings.
    const double len = f.length;
    const double toEnd = q.z > len ? 0.0 : (q.z > 0.5 * len ? len - q.z : q.z);
    const double d = std::min(2.0 * toEnd / (len * r), 1.0);
    const double s = 1.0 - profileOfFour(a.profile, d) * a.amount;
    q.x *= s;
    q.y *= s;
    f.toWorld.transformPoint(p, q);
}

void crush(const NaDeformFrame& f, const NaDeformParameters& a, Na3DPoint& p) {
    const double r = effectiveRange(a.range);
    Na3DPoint q;
    f.toLocal.transformPoint(q, p);
    const double lr = f.length * r;
    const double t = q.z / lr;
    if (t > 1.0) {
        q.z -= lr * a.amount;
    } else {
        switch (a.profile) {
            case 1:
                q.z *= 1.0 - t * a.amount;
                break;
            case 2:
                q.z -= spline(t) * a.amount * lr;
                break;
            default:
                q.z *= 1.0 - a.amount;
                break;
        }
    }
    f.toWorld.transformPoint(p, q);
}

void pinch(const NaDeformFrame& f, const NaDeformParameters& a, Na3DPoint& p) {
    // Points that all lie at one x have no direction to pinch along.
    if (noExtentAlongX(f)) return;
    const double r = effectiveRange(a.range);
    Na3DPoint q;
    f.toLocal.transformPoint(q, p);
    const double w = f.maxX - f.minX;
    const double t = std::min(q.x / (r * w), 1.0);
    q.y *= 1.0 - profileOfFour(a.profile, t) * a.amount;
    f.toWorld.transformPoint(p, q);
}

void shear(const NaDeformFrame& f, const NaDeformParameters& a, Na3DPoint& p) {
    const double w = f.maxX - f.minX;
    // Points that all lie at one x have no direction to shear along.
    if (noExtentAlongX(f)) return;
    const double r = effectiveRange(a.range);
    Na3DPoint q;
    f.toLocal.transformPoint(q, p);
    const double t = std::min((q.x - f.minX) / (w * r), 1.0);
    q.y += profileOfThree(a.profile, t) * a.amount * f.heightY;
    f.toWorld.transformPoint(p, q);
}

void bend(const NaDeformFrame& f, const NaDeformParameters& a, Na3DPoint& p) {
    // Points that all lie at one x have no direction to bend along.
    if (noExtentAlongX(f)) return;
    const double len = (f.maxX - f.minX) * effectiveRange(a.range);
    Na3DPoint q;
    f.toLocal.transformPoint(q, p);
    const double t = q.x / len;
    if (t < NaEpsilon) return;
    const double angle = a.amount * kToRadians;
    double theta, k;
    if (t < 1.0 + NaEpsilon) {
        theta = angle * t;
        k = theta / q.x;
    } else {
        theta = angle;
        k = theta / len;
    }
    // Both forms give the curvature angle / len. A bend that slight does nothing: judged by the
    // angles it turns through, which mean the same at any size (a curvature, a reciprocal
    // length, would hold a long object straight however far it is bent).
    if (std::abs(theta) < NaEpsilon || std::abs(angle) < NaEpsilon) return;
    const double radius = 1.0 / k;
    const double c = std::cos(theta), s = std::sin(theta);
    const double arm = radius - q.y;
    if (t < 1.0) {
        q.x = arm * s;
        q.y = radius - arm * c;
    } else {
        // Beyond the range the rest turns rigidly by the full angle and carries on along the
        // tangent at the end of the arc.
        const double beyond = q.x - len;
        q.x = beyond * c + arm * s;
        q.y = radius - arm * c + beyond * s;
    }
    f.toWorld.transformPoint(p, q);
}

}  // namespace NaGlobalDeform
