#pragma once

// The cube of the hidden-line tests (corners -1..1, as mesh_test::cubeTris(-1, -1, -1, 2) builds
// it) and which of its edges a camera sees: an edge is seen when a face beside it faces the
// viewer, that is when the eye ray to the face's centre runs against the face's normal.

#include <algorithm>
#include <array>
#include <vector>

#include "document/NaViewCamera.h"
#include "figures/mesh/MeshTestUtil.h"

namespace hidden_line_test {

inline mesh_test::Tris cubeTriangles() {
    return mesh_test::cubeTris(-1, -1, -1, 2);
}

// An edge from corner a to corner b, in the camera's window pixels.
struct CubeEdge {
    int a, b;
    double x0, y0, x1, y1;
    bool seen;
};

inline std::vector<CubeEdge> cubeEdgesSeenBy(const NaViewCamera& camera) {
    const Na3DPoint corners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    struct Face {
        std::array<int, 4> corners;
        Na3DPoint normal;
    };
    const Face faces[6] = {{{0, 3, 2, 1}, {0, 0, -1}}, {{4, 5, 6, 7}, {0, 0, 1}},
                           {{0, 1, 5, 4}, {0, -1, 0}}, {{2, 3, 7, 6}, {0, 1, 0}},
                           {{1, 2, 6, 5}, {1, 0, 0}},  {{0, 4, 7, 3}, {-1, 0, 0}}};
    bool facing[6];
    for (int i = 0; i < 6; ++i) {
        Na3DPoint centre;
        for (int k : faces[i].corners) centre = centre + corners[k] * 0.25;
        double x, y;
        camera.worldToScreen(x, y, centre);
        Na3DSegment ray;
        camera.screenToRay(ray, x, y);
        facing[i] = dotProduct(faces[i].normal, ray.getPoint1() - ray.getPoint0()) < 0;
    }
    std::vector<CubeEdge> edges;
    for (int a = 0; a < 8; ++a) {
        for (int b = a + 1; b < 8; ++b) {
            // Corners that differ in one coordinate make an edge.
            const Na3DPoint d = corners[b] - corners[a];
            if ((d.x != 0) + (d.y != 0) + (d.z != 0) != 1) continue;
            CubeEdge e{a, b, 0, 0, 0, 0, false};
            for (int i = 0; i < 6; ++i) {
                const auto& c = faces[i].corners;
                if (std::find(c.begin(), c.end(), a) != c.end() &&
                    std::find(c.begin(), c.end(), b) != c.end())
                    e.seen = e.seen || facing[i];
            }
            camera.worldToScreen(e.x0, e.y0, corners[a]);
            camera.worldToScreen(e.x1, e.y1, corners[b]);
            edges.push_back(e);
        }
    }
    return edges;
}

}  // namespace hidden_line_test
