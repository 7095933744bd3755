#pragma once

// Small control meshes shared by the subdivision tests.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "subdiv/kernel/Na3DSubdivSurface.h"
#include "subdiv/kernel/NaSubdivValidate.h"

namespace subdivtest {

struct MeshData {
    std::vector<Na3DPoint> points;
    std::vector<std::vector<int>> faces;
};

// The unit cube [0,1]^3, six quads facing outwards.
inline MeshData cube() {
    return {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};
}

// A regular-ish tetrahedron, outward triangles.
inline MeshData tetrahedron() {
    return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
            {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}}};
}

// An n x n grid of unit quads in the plane z = 0, counter-clockwise seen from +z.
inline MeshData grid(int n) {
    MeshData m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m.points.emplace_back(i, j, 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            m.faces.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    return m;
}

// A mesh with the given data and channel count; fails the test when it is refused.
inline std::unique_ptr<Na3DSubdivSurface> make(const MeshData& d, int channels = 0) {
    auto s = std::make_unique<Na3DSubdivSurface>(channels);
    EXPECT_TRUE(s->setFaceData(d.points, d.faces, {}, {}));
    return s;
}

template <class M>
::testing::AssertionResult valid(const M& m) {
    std::string why;
    if (naValidateSubdivSurface(m, &why)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
}

inline std::vector<NaHalfEdgeStructBase_Vertex*> vertices(const NaHalfEdgeStructBase& m) {
    std::vector<NaHalfEdgeStructBase_Vertex*> v;
    for (auto* e = m.firstVertex(); e; e = e->next) v.push_back(e);
    return v;
}
inline std::vector<NaHalfEdgeStructBase_HalfEdge*> halfEdges(const NaHalfEdgeStructBase& m) {
    std::vector<NaHalfEdgeStructBase_HalfEdge*> v;
    for (auto* e = m.firstHalfEdge(); e; e = e->next) v.push_back(e);
    return v;
}
inline std::vector<NaHalfEdgeStructBase_Face*> faces(const NaHalfEdgeStructBase& m) {
    std::vector<NaHalfEdgeStructBase_Face*> v;
    for (auto* e = m.firstFace(); e; e = e->next) v.push_back(e);
    return v;
}

inline bool near(const Na3DPoint& a, const Na3DPoint& b, double tol = 1e-9) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
           std::fabs(a.z - b.z) <= tol;
}

}  // namespace subdivtest
