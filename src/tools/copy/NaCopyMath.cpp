#include "tools/copy/NaCopyMath.h"

#include <algorithm>
#include <cmath>

#include "figures/basic/NaBasicFigureCommon.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"

namespace NaCopyMath {

namespace {

Na3DTMatrix translation(const Na3DPoint& v) {
    return naTranslation(v);
}

Na3DTMatrix rotationXYZ(double ax, double ay, double az) {
    Na3DTMatrix m;
    setRotateXYZMatrix(m, ax, ay, az);
    return m;
}

Na3DTMatrix inverseRotationXYZ(double ax, double ay, double az) {
    Na3DTMatrix m;
    setInverseRotateXYZMatrix(m, ax, ay, az);
    return m;
}

Na3DTMatrix uniformScale(double s) {
    Na3DTMatrix m;
    setScaleMatrix(m, s, s, s);
    return m;
}

Na3DPoint apply(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint out;
    m.transformPoint(out, p);
    return out;
}

// The angles that turn +X onto v; none (0, 0) for the zero vector. The length of v does not
// matter: a step of a path around a part drawn in metres has a direction all the same.
void anglesToward(const Na3DPoint& v, double& ay, double& az) {
    ay = 0;
    az = 0;
    if (!getRotateAnglesXToDirection(ay, az, naScaledDirection(v))) ay = az = 0;
}

// The parameters of copy i of n: its place t along the path, its twist and its scale, or false
// when its scale comes to nothing.
bool copyParameters(const PathCopyValues& v, int i, double& t, Na3DTMatrix& twistScale) {
    t = static_cast<double>(i) / v.count;
    const double tau = t * v.twist * kDegree;
    const double s = t * (v.scale - 1.0) + 1.0;
    if (std::fabs(s) < NaEpsilon) return false;
    twistScale = rotationXYZ(tau, 0, 0) * uniformScale(s);
    return true;
}

}  // namespace

Na3DTMatrix toWorld(const Na3DTMatrix& local, const Na3DTMatrix& ucsToWorld,
                    const Na3DTMatrix& worldToUcs) {
    return ucsToWorld * local * worldToUcs;
}

float singlePrecisionPower(float f, int i) {
    float product = 1.0f;
    float square = f;
    for (unsigned bits = i > 0 ? static_cast<unsigned>(i) : 0u; bits != 0; bits >>= 1) {
        if (bits & 1u) product = static_cast<float>(product * square);
        square = static_cast<float>(square * square);
    }
    return product;
}

Na3DTMatrix reproduceTransform(const ReproduceValues& v, const Na3DPoint& centre, int i,
                               bool& mirrored) {
    const Na3DPoint moved = v.move * static_cast<double>(i);
    const double ax = i * v.angles.x * kDegree, ay = i * v.angles.y * kDegree,
                 az = i * v.angles.z * kDegree;

    // Move and rotation, in the chosen order.
    const Na3DTMatrix L = translation(moved);
    const Na3DPoint S = v.moveFirst ? centre + moved : centre;
    const Na3DPoint rc =
        v.moveRotationCentre && v.moveFirst ? v.rotationCentre + moved : v.rotationCentre;
    const Na3DPoint mc = v.moveMirrorCentre ? v.mirrorCentre + moved : v.mirrorCentre;
    Na3DTMatrix U = translation(rc) * rotationXYZ(ax, ay, az) * translation(-rc);
    if (v.positionsOnly) {
        // Turned back about the figures' centre with the same axis order and negated angles
        // (not the inverse): with one angle the orientation is kept exactly, with more it is not.
        U = U * translation(S) * rotationXYZ(-ax, -ay, -az) * translation(-S);
    }
    const Na3DTMatrix V = v.moveFirst ? U * L : L * U;

    // Scale about the figures' centre as moved and rotated.
    Na3DPoint scaleCentre = apply(U, S);
    if (!v.moveFirst) scaleCentre += moved;
    const float sx = v.scale[0];
    const float sy = v.sameScale ? sx : v.scale[1];
    const float sz = v.sameScale ? sx : v.scale[2];
    Na3DTMatrix D;
    setScaleMatrix(D, singlePrecisionPower(sx, i), singlePrecisionPower(sy, i),
                   singlePrecisionPower(sz, i));
    const Na3DTMatrix Sc = translation(scaleCentre) * D * translation(-scaleCentre);

    // Mirror of odd copies through the plane through the carried centre; the direction itself
    // is not turned with the copies.
    Na3DPoint mirrorAt = apply(U, mc);
    if (!v.moveFirst) mirrorAt += moved;
    // The mirror direction is a plane's normal: only the zero vector gives none, whatever the
    // length of what was typed.
    const Na3DPoint normal = naScaledDirection(v.mirrorDirection);
    mirrored = (i % 2) != 0 && (normal.x != 0 || normal.y != 0 || normal.z != 0);
    double ty = 0, tz = 0;
    if (mirrored && !getRotateAnglesXToDirection(ty, tz, normal)) mirrored = false;
    if (!mirrored) return Sc * V;
    Na3DTMatrix Mx;
    setMirrorMatrix(Mx, 1);
    const Na3DTMatrix Refl = translation(mirrorAt) * rotationXYZ(0, ty, tz) * Mx *
                             inverseRotationXYZ(0, ty, tz) * translation(-mirrorAt);
    return Refl * Sc * V;
}

std::vector<Na3DTMatrix> segmentCopies(const PathCopyValues& v, const Na3DPoint& a,
                                       const Na3DPoint& b, const Na3DPoint& centre) {
    std::vector<Na3DTMatrix> out;
    if (v.count < 1) return out;
    const Na3DPoint d = b - a;
    const double length = d.length();
    double ty = 0, tz = 0;
    anglesToward(d, ty, tz);
    const Na3DTMatrix Rd = rotationXYZ(0, ty, tz);
    const Na3DTMatrix RdInv = inverseRotationXYZ(0, ty, tz);
    const Na3DPoint r = v.matchCentre ? centre : a;
    for (int i = v.matchCentre ? 0 : 1; i <= v.count; ++i) {
        double t = 0;
        Na3DTMatrix twistScale;
        if (!copyParameters(v, i, t, twistScale)) continue;
        out.push_back(translation(a) * Rd * translation(Na3DPoint(t * length, 0, 0)) * twistScale *
                      RdInv * translation(-r));
    }
    return out;
}

std::vector<Na3DPoint> chainVertices(const std::vector<Na3DPoint>& starts,
                                     const std::vector<Na3DPoint>& ends, bool closed,
                                     const Na3DPoint& centre) {
    std::vector<Na3DPoint> raw;
    const size_t n = starts.size();
    if (n == 0 || ends.size() != n) return raw;
    if (!closed) {
        raw = starts;
        raw.push_back(ends.back());
    } else {
        size_t q = 0;
        double best = (starts[0] - centre).length();
        for (size_t k = 1; k < n; ++k) {
            const double dist = (starts[k] - centre).length();
            if (dist < best) {
                best = dist;
                q = k;
            }
        }
        for (size_t k = q; k < n; ++k) raw.push_back(starts[k]);
        for (size_t k = 0; k < q; ++k) raw.push_back(starts[k]);
        raw.push_back(starts[q]);
    }
    // A step of zero length would give its copies no place and no direction. A step shorter than
    // a millionth of the whole chain is no part of its shape at any size (it would only turn the
    // copies that fall on it), and neither is a step that rounding at the points' coordinates
    // leaves: both are merged into the next. Judged against the chain itself, so that a fine
    // path around a part drawn in metres keeps every vertex it has.
    double chain = 0;
    for (size_t k = 1; k < raw.size(); ++k) chain += (raw[k] - raw[k - 1]).length();
    std::vector<Na3DPoint> out;
    for (const Na3DPoint& p : raw) {
        if (!out.empty()) {
            const double step = (p - out.back()).length();
            const double magnitude =
                std::max(naLargestCoordinate(p), naLargestCoordinate(out.back()));
            if (!(step >= 1e-6 * chain) || !(step > naRoundingAllowance(magnitude))) continue;
        }
        out.push_back(p);
    }
    return out;
}

std::vector<Na3DTMatrix> chainCopies(const PathCopyValues& v, const std::vector<Na3DPoint>& P,
                                     const Na3DPoint& centre) {
    std::vector<Na3DTMatrix> out;
    const size_t N = P.size();
    if (N < 2 || v.count < 1) return out;
    double total = 0;
    for (size_t j = 1; j < N; ++j) total += (P[j] - P[j - 1]).length();
    const Na3DPoint r = v.matchCentre ? centre : P[0];
    double ty0 = 0, tz0 = 0;
    anglesToward(P[1] - P[0], ty0, tz0);
    const Na3DTMatrix R0Inv = inverseRotationXYZ(0, ty0, tz0);

    // The walk goes forward only, copy by copy.
    double cum = 0, a0 = 0, segment = 0;
    size_t j = 1;
    for (int i = v.matchCentre ? 0 : 1; i <= v.count; ++i) {
        double t = 0;
        Na3DTMatrix twistScale;
        if (!copyParameters(v, i, t, twistScale)) continue;
        const double a = t * total;
        while (cum <= a && j < N) {
            a0 = cum;
            segment = (P[j] - P[j - 1]).length();
            cum += segment;
            ++j;
        }
        const Na3DPoint& from = P[j - 2];
        const Na3DPoint& to = P[j - 1];
        const double rho = (a - a0) / segment;
        const Na3DPoint p = to * rho + from * (1.0 - rho);
        double ty = 0, tz = 0;
        anglesToward(to - from, ty, tz);
        out.push_back(translation(p) * rotationXYZ(0, ty, tz) * twistScale * R0Inv *
                      translation(-r));
    }
    return out;
}

Na3DPoint vertexReferencePoint(const double box[6], int base) {
    const double z = base == 0 ? box[5] : base == 2 ? box[2] : (box[2] + box[5]) / 2;
    return Na3DPoint((box[0] + box[3]) / 2, (box[1] + box[4]) / 2, z);
}

Na3DTMatrix vertexBaseTransform(const Na3DPoint& reference, const Na3DPoint& direction) {
    // Only the zero vector gives no direction; the length of the one given does not matter.
    Na3DPoint d = naScaledDirection(direction);
    if (d.x == 0 && d.y == 0 && d.z == 0) d = Na3DPoint(0, 0, 1);
    double ay = 0, az = 0;
    getRotateAnglesZToDirectionByYZ(ay, az, d);
    return rotationXYZ(0, ay, az) * translation(-reference);
}

Na3DTMatrix vertexCopy(const Na3DTMatrix& base, const Na3DPoint& v) {
    return translation(v) * base;
}

}  // namespace NaCopyMath
