#pragma once

// A plain uniform Catmull-Clark subdivision of a closed polygon mesh over flat index arrays, the
// yardstick of the display refinement: adjacency tables are built once per level by sorting the
// edges, then face, edge and vertex points are computed in single loops. Vertex normals are the
// normalised sums of the quads' diagonal cross products around each vertex.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct NaRefMesh {
    std::vector<double> p;   // x, y, z per vertex
    std::vector<int> start;  // face f's corners are corner[start[f] .. start[f + 1])
    std::vector<int> corner;
    std::vector<double> normal;  // x, y, z per vertex, after computeNormals

    int vertexCount() const { return static_cast<int>(p.size() / 3); }
    int faceCount() const { return static_cast<int>(start.size()) - 1; }
};

// The mesh's points as a modeller's point type (built from x, y, z), and its faces as corner
// lists: the form the control meshes take them in.
template <class Point>
std::vector<Point> naRefPoints(const NaRefMesh& m) {
    std::vector<Point> points;
    points.reserve(m.p.size() / 3);
    for (size_t i = 0; i < m.p.size(); i += 3) points.emplace_back(m.p[i], m.p[i + 1], m.p[i + 2]);
    return points;
}
inline std::vector<std::vector<int>> naRefFaceLists(const NaRefMesh& m) {
    std::vector<std::vector<int>> faces;
    faces.reserve(static_cast<size_t>(m.faceCount()));
    for (int f = 0; f < m.faceCount(); ++f)
        faces.emplace_back(m.corner.begin() + m.start[f], m.corner.begin() + m.start[f + 1]);
    return faces;
}

// One step of a closed mesh: vertices become old vertices, then edge points, then face points.
inline NaRefMesh naRefCatmullClark(const NaRefMesh& m) {
    const int V = m.vertexCount(), F = m.faceCount();
    // Edges: one record per corner, sorted by their vertex pair.
    struct HalfRec {
        uint64_t key;
        int face;
        int corner;
    };
    std::vector<HalfRec> hr;
    hr.reserve(m.corner.size());
    for (int f = 0; f < F; ++f)
        for (int k = m.start[f]; k < m.start[f + 1]; ++k) {
            const int a = m.corner[k];
            const int b = m.corner[k + 1 == m.start[f + 1] ? m.start[f] : k + 1];
            const uint64_t lo = static_cast<uint64_t>(std::min(a, b)),
                           hi = static_cast<uint64_t>(std::max(a, b));
            hr.push_back({(lo << 32) | hi, f, k});
        }
    std::sort(hr.begin(), hr.end(),
              [](const HalfRec& x, const HalfRec& y) { return x.key < y.key; });
    std::vector<int> edgeOfCorner(m.corner.size());
    std::vector<int> edgeFaces;  // two per edge
    std::vector<uint64_t> edgeKey;
    for (size_t i = 0; i < hr.size();) {
        const int e = static_cast<int>(edgeKey.size());
        edgeKey.push_back(hr[i].key);
        edgeFaces.push_back(hr[i].face);
        edgeOfCorner[static_cast<size_t>(hr[i].corner)] = e;
        size_t j = i + 1;
        if (j < hr.size() && hr[j].key == hr[i].key) {
            edgeFaces.push_back(hr[j].face);
            edgeOfCorner[static_cast<size_t>(hr[j].corner)] = e;
            ++j;
        } else {
            edgeFaces.push_back(hr[i].face);
        }
        i = j;
    }
    const int E = static_cast<int>(edgeKey.size());

    NaRefMesh out;
    out.p.assign(static_cast<size_t>(3 * (V + E + F)), 0.0);
    double* fp = &out.p[static_cast<size_t>(3 * (V + E))];
    for (int f = 0; f < F; ++f) {
        const int n = m.start[f + 1] - m.start[f];
        for (int k = m.start[f]; k < m.start[f + 1]; ++k)
            for (int c = 0; c < 3; ++c)
                fp[3 * f + c] += m.p[static_cast<size_t>(3 * m.corner[k] + c)];
        for (int c = 0; c < 3; ++c) fp[3 * f + c] /= n;
    }
    double* ep = &out.p[static_cast<size_t>(3 * V)];
    std::vector<double> q(static_cast<size_t>(3 * V), 0.0), r(static_cast<size_t>(3 * V), 0.0);
    std::vector<int> valence(static_cast<size_t>(V), 0);
    for (int e = 0; e < E; ++e) {
        const int a = static_cast<int>(edgeKey[e] >> 32),
                  b = static_cast<int>(edgeKey[e] & 0xFFFFFFFFu);
        const int f0 = edgeFaces[2 * e], f1 = edgeFaces[2 * e + 1];
        for (int c = 0; c < 3; ++c) {
            const double pa = m.p[static_cast<size_t>(3 * a + c)],
                         pb = m.p[static_cast<size_t>(3 * b + c)];
            ep[3 * e + c] = (pa + pb + fp[3 * f0 + c] + fp[3 * f1 + c]) * 0.25;
            r[static_cast<size_t>(3 * a + c)] += (pa + pb) * 0.5;
            r[static_cast<size_t>(3 * b + c)] += (pa + pb) * 0.5;
        }
        ++valence[static_cast<size_t>(a)];
        ++valence[static_cast<size_t>(b)];
    }
    for (int f = 0; f < F; ++f)
        for (int k = m.start[f]; k < m.start[f + 1]; ++k)
            for (int c = 0; c < 3; ++c)
                q[static_cast<size_t>(3 * m.corner[k] + c)] += fp[3 * f + c];
    for (int v = 0; v < V; ++v) {
        const double n = valence[static_cast<size_t>(v)];
        for (int c = 0; c < 3; ++c)
            out.p[static_cast<size_t>(3 * v + c)] =
                (q[static_cast<size_t>(3 * v + c)] / n +
                 2.0 * r[static_cast<size_t>(3 * v + c)] / n +
                 (n - 3.0) * m.p[static_cast<size_t>(3 * v + c)]) /
                n;
    }
    out.start.reserve(m.corner.size() + 1);
    out.corner.reserve(4 * m.corner.size());
    out.start.push_back(0);
    for (int f = 0; f < F; ++f) {
        const int b = m.start[f], n = m.start[f + 1] - b;
        for (int k = 0; k < n; ++k) {
            const int prev = b + (k + n - 1) % n;
            out.corner.push_back(m.corner[b + k]);
            out.corner.push_back(V + edgeOfCorner[static_cast<size_t>(b + k)]);
            out.corner.push_back(V + E + f);
            out.corner.push_back(V + edgeOfCorner[static_cast<size_t>(prev)]);
            out.start.push_back(static_cast<int>(out.corner.size()));
        }
    }
    return out;
}

inline void naRefComputeNormals(NaRefMesh& m) {
    m.normal.assign(m.p.size(), 0.0);
    const int F = m.faceCount();
    for (int f = 0; f < F; ++f) {
        const int* c = &m.corner[static_cast<size_t>(m.start[f])];
        const double* a = &m.p[static_cast<size_t>(3 * c[0])];
        const double* b = &m.p[static_cast<size_t>(3 * c[1])];
        const double* d = &m.p[static_cast<size_t>(3 * c[2])];
        const double* e = &m.p[static_cast<size_t>(3 * c[3])];
        const double u[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        const double v[3] = {e[0] - b[0], e[1] - b[1], e[2] - b[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) m.normal[static_cast<size_t>(3 * c[k] + i)] += n[i];
    }
    for (size_t v = 0; v < m.normal.size(); v += 3) {
        const double len = std::sqrt(m.normal[v] * m.normal[v] + m.normal[v + 1] * m.normal[v + 1] +
                                     m.normal[v + 2] * m.normal[v + 2]);
        if (len > 1e-12)
            for (int i = 0; i < 3; ++i) m.normal[v + static_cast<size_t>(i)] /= len;
    }
}

// The cube with n x n quads per side pushed onto the unit sphere (closed, outward).
inline NaRefMesh naRefSphereCage(int n) {
    NaRefMesh m;
    std::vector<int> ids;
    // Vertices indexed by integer lattice points on the cube's surface.
    const int s = n + 1;
    std::vector<int> index(static_cast<size_t>(s * s * s), -1);
    auto id = [&](int x, int y, int z) {
        int& i = index[static_cast<size_t>((x * s + y) * s + z)];
        if (i < 0) {
            i = m.vertexCount();
            const double px = 2.0 * x / n - 1, py = 2.0 * y / n - 1, pz = 2.0 * z / n - 1;
            const double len = std::sqrt(px * px + py * py + pz * pz);
            m.p.push_back(px / len);
            m.p.push_back(py / len);
            m.p.push_back(pz / len);
        }
        return i;
    };
    m.start.push_back(0);
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b) {
                    auto P = [&](int u, int v) {
                        int c[3];
                        c[axis] = side * n;
                        c[(axis + 1) % 3] = u;
                        c[(axis + 2) % 3] = v;
                        return id(c[0], c[1], c[2]);
                    };
                    int q[4] = {P(a, b), P(a + 1, b), P(a + 1, b + 1), P(a, b + 1)};
                    if (side == 0) std::swap(q[1], q[3]);
                    for (int k : q) m.corner.push_back(k);
                    m.start.push_back(static_cast<int>(m.corner.size()));
                }
    return m;
}
