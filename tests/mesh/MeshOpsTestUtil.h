#pragma once
// Shapes and checks shared by the tests of the large mesh operations.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mesh/NaTPolyMesh.h"
#include "mesh/SolidShapes.h"

namespace mesh_ops {

using solid_shapes::Tris;

// A flat n x n grid of unit squares in the plane z = 0 (two triangles per square, facing +z).
inline Tris grid(int n, double size = 1.0) {
    Tris out;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const Na3DPoint a(i * size, j * size, 0), b((i + 1) * size, j * size, 0),
                c((i + 1) * size, (j + 1) * size, 0), d(i * size, (j + 1) * size, 0);
            out.emplace_back(a, b, c);
            out.emplace_back(a, c, d);
        }
    return out;
}

inline NaTPolyMesh make(const Tris& tris) {
    NaTPolyMesh m;
    solid_shapes::build(m, tris);
    return m;
}

// Every position bit for bit.
inline std::vector<double> positions(const NaTSolidBase<char>& m) {
    std::vector<double> out;
    for (int i = 0; i < m.getPointCount(); ++i) {
        const Na3DPoint* p = m.getPoint(i);
        out.insert(out.end(), {p->x, p->y, p->z});
    }
    return out;
}

inline bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

inline std::vector<Na3DTriangle> triangles(const NaTSolidBase<char>& m) {
    std::vector<Na3DTriangle> out(m.getTriangleCount());
    for (int i = 0; i < m.getTriangleCount(); ++i) m.getTriangle(out[i], i);
    return out;
}

inline double area(const NaTSolidBase<char>& m) {
    double a = 0;
    for (const Na3DTriangle& t : triangles(m)) a += t.getArea();
    return a;
}

#define EXPECT_VALID(m) EXPECT_EQ((m).checkConsistency(), "")

}  // namespace mesh_ops
