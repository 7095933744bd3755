#pragma once
// Small helpers shared by the NURBS sources: raw coordinate access to homogeneous points and the
// validation rules of curve and surface data. Internal to src/nurbs.

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Na2DHPoint.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"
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

// The box of the Cartesian control points in the order max x, y, z, min x, y, z (curves and
// surfaces lie inside the hull of their control points).
inline void controlPointBox(const std::vector<Na3DHPoint>& points, double* box) {
    box[0] = box[1] = box[2] = -NaHugeValue;
    box[3] = box[4] = box[5] = NaHugeValue;
    for (const Na3DHPoint& h : points) {
        for (int c = 0; c < 3; ++c) {
            const double v = h[c] / h[3];
            box[c] = std::max(box[c], v);
            box[c + 3] = std::min(box[c + 3], v);
        }
    }
}

// A stored box handed out; an empty object has the zero box.
inline void readBox(const double* box, bool empty, double& maxX, double& maxY, double& maxZ,
                    double& minX, double& minY, double& minZ) {
    if (empty) {
        maxX = maxY = maxZ = minX = minY = minZ = 0.0;
        return;
    }
    maxX = box[0];
    maxY = box[1];
    maxZ = box[2];
    minX = box[3];
    minY = box[4];
    minZ = box[5];
}

// The box of the control points after the transform m.
inline void controlPointBox(const std::vector<Na3DHPoint>& points, const Na3DTMatrix& m,
                            double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                            double& minZ) {
    maxX = maxY = maxZ = -NaHugeValue;
    minX = minY = minZ = NaHugeValue;
    for (const Na3DHPoint& h : points) {
        Na3DPoint q(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
        m.transformPoint(q, q);
        maxX = std::max(maxX, q.x);
        maxY = std::max(maxY, q.y);
        maxZ = std::max(maxZ, q.z);
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
        minZ = std::min(minZ, q.z);
    }
}

// Transforms the Cartesian positions and keeps each weight.
inline void transformControlPoints(std::vector<Na3DHPoint>& points, const Na3DTMatrix& m) {
    for (Na3DHPoint& h : points) {
        const double w = h[3];
        Na3DPoint q(h[0] / w, h[1] / w, h[2] / w);
        m.transformPoint(q, q);
        h = Na3DHPoint(q.x * w, q.y * w, q.z * w, w);
    }
}

}  // namespace NaNurbsDetail
