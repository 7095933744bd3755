// Nearest hits and shadow segments through the 3D grid on fine meshes, against a search over
// every triangle: a flat mesh and a sphere, each small, at a unit size and enlarged, down to
// triangles a hundred-thousandth of the scene wide, and a cloud of triangles a few millionths of
// the scene wide far from its origin. A hit the walk finds is the part's own, bit for bit: the
// walk hands the part a corner of its own record, which must be the one the part would read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "NaRenderTestSupport.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTMaterial.h"

namespace {

struct MeshData {
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
    void add(int a, int b, int c) {
        i0.push_back(a);
        i1.push_back(b);
        i2.push_back(c);
    }
};

// The n x n squares over [-10, 10]^2 at z = 0, two triangles each, times `scale`.
MeshData flatMesh(int n, double scale) {
    MeshData m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.points.emplace_back((-10 + 20.0 * i / n) * scale, (-10 + 20.0 * j / n) * scale, 0);
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            m.add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m.add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return m;
}

// A sphere of radius 5 off the origin, `rings` bands of `segments` pieces (2 rings segments
// triangles less the pole ones), times `scale`.
MeshData sphereMesh(int rings, int segments, double scale) {
    MeshData m;
    const Na3DPoint centre(0.3, -0.2, 0.1);
    const double pi = 3.14159265358979323846;
    m.points.push_back((centre + Na3DPoint(0, 0, 5)) * scale);
    for (int j = 1; j < rings; ++j) {
        const double theta = pi * j / rings;
        for (int i = 0; i < segments; ++i) {
            const double phi = 2 * pi * i / segments;
            m.points.push_back((centre + Na3DPoint(std::sin(theta) * std::cos(phi),
                                                   std::sin(theta) * std::sin(phi),
                                                   std::cos(theta)) *
                                             5.0) *
                               scale);
        }
    }
    m.points.push_back((centre + Na3DPoint(0, 0, -5)) * scale);
    const int south = int(m.points.size()) - 1;
    auto ring = [segments](int j, int i) { return 1 + (j - 1) * segments + (i % segments); };
    for (int i = 0; i < segments; ++i) {
        m.add(0, ring(1, i), ring(1, i + 1));
        for (int j = 1; j + 1 < rings; ++j) {
            m.add(ring(j, i), ring(j + 1, i), ring(j + 1, i + 1));
            m.add(ring(j, i), ring(j + 1, i + 1), ring(j, i + 1));
        }
        m.add(south, ring(rings - 1, i + 1), ring(rings - 1, i));
    }
    return m;
}

// Where the specks gather (times the scale), far from the origin.
const Na3DPoint kSpecksCentre(3100, -2300, 900);

// `count` small triangles of random shape and direction, a twentieth of the cloud's radius of 1
// wide, gathered around kSpecksCentre, and under them a ground of two triangles 10^4 wide, so
// that the specks are a few millionths of the scene across; times `scale`.
MeshData specksMesh(int count, double scale) {
    MeshData m;
    std::mt19937 rng{unsigned(count)};
    std::uniform_real_distribution<double> u(-1, 1);
    for (int k = 0; k < count; ++k) {
        const Na3DPoint c = kSpecksCentre + Na3DPoint(u(rng), u(rng), u(rng));
        const int first = int(m.points.size());
        for (int corner = 0; corner < 3; ++corner)
            m.points.push_back((c + Na3DPoint(u(rng), u(rng), u(rng)) * 0.05) * scale);
        m.add(first, first + 1, first + 2);
    }
    const int g = int(m.points.size());
    for (double y : {-5000.0, 5000.0})
        for (double x : {-5000.0, 5000.0}) m.points.push_back(Na3DPoint(x, y, -10) * scale);
    m.add(g, g + 1, g + 3);
    m.add(g, g + 3, g + 2);
    return m;
}

// Every triangle's corners, for the search over all of them.
struct AllTriangles {
    std::vector<double> base[3], e1[3], e2[3];
    std::vector<const NaRTObject*> parts;
    explicit AllTriangles(const NaRayTrace& rt) {
        for (int i = 0; i < rt.partCount(); ++i) {
            double c[9], plane[4];
            if (!rt.part(i)->getTriangle(c, plane)) continue;
            parts.push_back(rt.part(i));
            for (int a = 0; a < 3; ++a) {
                base[a].push_back(c[6 + a]);
                e1[a].push_back(c[a] - c[6 + a]);
                e2[a].push_back(c[3 + a] - c[6 + a]);
            }
        }
    }
    // Every triangle that o + t d (t >= 0) passes through with weights of at least -1e-5 (twice
    // the mesh part's own allowance), in index order.
    template <class Found>
    void candidates(const Na3DPoint& o, const Na3DPoint& d, Found found) const {
        const size_t n = parts.size();
        for (size_t k = 0; k < n; ++k) {
            const double ax = e1[0][k], ay = e1[1][k], az = e1[2][k];
            const double bx = e2[0][k], by = e2[1][k], bz = e2[2][k];
            const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            const double det = d.x * nx + d.y * ny + d.z * nz;
            const double sx = o.x - base[0][k], sy = o.y - base[1][k], sz = o.z - base[2][k];
            const double tn = -(sx * nx + sy * ny + sz * nz);
            const double qx = sy * d.z - sz * d.y, qy = sz * d.x - sx * d.z,
                         qz = sx * d.y - sy * d.x;
            const double un = -(bx * qx + by * qy + bz * qz);
            const double vn = ax * qx + ay * qy + az * qz;
            // The same tests multiplied through by det (its sign flips them).
            const double s = det > 0 ? 1.0 : -1.0, m = std::fabs(det);
            if (m == 0 || tn * s < 0 || un * s < -1e-5 * m || vn * s < -1e-5 * m ||
                (un + vn) * s > (1 + 1e-5) * m)
                continue;
            found(parts[k]);
        }
    }
};

struct Case {
    const char* shape;
    int size;  // squares per side, or rings (with twice as many segments)
    double scale;
    int rays;
    bool smooth = false;  // shaded by the corner normals (the hit's weights then show)
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.shape << " " << c.size << " at " << c.scale << (c.smooth ? " smooth" : "");
}

class FineMesh : public ::testing::TestWithParam<Case> {};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    const char* scale = c.scale < 0.1 ? "Small" : (c.scale > 10 ? "Large" : "Unit");
    return std::string(c.shape) + std::to_string(c.size) + scale + (c.smooth ? "Smooth" : "");
}

// Adds the triangles of `data` to the scene as a mesh figure of the material; false when the
// mesh refuses them.
bool addMesh(natest::Scene& s, const MeshData& data, Na3DViewMaterial* material,
             Na3DViewTPolyMesh*& mesh) {
    auto* solid = new NaTPolyMesh;
    std::vector<bool> accepted;
    const bool ok = solid->setIndexedTriangles(accepted, data.points, data.i0, data.i1, data.i2);
    mesh = s.add(new Na3DViewTPolyMesh);
    mesh->setGeometry(solid);
    mesh->setMaterial(material);
    return ok;
}

}  // namespace

TEST_P(FineMesh, NearestHitsAndShadowsAgreeWithEveryTriangle) {
    const Case c = GetParam();
    const bool flat = std::string(c.shape) == "Flat";
    const bool specks = std::string(c.shape) == "Specks";
    MeshData data = flat     ? flatMesh(c.size, c.scale)
                    : specks ? specksMesh(c.size, c.scale)
                             : sphereMesh(c.size, 2 * c.size, c.scale);

    natest::Scene s;
    auto* material = s.material(0xC0C0C0, 0x404040);
    Na3DViewTPolyMesh* mesh = nullptr;
    ASSERT_TRUE(addMesh(s, data, material, mesh));
    mesh->setSmoothDrawing(c.smooth);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, -30, 20) * c.scale;
    cam.forward = Na3DPoint(0, 0, 0) - cam.eye;
    cam.up = Na3DPoint(0, 0, 1);
    NaRayTrace& rt = s.build(cam, [](NaRayTrace&) {}, false);
    ASSERT_EQ(size_t(rt.partCount()), data.i0.size());
    const AllTriangles all(rt);
    ASSERT_EQ(all.parts.size(), data.i0.size());

    // Where the rays start and aim: the middle and half width of the mesh (of the specks'
    // cloud).
    const Na3DPoint middle = specks ? kSpecksCentre * c.scale : Na3DPoint(0, 0, 0);
    const double size = (specks ? 1 : 10) * c.scale;
    std::mt19937 rng(unsigned(c.size * 7 + int(std::log10(c.scale)) + 100));
    std::uniform_real_distribution<double> u(-1, 1);
    auto randomUnit = [&] {
        for (;;) {
            const Na3DPoint p(u(rng), u(rng), u(rng));
            const double l = p.length();
            if (l > 0.05 && l <= 1) return p * (1 / l);
        }
    };
    // A point on the surface (or near it), for rays aimed at it.
    auto onSurface = [&] {
        if (flat) return Na3DPoint(u(rng), u(rng), 0) * size;
        if (specks) {
            // Inside a speck, by random weights of its corners.
            std::uniform_int_distribution<int> pick(0, c.size - 1);
            const int t = pick(rng);
            const double a = 0.5 * (u(rng) + 1), b = 0.5 * (u(rng) + 1) * (1 - a);
            const Na3DPoint p0 = data.points[size_t(data.i0[size_t(t)])];
            const Na3DPoint p1 = data.points[size_t(data.i1[size_t(t)])];
            const Na3DPoint p2 = data.points[size_t(data.i2[size_t(t)])];
            return p0 + (p1 - p0) * a + (p2 - p0) * b;
        }
        return (Na3DPoint(0.3, -0.2, 0.1) + randomUnit() * 5.0) * c.scale;
    };

    // The nearest hit over every triangle: the candidates' own hit tests decide.
    auto nearest = [&](const Na3DPoint& o, const Na3DPoint& d, double& best) {
        best = std::numeric_limits<double>::infinity();
        const NaRTObject* found = nullptr;
        all.candidates(o, d, [&](const NaRTObject* p) {
            double t;
            Na3DPoint sn, gn;
            NaRTMaterial m;
            NaRTExtraData* x = nullptr;
            if (!p->intersect(t, sn, gn, m, x, o, d)) return;
            delete x;
            if (t < best) {
                best = t;
                found = p;
            }
        });
        return found;
    };
    // Whether some triangle crosses the segment (every triangle here is opaque). The walk passes
    // over parts met only in the first 5e-5 of a segment (so that a surface does not shade the
    // light's own start point); a crossing there makes the answer open, and `near` says so.
    auto blocked = [&](const Na3DPoint& o, const Na3DPoint& seg, bool& near) {
        bool any = false;
        near = false;
        const float light[3] = {1, 1, 1};
        const Na3DPoint dir = seg.normalized();
        all.candidates(o, seg, [&](const NaRTObject* p) {
            double color[3] = {1, 1, 1}, t = 0, n = 1;
            Na3DPoint sn, gn;
            if (p->intersectShadowRay(color, t, sn, gn, n, o, seg, dir, light, 0, 0,
                                      &rt.angleTransmissionFactor) &&
                t <= 1.0) {
                if (t < 1e-4) near = true;
                any = true;
            }
        });
        return any;
    };

    int hits = 0, shadowed = 0;
    auto checkNearest = [&](const Na3DPoint& o, const Na3DPoint& d, int ray) {
        double best;
        const NaRTObject* want = nearest(o, d, best);
        NaRTExtraData* extra = nullptr;
        Na3DPoint hit, sn, gn;
        NaRTMaterial m;
        const NaRTObject* got = rt.findNearestHit(extra, hit, sn, gn, m, o, d, 0);
        delete extra;
        if (!want) {
            EXPECT_EQ(got, nullptr) << "ray " << ray;
            return;
        }
        ++hits;
        ASSERT_NE(got, nullptr) << "ray " << ray << " from " << o.x << ", " << o.y << ", " << o.z
                                << " missed at " << best;
        // best is in units of the direction.
        EXPECT_NEAR((hit - o).length(), best * d.length(), 1e-9 * best * d.length())
            << "ray " << ray;
        if (got == want) {
            // The part's own answer, to the last bit: the same distance, weights and normals.
            double t = -1;
            Na3DPoint ownSn, ownGn;
            NaRTExtraData* x = nullptr;
            ASSERT_TRUE(got->intersect(t, ownSn, ownGn, m, x, o, d)) << "ray " << ray;
            delete x;
            const Na3DPoint ownHit = o + d * t;
            const Na3DPoint pairs[3][2] = {{hit, ownHit}, {sn, ownSn}, {gn, ownGn}};
            for (const auto& p : pairs) {
                EXPECT_EQ(p[0].x, p[1].x) << "ray " << ray;
                EXPECT_EQ(p[0].y, p[1].y) << "ray " << ray;
                EXPECT_EQ(p[0].z, p[1].z) << "ray " << ray;
            }
        } else {
            // Only a tie: the ray through a shared edge meets both triangles at one distance.
            double t = -1;
            NaRTExtraData* x = nullptr;
            EXPECT_TRUE(got->intersect(t, sn, gn, m, x, o, d)) << "ray " << ray;
            delete x;
            EXPECT_NEAR(t, best, 1e-9 * best) << "ray " << ray << ": another triangle";
        }
    };
    auto checkShadow = [&](const Na3DPoint& o, const Na3DPoint& seg, int ray) {
        bool near = false;
        const bool want = blocked(o, seg, near);
        if (near) return;
        double transmission[3];
        const float light[3] = {1, 1, 1};
        const bool passed = rt.traceShadowRay(transmission, o, seg, seg.normalized(), light, false);
        EXPECT_EQ(passed, !want) << "shadow segment " << ray;
        if (want) ++shadowed;
    };

    if (flat && c.size == 708) {
        // The case that once lost its triangles: straight down onto the mesh, straight up.
        const Na3DPoint o(1.3 * c.scale, 2.7 * c.scale, 5 * c.scale);
        NaRTExtraData* extra = nullptr;
        Na3DPoint hit, sn, gn;
        NaRTMaterial m;
        ASSERT_NE(rt.findNearestHit(extra, hit, sn, gn, m, o, Na3DPoint(0, 0, -1), 0), nullptr);
        delete extra;
        EXPECT_NEAR(hit.x, 1.3 * c.scale, 1e-12 * c.scale);
        EXPECT_NEAR(hit.y, 2.7 * c.scale, 1e-12 * c.scale);
        EXPECT_NEAR(hit.z, 0, 1e-12 * c.scale);
        double transmission[3];
        const float light[3] = {1, 1, 1};
        EXPECT_FALSE(rt.traceShadowRay(transmission, Na3DPoint(1.3, 2.7, -1) * c.scale,
                                       Na3DPoint(0, 0, 2) * c.scale, Na3DPoint(0, 0, 1), light,
                                       false));
    }

    for (int k = 0; k < c.rays; ++k) {
        // Half from anywhere around the scene in any direction; half aimed at the surface, from
        // near it and from afar.
        const Na3DPoint o =
            middle + Na3DPoint(u(rng), u(rng), u(rng)) * (size * (k % 3 == 0 ? 0.3 : 2));
        Na3DPoint d = k % 2 ? randomUnit() : (onSurface() - o).normalized();
        if (k % 17 == 0) d = Na3DPoint(0, 0, k % 34 ? 1 : -1);  // along an axis
        // Directions come in any length (a scaled part reference's, a photon's): the hit's
        // parameter is in units of the direction, which the walk's narrowing after a first hit
        // must follow.
        const double stretch[3] = {1, 1e3, 1e-3};
        checkNearest(o, d * stretch[(k / 6) % 3], k);
        // A shadow segment between two points, one of them often on the surface's far side.
        const Na3DPoint a = k % 2 ? o : onSurface() + randomUnit() * (0.01 * size);
        const Na3DPoint b = onSurface() + randomUnit() * (0.5 * size);
        checkShadow(a, b - a, k);
    }
    // The rays must actually meet the mesh, and shadow segments cross it.
    EXPECT_GT(hits, c.rays / 4);
    EXPECT_GT(shadowed, c.rays / 10);
}

INSTANTIATE_TEST_SUITE_P(Scales, FineMesh,
                         ::testing::Values(Case{"Flat", 40, 1e-2, 1500}, Case{"Flat", 40, 1, 1500},
                                           Case{"Flat", 40, 1e3, 1500},
                                           Case{"Flat", 100, 1e-2, 1500},
                                           Case{"Flat", 100, 1e3, 1500},
                                           Case{"Flat", 708, 1, 300},
                                           Case{"Sphere", 24, 1e-2, 1500},
                                           Case{"Sphere", 72, 1e-2, 1500},
                                           Case{"Sphere", 72, 1, 1500},
                                           Case{"Sphere", 72, 1e3, 1500},
                                           Case{"Sphere", 224, 1e-2, 600},
                                           Case{"Specks", 3000, 1e-2, 1500},
                                           Case{"Specks", 3000, 1, 1500}),
                         caseName);

// Shaded by the corner normals: the weights of the hit show in its shading normal.
INSTANTIATE_TEST_SUITE_P(Smooth, FineMesh, ::testing::Values(Case{"Sphere", 224, 1, 300, true}),
                         caseName);

// Two fine meshes side by side, each of its own material, and a segment straight through each:
// it is blocked exactly when the mesh it crosses casts shadows, whatever the other one does.
TEST(FineMeshShadows, OnlyMeshesThatCastShadowsBlockTheLight) {
    const bool cases[][2] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& casts : cases) {
        natest::Scene s;
        for (int k = 0; k < 2; ++k) {
            MeshData data = flatMesh(100, 1);  // 20,000 triangles: the grid's tree holds them
            for (Na3DPoint& p : data.points) p.x += 25 * k;
            auto* material = s.material(0xC0C0C0, 0x404040);
            material->m_castsShadows = casts[k];
            auto* solid = new NaTPolyMesh;
            std::vector<bool> accepted;
            ASSERT_TRUE(
                solid->setIndexedTriangles(accepted, data.points, data.i0, data.i1, data.i2));
            auto* mesh = s.add(new Na3DViewTPolyMesh);
            mesh->setGeometry(solid);
            mesh->setMaterial(material);
        }
        natest::PinholeCamera cam;
        cam.eye = Na3DPoint(12.5, -40, 20);
        cam.forward = Na3DPoint(12.5, 0, 0) - cam.eye;
        cam.up = Na3DPoint(0, 0, 1);
        NaRayTrace& rt = s.build(
            cam, [](NaRayTrace&) {}, false);
        ASSERT_EQ(rt.partCount(), 40000);
        for (int k = 0; k < 2; ++k) {
            double transmission[3];
            const float light[3] = {1, 1, 1};
            // Through the inside of a square, off its diagonal, from below to above.
            const bool passed =
                rt.traceShadowRay(transmission, Na3DPoint(1.13 + 25 * k, 2.71, -1),
                                  Na3DPoint(0, 0, 2), Na3DPoint(0, 0, 1), light, false);
            EXPECT_EQ(passed, !casts[k])
                << "mesh " << k << " of casting " << casts[0] << ", " << casts[1];
        }
    }
}

// The primary hits through the screen grid of a scene whose mesh fills the 3D grid's tree, beside
// balls listed by their boxes, and of a mesh small enough for the grid's cells: the same part,
// point and normals, bit for bit, as the nearest hits of the same rays through the 3D grid, and
// the rays that miss there miss here. Cases where a part of either kind hides the other are
// among the pixels.
TEST(FineMeshPrimaryHits, AgreeBitForBitWithTheNearestHits) {
    struct Case {
        const char* name;
        int size;  // squares along a side (two triangles each)
        bool balls;
    };
    for (const Case& c : {Case{"tree", 120, true}, Case{"tree alone", 120, false},
                          Case{"cells", 40, true}}) {
        SCOPED_TRACE(c.name);
        MeshData data = flatMesh(c.size, 1);
        for (Na3DPoint& p : data.points) p.z = 0.6 * std::sin(p.x * 0.9) * std::cos(p.y * 0.7);
        natest::Scene s;
        auto* material = s.material(0xC0C0C0, 0x404040);
        Na3DViewTPolyMesh* mesh = nullptr;
        ASSERT_TRUE(addMesh(s, data, material, mesh));
        if (c.balls) {
            for (int k = 0; k < 6; ++k) {
                auto* ball = s.add(new Na3DViewPoint(
                    Na3DPoint(-6 + 2.5 * k, -3 + (k % 3) * 2.0, 0.3 * (k % 2)), material));
                ball->setRadius(float(0.4 + 0.15 * k));
            }
        }
        natest::PinholeCamera cam;
        cam.eye = Na3DPoint(0, -14, 9);
        cam.forward = Na3DPoint(0, 0, 0) - cam.eye;
        cam.up = Na3DPoint(0, 0, 1);
        cam.width = 96;
        cam.height = 72;
        NaRayTrace& rt = s.build(cam);
        ASSERT_NE(rt.screenGrid, nullptr);
        auto same = [](const Na3DPoint& a, const Na3DPoint& b) {
            return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 &&
                   std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
                   std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
        };
        int hits = 0, balls = 0, wrong = 0;
        for (int y = 0; y < cam.height; ++y)
            for (int x = 0; x < cam.width; ++x) {
                NaRTExtraData* extra = nullptr;
                Na3DPoint hit, sn, gn, o, d;
                NaRTMaterial m;
                const NaRTObject* p =
                    rt.findPrimaryHit(extra, hit, sn, gn, m, o, d, x + 0.25, y + 0.75);
                delete extra;
                Na3DPoint wantHit, wantSn, wantGn;
                const NaRTObject* want =
                    rt.findNearestHit(extra, wantHit, wantSn, wantGn, m, o, d, 0);
                delete extra;
                if (p != want || (p && !(same(hit, wantHit) && same(sn, wantSn) &&
                                         same(gn, wantGn)))) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": screen grid "
                                      << (p ? "hit" : "miss") << ", 3D grid "
                                      << (want ? "hit" : "miss");
                }
                hits += p ? 1 : 0;
                balls += p && !p->isTriangle() ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(hits, cam.width * cam.height / 2);
        if (c.balls) {
            EXPECT_GT(balls, 50);
        }
    }
}
