#pragma once
// Small helpers shared by the NURBS sources: raw coordinate access to homogeneous points and the
// validation rules of curve and surface data. Internal to src/nurbs.

#include <cmath>
#include <vector>

#include "foundation/Na2DHPoint.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/NaConstants.h"

namespace NaNurbsDetail {

inline void load(const Na3DHPoint& p, double* a) {
    a[0] = p[0];
    a[1] = p[1];
    a[2] = p[2];
    a[3] = p[3];
}
inline void load(const Na2DHPoint& p, double* a) {
    a[0] = p[0];
    a[1] = p[1];
    a[2] = p[2];
}
inline double weight(const Na3DHPoint& p) {
    return p[3];
}
inline double weight(const Na2DHPoint& p) {
    return p[2];
}
inline Na3DHPoint makeH(const double* a) {
    return Na3DHPoint(a[0], a[1], a[2], a[3]);
}
inline Na2DHPoint makeH2(const double* a) {
    return Na2DHPoint(a[0], a[1], a[2]);
}

// A control point is usable when all its coordinates are finite and its weight is above
// NaEpsilon; rational evaluation divides by the weight.
template <class P, int Dim>
bool pointsUsable(const std::vector<P>& pts) {
    double a[4];
    for (const P& p : pts) {
        load(p, a);
        for (int i = 0; i < Dim; ++i)
            if (!std::isfinite(a[i])) return false;
        if (!(a[Dim - 1] > NaEpsilon)) return false;
    }
    return true;
}

// Count rules of one curve or surface direction: n >= 1, p >= 1; open: N = n + p + 1;
// closed: N >= n + p + 1 and n >= p.
inline bool countsValid(int N, int n, int p, bool closed) {
    if (p < 1 || n < 1) return false;
    if (closed) return N >= n + p + 1 && n >= p;
    return N == n + p + 1;
}

// Index of control point (i mod n) for any integer i.
inline int wrap(int i, int n) {
    const int r = i % n;
    return r < 0 ? r + n : r;
}

}  // namespace NaNurbsDetail
