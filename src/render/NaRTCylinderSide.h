#pragma once

#include <cmath>

#include "foundation/Na3DPoint.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"

// The side of a cylinder as the ray O + t D (u = D normalised) meets it: the cylinder of
// squared radius r2 about the infinite axis through A along d, with c and s the cosine and sine
// of the ray's angle to the axis (s > 0). The ray crosses the side at t0 - dt (entering) and
// t0 + dt (leaving); its closest approach to the axis is P on the ray and Q = A + d * sigma on
// the axis. Both cylinder kinds of the ray tracer clip these crossings by their own ends.
struct NaRTCylinderSide {
    double t0 = 0, dt = 0, sigma = 0, h = 0;
    Na3DPoint P, Q, m;
    bool onAxis = false;

    // The outward normals at the two crossings (vectors of the radius's length, judged against
    // it); a ray through the axis leaves along itself.
    Na3DPoint entryNormal(const Na3DPoint& u) const {
        return onAxis ? -u : naDirection((P - Q) - m * h, radius);
    }
    Na3DPoint exitNormal(const Na3DPoint& u) const {
        return onAxis ? u : naDirection((P - Q) + m * h, radius);
    }
    double radius = 0;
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
    // Through the axis: nearer it than a ten-millionth of the radius.
    side.radius = std::sqrt(r2);
    const double near = 1e-7 * side.radius;
    side.onAxis =
        std::fabs(P.x - Q.x) < near && std::fabs(P.y - Q.y) < near && std::fabs(P.z - Q.z) < near;
    if (!side.onAxis) {
        // Across the axis and the ray's closest approach, judged against the lengths it is
        // made of.
        const Na3DPoint across = P - Q;
        side.m = naDirection(crossProduct(d, across), d.length() * across.length());
        if (dotProduct(side.m, u) < 0) side.m = -side.m;
    }
    return true;
}

// Where the ray O + t D (t >= 0) crosses the plane through P across n: false for a ray parallel
// to it, judged by the angle between the ray and the plane (n and D of any length), or a plane
// behind the ray's start.
inline bool naRayEndPlane(double& t, const Na3DPoint& O, const Na3DPoint& D, const Na3DPoint& n,
                          const Na3DPoint& P) {
    const double den = dotProduct(n, D);
    if (!(std::fabs(den) >= 5e-7 * n.length() * D.length())) return false;
    const double tt = dotProduct(n, P - O) / den;
    if (!(tt >= 0)) return false;
    t = tt;
    return true;
}
