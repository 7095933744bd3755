#include "tools/transform/NaMoveCPointParam.h"

#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/NaConstants.h"
#include "tools/transform/NaTransformMath.h"

double NaMoveCPointParam::weight(const Na3DPoint& point, const Na3DPoint& move,
                                 const Na3DPoint& origin) const {
    if (std::abs(move.x) < 1e-7 && std::abs(move.y) < 1e-7 && std::abs(move.z) < 1e-7) return 0;
    const double a2 = dotProduct(move, move);
    const double a = std::sqrt(a2);
    const Na3DPoint d = point - origin;
    const Na3DPoint e = origin + move - point;
    const double d2 = dotProduct(d, d);
    // The projection on the move direction, from squared distances only.
    const double t = (d2 - dotProduct(e, e) + a2) / (2.0 * a);
    const double rho2 = d2 - t * t;
    const double rho = rho2 > 0 ? std::sqrt(rho2) : 0.0;
    const double R = radius, L = axisLength;
    if (rho > R + NaEpsilon) return 0;
    double w = 1;
    switch (radialProfile) {
        case 0:
            w = R > 0 ? NaTransformMath::splineProfile(rho / R) : (rho > 0 ? 0 : 1);
            break;
        case 1:
            w = R < NaEpsilon ? 0 : (rho - R) * (rho - R) / (R * R);
            break;
        case 2:
            w = R < NaEpsilon ? 0 : (R - rho) / R;
            break;
        default:
            break;
    }
    const double alpha = t * t >= NaEpsilon ? std::sqrt(t * t) : 0.0;
    switch (axialProfile) {
        case 0:
            if (L < NaEpsilon) return 0;
            w *= NaTransformMath::splineProfile(alpha / L);
            break;
        case 1:
            if (L < NaEpsilon || alpha > L + NaEpsilon) return 0;
            w *= (alpha - L) * (alpha - L) / (L * L);
            break;
        case 2:
            if (L < NaEpsilon || alpha > L + NaEpsilon) return 0;
            w *= (L - alpha) / L;
            break;
        default:
            if (alpha > L + NaEpsilon) return 0;
            break;
    }
    return w;
}

void NaMoveCPointParam::transferPoint(Na3DPoint& out, const Na3DPoint& point, const Na3DPoint& move,
                                      const Na3DPoint& origin) {
    out = move * weight(point, move, origin);
}
