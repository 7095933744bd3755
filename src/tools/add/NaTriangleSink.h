#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"

// Where a primitive generator puts its triangles: in the order they go into the solid, corners
// counter-clockwise seen from outside, already placed in world coordinates. A generator that
// supplies normals passes one unit normal per corner (world directions) with each triangle.
class NaTriangleSink {
public:
    virtual ~NaTriangleSink() = default;
    virtual void triangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) = 0;
    virtual void triangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c,
                          const Na3DPoint& na, const Na3DPoint& nb, const Na3DPoint& nc) = 0;
};

// A sink that keeps everything, for callers that look at the triangles themselves.
class NaTriangleList : public NaTriangleSink {
public:
    void triangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) override {
        triangles.emplace_back(a, b, c);
    }
    void triangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c, const Na3DPoint& na,
                  const Na3DPoint& nb, const Na3DPoint& nc) override {
        triangles.emplace_back(a, b, c);
        normals.push_back(na);
        normals.push_back(nb);
        normals.push_back(nc);
    }

    std::vector<Na3DTriangle> triangles;
    // Empty, or three per triangle when the generator supplies normals.
    std::vector<Na3DPoint> normals;
};
