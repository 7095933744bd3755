#pragma once
// Shapes shared by the mesh tests: closed solids with known volumes and a library of awkward
// inputs (open, non-manifold, degenerate, coplanar, duplicate points).

#include <cmath>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTSolidBase.h"

namespace solid_shapes {

using Tris = std::vector<Na3DTriangle>;

// Axis-aligned box, two triangles per face, counter-clockwise seen from outside.
inline Tris box(const Na3DPoint& lo, const Na3DPoint& hi) {
    const Na3DPoint c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                            {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                            {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    Tris out;
    for (const auto& q : quads) {
        out.emplace_back(c[q[0]], c[q[1]], c[q[2]]);
        out.emplace_back(c[q[0]], c[q[2]], c[q[3]]);
    }
    return out;
}

inline Tris unitCube(double x = 0, double y = 0, double z = 0) {
    return box({x, y, z}, {x + 1, y + 1, z + 1});
}

inline Tris octahedron() {
    const Na3DPoint px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    return {{pz, px, py}, {pz, py, nx}, {pz, nx, ny}, {pz, ny, px},
            {nz, py, px}, {nz, nx, py}, {nz, ny, nx}, {nz, px, ny}};
}

// Latitude-longitude sphere: 2 * lon * (lat - 1) triangles, outward.
inline Tris sphere(const Na3DPoint& c, double r, int lat, int lon) {
    auto at = [&](int i, int j) {
        if (i == 0) return Na3DPoint(c.x, c.y, c.z + r);
        if (i == lat) return Na3DPoint(c.x, c.y, c.z - r);
        const double th = M_PI * i / lat, ph = 2 * M_PI * (j % lon) / lon;
        return Na3DPoint(c.x + r * std::sin(th) * std::cos(ph),
                         c.y + r * std::sin(th) * std::sin(ph), c.z + r * std::cos(th));
    };
    Tris out;
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            const Na3DPoint a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            if (i != 0) out.emplace_back(a, b, e);
            if (i != lat - 1) out.emplace_back(e, b, d);
        }
    return out;
}

// A cone stage of k sectors: its bottom ring of radius rb at height z, its top ring of radius
// rt at z + h, turned by `turn` sectors, both caps fanned from their centres.
inline Tris coneStage(int k, double rb, double rt, double z, double h, double turn) {
    auto ring = [&](double r, int i, double at) {
        const double a = 2 * M_PI * ((i % k) + turn) / k;
        return Na3DPoint(r * std::cos(a), r * std::sin(a), at);
    };
    const Na3DPoint bottom(0, 0, z), top(0, 0, z + h);
    Tris out;
    for (int i = 0; i < k; ++i) {
        const Na3DPoint b0 = ring(rb, i, z), b1 = ring(rb, i + 1, z);
        const Na3DPoint t0 = ring(rt, i, z + h), t1 = ring(rt, i + 1, z + h);
        out.emplace_back(b0, b1, t0);
        out.emplace_back(b1, t1, t0);
        out.emplace_back(t0, t1, top);
        out.emplace_back(b1, b0, bottom);
    }
    return out;
}

inline Tris reversed(Tris t) {
    for (Na3DTriangle& x : t) x = Na3DTriangle(x.getPoint0(), x.getPoint2(), x.getPoint1());
    return t;
}

inline Tris joined(Tris a, const Tris& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <typename S>
int build(S& s, const Tris& tris, bool lock = true) {
    int added = 0;
    for (const Na3DTriangle& t : tris) added += s.addTriangle(t, {}) ? 1 : 0;
    if (lock) s.lock();
    return added;
}

// Signed volume of a solid's triangles.
template <typename T>
double volume(const NaTSolidBase<T>& s) {
    double v = 0;
    for (int i = 0; i < s.getTriangleCount(); ++i) {
        Na3DTriangle t;
        s.getTriangle(t, i);
        v += dotProduct(crossProduct(t.getPoint1() - t.getPoint0(), t.getPoint2() - t.getPoint0()),
                        t.getPoint0());
    }
    return v / 6.0;
}

// Awkward inputs.
struct Awkward {
    const char* name;
    Tris tris;
};

inline std::vector<Awkward> awkwardInputs() {
    Tris openBox = unitCube();
    openBox.pop_back();
    openBox.pop_back();
    // Three triangles on one edge (non-manifold edge) and two cubes meeting in one edge.
    Tris book = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                 {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}},
                 {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
    Tris edgeCubes = joined(unitCube(), unitCube(1, 1, 0));
    Tris vertexCubes = joined(unitCube(), unitCube(1, 1, 1));
    // Degenerate: a zero-length side, a zero-area sliver with three distinct points, corners
    // within 1e-8.
    Tris degenerate = {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
                       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                       {{0, 0, 0}, {1e-8, 0, 0}, {0, 1, 0}}};
    // The same cube given twice: every edge meets two open sides of one direction.
    Tris duplicate = joined(unitCube(), unitCube());
    // Two boxes sharing the plane z = 1 over part of a face.
    Tris coplanar = joined(unitCube(), box({0.5, 0.5, 1}, {1.5, 1.5, 2}));
    return {{"open box", openBox},
            {"non-manifold edge", book},
            {"cubes sharing an edge", edgeCubes},
            {"cubes sharing a vertex", vertexCubes},
            {"degenerate", degenerate},
            {"duplicate cube", duplicate},
            {"coplanar boxes", coplanar}};
}

}  // namespace solid_shapes
