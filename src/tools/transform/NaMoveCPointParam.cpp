#include "tools/transform/NaMoveCPointParam.h"

#include <cmath>

#include <algorithm>

#include "foundation/Na3DPoint.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "tools/transform/NaTransformMath.h"

namespace {

// The cylinder with its reciprocals, worked out once for all the points of one move.
//
// The falloff's limits (the pad beyond the radius and the axis length, the radius and length
// too small to divide by, the axial distance taken as 0, the move taken as none) hang together
// and were set for cylinders of a few to a thousand units. They are applied as they stand to a
// cylinder brought by a power of two into that range: `eps` and `eps2` are NaEpsilon over that
// power and over its square, `zeroMove` 1e-7 over it. A cylinder already in the range keeps every
// limit bit for bit; a cylinder of a part drawn in metres or of a site drawn in millimetres gets
// the falloff the same shape has at unit size.
struct Cylinder {
    double R, L, reach2, inverseR, inverseL;
    double eps, eps2, zeroMove;
    int radial, axial;
};

bool isZeroMove(const Na3DPoint& m, const Cylinder& c) {
    return std::abs(m.x) < c.zeroMove && std::abs(m.y) < c.zeroMove && std::abs(m.z) < c.zeroMove;
}

// The share of a (non-zero) move of length 1 / inverseLength that `point` receives. The figures
// ask for every point against every picked point on each mouse move, so the points beyond the
// cylinder are sent away before any square root.
[[gnu::always_inline]] inline double shareOf(const Cylinder& c, double inverseLength,
                                             const Na3DPoint& point, const Na3DPoint& move,
                                             const Na3DPoint& origin) {
    const double dx = point.x - origin.x, dy = point.y - origin.y, dz = point.z - origin.z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    // The projection on the move direction: (|D|^2 - |origin + move - point|^2 + a^2) / 2a,
    // which is D . move / a.
    const double t = (dx * move.x + dy * move.y + dz * move.z) * inverseLength;
    const double rho2 = d2 - t * t;
    if (rho2 > c.reach2) return 0;
    const double rho = rho2 > 0 ? std::sqrt(rho2) : 0.0;
    double w = 1;
    switch (c.radial) {
        case 0:
            w = c.R > 0 ? NaTransformMath::splineProfile(rho * c.inverseR) : (rho > 0 ? 0 : 1);
            break;
        case 1:
            w = c.R < c.eps ? 0 : (rho - c.R) * (rho - c.R) * c.inverseR * c.inverseR;
            break;
        case 2:
            w = c.R < c.eps ? 0 : (c.R - rho) * c.inverseR;
            break;
        default:
            break;
    }
    const double alpha = t * t >= c.eps2 ? std::abs(t) : 0.0;
    switch (c.axial) {
        case 0:
            if (c.L < c.eps) return 0;
            w *= NaTransformMath::splineProfile(alpha * c.inverseL);
            break;
        case 1:
            if (c.L < c.eps || alpha > c.L + c.eps) return 0;
            w *= (alpha - c.L) * (alpha - c.L) * c.inverseL * c.inverseL;
            break;
        case 2:
            if (c.L < c.eps || alpha > c.L + c.eps) return 0;
            w *= (c.L - alpha) * c.inverseL;
            break;
        default:
            if (alpha > c.L + c.eps) return 0;
            break;
    }
    return w;
}

// False when no point can receive anything (a cylinder of negative reach).
bool cylinderOf(const NaMoveCPointParam& p, Cylinder& c) {
    // The limits as they stand for a cylinder of this size.
    const double size = std::max(p.radius, p.axisLength);
    c.eps = naLengthTolerance(NaEpsilon, size);
    c.eps2 = naAreaTolerance(NaEpsilon, size);
    c.zeroMove = naLengthTolerance(1e-7, size);
    const double reach = p.radius + c.eps;
    if (reach < 0) return false;
    c.R = p.radius;
    c.L = p.axisLength;
    c.reach2 = reach * reach;
    c.inverseR = p.radius > 0 ? 1.0 / p.radius : 0.0;
    c.inverseL = p.axisLength > 0 ? 1.0 / p.axisLength : 0.0;
    c.radial = p.radialProfile;
    c.axial = p.axialProfile;
    return true;
}

}  // namespace

bool NaMoveCPointParam::hasRadius() const {
    Cylinder c;
    cylinderOf(*this, c);
    return std::abs(radius) > c.eps;
}

double NaMoveCPointParam::weight(const Na3DPoint& point, const Na3DPoint& move,
                                 const Na3DPoint& origin) const {
    Cylinder c;
    if (!cylinderOf(*this, c) || isZeroMove(move, c)) return 0;
    return shareOf(c, 1.0 / std::sqrt(dotProduct(move, move)), point, move, origin);
}

void NaMoveCPointParam::transferPoint(Na3DPoint& out, const Na3DPoint& point, const Na3DPoint& move,
                                      const Na3DPoint& origin) {
    // Written member by member: the point's assignment is virtual.
    const double w = weight(point, move, origin);
    out.x = move.x * w;
    out.y = move.y * w;
    out.z = move.z * w;
}

void NaMoveCPointParam::transferPointSum(Na3DPoint& sum, const Na3DPoint& point,
                                         const Na3DPoint* moves, const Na3DPoint* origins,
                                         std::size_t count) {
    double x = 0, y = 0, z = 0;
    Cylinder c;
    if (cylinderOf(*this, c)) {
        // The picked points of one drag share their move: its length is taken once.
        const Na3DPoint* lengthOf = nullptr;
        double inverseLength = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const Na3DPoint& m = moves[k];
            if (isZeroMove(m, c)) continue;
            if (!lengthOf || m.x != lengthOf->x || m.y != lengthOf->y || m.z != lengthOf->z) {
                lengthOf = &m;
                inverseLength = 1.0 / std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
            }
            const double w = shareOf(c, inverseLength, point, m, origins[k]);
            x += m.x * w;
            y += m.y * w;
            z += m.z * w;
        }
    }
    sum.x = x;
    sum.y = y;
    sum.z = z;
}
