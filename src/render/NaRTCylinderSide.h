#pragma once

#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/NaConstants.h"

// The side of a cylinder as the ray O + t D (u = D normalised) meets it: the cylinder of
// squared radius r2 about the infinite axis through A along d, with c and s the cosine and sine
// of the ray's angle to the axis (s > 0). The ray crosses the side at t0 - dt (entering) and
// t0 + dt (leaving); its closest approach to the axis is P on the ray and Q = A + d * sigma on
// the axis. Both cylinder kinds of the ray tracer clip these crossings by their own ends.
struct NaRTCylinderSide {
    double t0 = 0, dt = 0, sigma = 0, h = 0;
    Na3DPoint P, Q, m;
    bool onAxis = false;

    // The outward normals at the two crossings; a ray through the axis leaves along itself.
    Na3DPoint entryNormal(const Na3DPoint& u) const {
        return onAxis ? -u : ((P - Q) - m * h).normalized();
    }
    Na3DPoint exitNormal(const Na3DPoint& u) const {
        return onAxis ? u : ((P - Q) + m * h).normalized();
    }
};

// False when the ray runs (nearly) along the axis or passes outside the cylinder.
inline bool naRayCylinderSide(const Na3DPoint& O, const Na3DPoint& D, const Na3DPoint& u,
                              const Na3DPoint& A, const Na3DPoint& d, double c, double s, double r2,
                              NaRTCylinderSide& side) {
    if (!(std::fabs(c) < 0.9999)) return false;
    const Na3DPoint n = crossProduct(d, D);
    const double n2 = n.squaredLength();
    const Na3DPoint w = A - O;
    const double wn = dotProduct(w, n);
    const double dist2 = n2 > 0 ? wn * wn / n2 : NaHugeValue;
    if (!(r2 > dist2)) return false;
    side.t0 = dotProduct(crossProduct(n, d), w) / n2;
    side.sigma = dotProduct(crossProduct(n, D), w) / n2;
    side.h = std::sqrt(r2 - dist2);
    side.dt = side.h / (D.length() * s);
    side.Q = A + d * side.sigma;
    side.P = O + D * side.t0;
    const Na3DPoint& P = side.P;
    const Na3DPoint& Q = side.Q;
    side.onAxis =
        std::fabs(P.x - Q.x) < 1e-7 && std::fabs(P.y - Q.y) < 1e-7 && std::fabs(P.z - Q.z) < 1e-7;
    if (!side.onAxis) {
        side.m = crossProduct(d, P - Q).normalized();
        if (dotProduct(side.m, u) < 0) side.m = -side.m;
    }
    return true;
}
