#pragma once
// Helpers of the add-tool tests: solids built from a generator's triangles, their volume, and
// point comparisons with a tolerance.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"
#include "tools/add/NaTriangleSink.h"

namespace tools_test {

inline std::unique_ptr<NaTPolyMesh> lockedSolid(const NaTriangleList& list) {
    auto solid = std::make_unique<NaTPolyMesh>();
    for (const Na3DTriangle& t : list.triangles) solid->addTriangle(t, 0);
    solid->lock();
    return solid;
}

// The signed volume enclosed by the triangles (positive when they face outwards).
inline double volumeOf(const NaTriangleList& list) {
    double v = 0;
    for (const Na3DTriangle& t : list.triangles)
        v += dotProduct(t.getPoint0(), crossProduct(t.getPoint1(), t.getPoint2())) / 6;
    return v;
}

inline ::testing::AssertionResult near(const Na3DPoint& a, const Na3DPoint& b, double tol = 1e-6) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace tools_test
