#pragma once
// Mesh figures for the tests: built from triangles, with texture records and materials that
// the checks can recognise.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/Na3DViewMaterial.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaTriangleTexCoords.h"

namespace mesh_test {

using Tris = std::vector<Na3DTriangle>;

inline Tris gridTris(int nx, int ny, double size = 1.0, double z = 0) {
    Tris out;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const Na3DPoint a(i * size, j * size, z), b((i + 1) * size, j * size, z),
                c((i + 1) * size, (j + 1) * size, z), d(i * size, (j + 1) * size, z);
            out.emplace_back(a, b, c);
            out.emplace_back(a, c, d);
        }
    return out;
}

inline Tris cubeTris(double x = 0, double y = 0, double z = 0, double s = 1) {
    const Na3DPoint c[8] = {
        {x, y, z},     {x + s, y, z},     {x + s, y + s, z},     {x, y + s, z},
        {x, y, z + s}, {x + s, y, z + s}, {x + s, y + s, z + s}, {x, y + s, z + s}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    Tris out;
    for (const auto& q : quads) {
        out.emplace_back(c[q[0]], c[q[1]], c[q[2]]);
        out.emplace_back(c[q[0]], c[q[2]], c[q[3]]);
    }
    return out;
}

inline NaTPolyMesh* solidOf(const Tris& tris, bool lock = true) {
    auto* s = new NaTPolyMesh;
    for (const Na3DTriangle& t : tris) s->addTriangle(t, 0);
    if (lock) s->lock();
    return s;
}

inline std::unique_ptr<Na3DViewTPolyMesh> meshOf(const Tris& tris, Na3DViewMaterial* m = nullptr) {
    auto f = std::make_unique<Na3DViewTPolyMesh>();
    f->setGeometry(solidOf(tris));
    f->setMaterial(m);
    return f;
}

// A record whose coordinates name the triangle: u = (i, i + 0.1, i + 0.2), v = (0, 1, 2).
inline NaTriangleTexCoords* record(NaOpenGLTexture* t, int i) {
    auto* r = new NaTriangleTexCoords;
    r->texture = t;
    for (int k = 0; k < 3; ++k) {
        r->u[k] = static_cast<float>(i + 0.1 * k);
        r->v[k] = static_cast<float>(k);
    }
    return r;
}

// A channel with the naming record of every triangle (null where `skip` says).
inline Na3DViewTPolyMesh::TexList* channel(NaOpenGLTexture* t, int n, std::vector<int> nulls = {}) {
    auto* list = new Na3DViewTPolyMesh::TexList;
    for (int i = 0; i < n; ++i) {
        const bool isNull = std::find(nulls.begin(), nulls.end(), i) != nulls.end();
        list->push_back(isNull ? nullptr : record(t, i));
    }
    return list;
}

// The triangle a record names (-1 for none).
inline int namedBy(const NaTriangleTexCoords* r) {
    return r ? static_cast<int>(std::lround(r->u[0])) : -1;
}

inline NaOpenGLTexture* fakeTexture(int k) {
    return reinterpret_cast<NaOpenGLTexture*>(static_cast<uintptr_t>(0x1000 * k));
}

inline std::vector<double> positions(const NaTPolyMesh& m) {
    std::vector<double> out;
    for (int i = 0; i < m.getPointCount(); ++i) {
        const Na3DPoint* p = m.getPoint(i);
        out.insert(out.end(), {p->x, p->y, p->z});
    }
    return out;
}

// A mesh figure that counts its change brackets: a tool must open and close each exactly once.
class CountingMesh : public Na3DViewTPolyMesh {
public:
    void beginChange() override {
        ++begins;
        Na3DViewTPolyMesh::beginChange();
    }
    void endChange() override {
        ++ends;
        Na3DViewTPolyMesh::endChange();
    }
    int begins = 0, ends = 0;
};

// Corner positions of every triangle, in order.
inline std::vector<double> cornerList(const NaTPolyMesh& m) {
    std::vector<double> out;
    for (int i = 0; i < m.getTriangleCount(); ++i) {
        Na3DTriangle t;
        m.getTriangle(t, i);
        for (const Na3DPoint* p : {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()})
            out.insert(out.end(), {p->x, p->y, p->z});
    }
    return out;
}

// Point index of corner k of every triangle.
inline std::vector<int> cornerIndices(const NaTPolyMesh& m) {
    std::vector<int> a, b, c, out;
    m.GetTriangleIndices(a, b, c);
    for (size_t i = 0; i < a.size(); ++i) out.insert(out.end(), {a[i], b[i], c[i]});
    return out;
}

// The volume a closed mesh bounds (negative when its faces point inwards).
inline double volumeOf(const NaTPolyMesh& s) {
    double v = 0;
    for (int i = 0; i < s.getTriangleCount(); ++i) {
        Na3DTriangle t;
        s.getTriangle(t, i);
        v += dotProduct(crossProduct(t.getPoint1() - t.getPoint0(), t.getPoint2() - t.getPoint0()),
                        t.getPoint0());
    }
    return v / 6.0;
}

}  // namespace mesh_test
