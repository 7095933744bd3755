#pragma once
// The reduction benchmarks' peer: CGAL's edge collapse with the Garland-Heckbert plane quadrics
// (for cost and placement), built only where CGAL and Eigen are found.

#ifdef VELMORA_HAVE_CGAL_EIGEN
#include <chrono>
#include <cstddef>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"

// The peer's headers copy Eigen matrices the compiler cannot prove initialised once inlined here;
// the warning is about their code, not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Count_ratio_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_policies.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>
#pragma GCC diagnostic pop

// The triangles (three corner indices each into `points`) reduced to `fraction` of their edges,
// which on a closed mesh is that share of the triangles; `seconds` gets the time of the
// collapse alone.
inline std::vector<Na3DTriangle> benchCgalReduction(const std::vector<Na3DPoint>& points,
                                                    const std::vector<unsigned>& corners,
                                                    double fraction, double* seconds = nullptr) {
    using Kernel = CGAL::Simple_cartesian<double>;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
    namespace SMS = CGAL::Surface_mesh_simplification;
    Mesh mesh;
    std::vector<Mesh::Vertex_index> v;
    v.reserve(points.size());
    for (const Na3DPoint& p : points) v.push_back(mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        mesh.add_face(v[corners[i]], v[corners[i + 1]], v[corners[i + 2]]);
    const auto t0 = std::chrono::steady_clock::now();
    SMS::Count_ratio_stop_predicate<Mesh> stop(fraction);
    SMS::GarlandHeckbert_plane_policies<Mesh, Kernel> policies(mesh);
    SMS::edge_collapse(
        mesh, stop,
        CGAL::parameters::get_cost(policies.get_cost()).get_placement(policies.get_placement()));
    if (seconds)
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::vector<Na3DTriangle> result;
    for (Mesh::Face_index f : mesh.faces()) {
        Na3DPoint c[3];
        int k = 0;
        for (Mesh::Vertex_index w : mesh.vertices_around_face(mesh.halfedge(f))) {
            const Kernel::Point_3& q = mesh.point(w);
            if (k < 3) c[k] = Na3DPoint(q.x(), q.y(), q.z());
            ++k;
        }
        result.emplace_back(c[0], c[1], c[2]);
    }
    return result;
}
#endif
