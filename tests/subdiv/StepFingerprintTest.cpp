// The Catmull-Clark step and the linear split, bit for bit: every element the step makes, with
// its links, flags, sub-material, texture coordinates and the exact bits of its position, folded
// into one fingerprint per level. The fingerprints were taken from the step as it stands; a change
// that is meant to keep the results (a rearranged step, another order of work) must keep them.
// The meshes cover what the step treats apart: creases and cusps, borders, triangles and larger
// faces, a point without faces, texture coordinates on some channels of some faces, the step that
// moves only one face's corners, and a cage large enough for the passes to be shared among
// threads and the memory brought in on a helper thread.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "../../bench/ReferenceCatmullClark.h"
#include "subdiv/SubdivFixtures.h"
#include "subdiv/kernel/Na3DSubdivSurface_OneFace.h"

using namespace subdivtest;

namespace stepprint {

// FNV-1a over the bytes given, in order.
class Fold {
public:
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            m_h ^= b[i];
            m_h *= 1099511628211ull;
        }
    }
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof(v));
    }
    uint64_t value() const { return m_h; }

private:
    uint64_t m_h = 14695981039346656037ull;
};

// Elements by their place in their list (-1 for none).
template <class E>
std::unordered_map<const E*, int64_t> numbered(const E* first) {
    std::unordered_map<const E*, int64_t> at;
    size_t n = 0;
    for (const E* e = first; e; e = e->next) ++n;
    at.reserve(n);
    int64_t i = 0;
    for (const E* e = first; e; e = e->next) at.emplace(e, i++);
    return at;
}
template <class E>
int64_t placeOf(const std::unordered_map<const E*, int64_t>& at, const E* e) {
    if (!e) return -1;
    const auto it = at.find(e);
    return it == at.end() ? -2 : it->second;
}

uint64_t fingerprint(const Na3DSubdivSurface& s) {
    using V = NaHalfEdgeStructBase_Vertex;
    using H = NaHalfEdgeStructBase_HalfEdge;
    using F = NaHalfEdgeStructBase_Face;
    const auto vAt = numbered<V>(s.firstVertex());
    const auto hAt = numbered<H>(s.firstHalfEdge());
    const auto fAt = numbered<F>(s.firstFace());
    Fold fold;
    fold.add(static_cast<int64_t>(vAt.size()));
    fold.add(static_cast<int64_t>(hAt.size()));
    fold.add(static_cast<int64_t>(fAt.size()));
    for (const V* v = s.firstVertex(); v; v = v->next) {
        const Na3DPoint& p = Na3DHalfEdgeStruct::pos(v);
        fold.add(p.x);
        fold.add(p.y);
        fold.add(p.z);
        fold.add(Na3DSubdivSurface::sv(v)->cusp);
        fold.add(placeOf(hAt, v->halfEdge));
    }
    for (const H* h = s.firstHalfEdge(); h; h = h->next) {
        fold.add(placeOf(vAt, h->origin));
        fold.add(placeOf(hAt, h->twin));
        fold.add(placeOf(hAt, h->prevInLoop));
        fold.add(placeOf(hAt, h->nextInLoop));
        fold.add(placeOf(fAt, h->face));
        fold.add(Na3DSubdivSurface::se(h)->crease);
    }
    for (const F* f = s.firstFace(); f; f = f->next) {
        const auto* q = Na3DSubdivSurface::sf(f);
        fold.add(placeOf(hAt, f->halfEdge));
        fold.add(static_cast<int64_t>(q->cornerCount));
        fold.add(q->subMaterial);
        fold.add(static_cast<int64_t>(q->texData.size()));
        for (const auto& t : q->texData) {
            fold.add(static_cast<bool>(t));
            if (!t) continue;
            fold.add(t->texture);
            fold.add(static_cast<int64_t>(t->u.size()));
            for (float u : t->u) fold.add(u);
            for (float v : t->v) fold.add(v);
        }
    }
    return fold.value();
}

// Both halves of the edges chosen, and the vertices chosen, marked.
void crease(Na3DSubdivSurface& s, const std::function<bool(int)>& edge) {
    int k = 0;
    for (auto* h : halfEdges(s))
        if (edge(k++) && h->twin)
            Na3DSubdivSurface::se(h)->crease = Na3DSubdivSurface::se(h->twin)->crease = 1;
}
void cusp(Na3DSubdivSurface& s, const std::function<bool(int)>& vertex) {
    int k = 0;
    for (auto* v : vertices(s))
        if (vertex(k++)) Na3DSubdivSurface::sv(v)->cusp = 1;
}

// Texture coordinates in some channels of some faces (every face has its array, most of them
// with every entry empty), and a sub-material per face.
std::vector<NaSubdivTexArray> someTexCoords(const MeshData& d, int channels) {
    std::vector<NaSubdivTexArray> tex(d.faces.size());
    for (size_t f = 0; f < tex.size(); ++f) {
        tex[f].resize(static_cast<size_t>(channels));
        if (f % 3 == 2) continue;
        const size_t n = d.faces[f].size();
        for (int c = 0; c < channels; ++c) {
            if ((f + static_cast<size_t>(c)) % 2) continue;
            std::vector<float> u(n), v(n);
            for (size_t k = 0; k < n; ++k) {
                u[k] = 0.1f * static_cast<float>(f + k) + 0.03f * static_cast<float>(c);
                v[k] = 0.7f * static_cast<float>(k) - 0.11f * static_cast<float>(f);
            }
            tex[f][static_cast<size_t>(c)] = std::make_unique<Na3DSubdivSurface_TexData>(
                static_cast<int64_t>(100 + f), std::move(u), std::move(v));
        }
    }
    return tex;
}
std::vector<int64_t> subMaterials(const MeshData& d) {
    std::vector<int64_t> sub(d.faces.size());
    for (size_t f = 0; f < sub.size(); ++f) sub[f] = static_cast<int64_t>(f % 4) << 33 | 7;
    return sub;
}

// Faces of three to six corners around shared edges, with an open border and one point that no
// face uses, off the plane so that every rule moves something.
MeshData mixedFaces() {
    return {
        {{0, 0, 0},
         {1, 0, 0.2},
         {0, 1, 0.1},
         {2, 0, 0},
         {2, 1, 0.3},
         {3, 0, -0.2},
         {4, 0.5, 0},
         {3, 1, 0.4},
         {1, 2, 0.5},
         {2.5, 2, 0},
         {0.5, 3, -0.3},
         {-1, 1.5, 0.2},
         {9, 9, 9}},
        {{0, 1, 2}, {1, 3, 4, 2}, {3, 5, 6, 7, 4}, {2, 4, 7, 9, 8}, {2, 8, 10, 11}, {0, 2, 11}}};
}

// A closed mesh of faces of three, four and six corners: a hexagonal prism with one cap fanned
// into triangles.
MeshData hexPrism() {
    MeshData m;
    for (int z = 0; z < 2; ++z)
        for (int i = 0; i < 6; ++i) {
            const double a = 3.14159265358979323846 / 3 * i;
            m.points.emplace_back(std::cos(a) * (1 + 0.1 * i), std::sin(a), z * (1.5 + 0.05 * i));
        }
    m.points.emplace_back(0.1, -0.2, -0.4);  // the fan's centre, below the bottom cap
    m.faces.push_back({6, 7, 8, 9, 10, 11});
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        m.faces.push_back({i, j, j + 6, i + 6});
        m.faces.push_back({12, j, i});
    }
    return m;
}

struct Case {
    std::string name;
    // Makes the mesh and runs `levels` steps, calling back after each.
    std::function<void(const std::function<void(const Na3DSubdivSurface&)>&)> run;
    std::vector<uint64_t> want;  // one per level
};

std::function<void(const std::function<void(const Na3DSubdivSurface&)>&)> steps(
    std::function<std::unique_ptr<Na3DSubdivSurface>()> make, int levels, bool smooth = true) {
    return [make, levels, smooth](const std::function<void(const Na3DSubdivSurface&)>& after) {
        const std::unique_ptr<Na3DSubdivSurface> s = make();
        for (int l = 0; l < levels; ++l) {
            if (smooth)
                s->subdivideOnce();
            else
                s->splitFacesLinear();
            after(*s);
        }
    };
}

}  // namespace stepprint

TEST(CatmullClarkFingerprint, StepsKeepTheirResultsBitForBit) {
    using namespace stepprint;
    const auto cubeWithCreases = [] {
        auto s = make(cube());
        crease(*s, [](int k) { return k % 5 == 0; });
        cusp(*s, [](int k) { return k == 6; });
        return s;
    };
    const auto texturedGrid = [] {
        const MeshData d = grid(4);
        auto s = std::make_unique<Na3DSubdivSurface>(3);
        EXPECT_TRUE(s->setFaceData(d.points, d.faces, someTexCoords(d, 3), subMaterials(d)));
        crease(*s, [](int k) { return k % 7 == 3; });
        return s;
    };
    const auto mixed = [] {
        const MeshData d = mixedFaces();
        auto s = std::make_unique<Na3DSubdivSurface>(2);
        EXPECT_TRUE(s->setFaceData(d.points, d.faces, someTexCoords(d, 2), subMaterials(d)));
        crease(*s, [](int k) { return k == 4 || k == 9; });
        cusp(*s, [](int k) { return k == 4; });
        return s;
    };
    const auto prism = [] {
        auto s = make(hexPrism());
        crease(*s, [](int k) { return k < 6; });  // around the top cap
        return s;
    };
    const auto largeCage = [] {
        const NaRefMesh ref = naRefSphereCage(40);
        auto s = std::make_unique<Na3DSubdivSurface>(1);
        EXPECT_TRUE(s->setFaceData(naRefPoints<Na3DPoint>(ref), naRefFaceLists(ref), {}, {}));
        crease(*s, [](int k) { return k % 11 == 0; });
        cusp(*s, [](int k) { return k % 17 == 0; });
        return s;
    };
    const std::vector<Case> cases = {
        {"cube with creases and a cusp",
         steps(cubeWithCreases, 3),
         {0x1af2c6d2233a8af0ull, 0x13da1f370b98310ull, 0x4f9d5939cf35a9ceull}},
        {"tetrahedron",
         steps([] { return make(tetrahedron()); }, 3),
         {0xd715335ce58ab1d3ull, 0xd0936c543827341cull, 0xd6e4bb9bb9597152ull}},
        {"open grid with texture coordinates",
         steps(texturedGrid, 2),
         {0xaa0896d12ec7aa64ull, 0x9130aa3c83bb7d3cull}},
        {"faces of three to six corners, a border and a lone point",
         steps(mixed, 3),
         {0x79c6a233ee3fb8f6ull, 0x52159c2c3f018c3dull, 0x1dc46f09b2f56f98ull}},
        {"hexagonal prism with a fanned cap",
         steps(prism, 2),
         {0x69def8a959971779ull, 0x5a8ee5785cc26cbcull}},
        {"linear split of mixed faces",
         steps(mixed, 2, false),
         {0x6129f3e0c3f5e4full, 0x175c542437b2f04ull}},
        {"linear split of the textured grid",
         steps(texturedGrid, 1, false),
         {0xa5e67975e2888625ull}},
        {"large cage shared among threads",
         steps(largeCage, 2),
         {0x629bfefd78d65fa6ull, 0xff90b07d7f6a2d85ull}},
        {"only one face's corners move",
         [](const std::function<void(const Na3DSubdivSurface&)>& after) {
             const MeshData d = mixedFaces();
             Na3DSubdivSurface_LocalMesh s(2);
             EXPECT_TRUE(s.setFaceData(d.points, d.faces, someTexCoords(d, 2), subMaterials(d)));
             crease(s, [](int k) { return k == 4; });
             const auto f = faces(s);
             s.subdivideAroundFace(f[3]);
             after(s);
         },
         {0xc1cf77d3931b3c46ull}},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> got;
        c.run([&got](const Na3DSubdivSurface& s) {
            EXPECT_TRUE(valid(s));
            got.push_back(fingerprint(s));
        });
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (size_t l = 0; l < got.size(); ++l)
            EXPECT_EQ(got[l], c.want[l])
                << c.name << ", level " << l + 1 << ": 0x" << std::hex << got[l];
    }
}
