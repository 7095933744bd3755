// Dividing, corner cutting, bevelling and detaching selected triangles; rounding and smoothing
// meshes; filling holes.
#include <array>
#include <cmath>
#include <map>

#include "CommandTestSupport.h"
#include "common/NaTestOutlines.h"
#include "commands/NaMeshCommands.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"

using namespace cmd_test;
using namespace mesh_test;

namespace {

struct MeshPartTest : CommandFixture {
    Na3DViewTPolyMesh* mesh(const Tris& tris, bool selected = true) {
        return add(meshOf(tris).release(), selected);
    }
    Na3DViewTPolyMesh* meshAt(size_t i) const { return dynamic_cast<Na3DViewTPolyMesh*>(at(i)); }
    template <class O>
    static NaMeshCommands::Ask<O> with(O values) {
        return [values](O& o) {
            o = values;
            return true;
        };
    }
    template <class O>
    static NaMeshCommands::Ask<O> cancel() {
        return [](O&) { return false; };
    }
};

TEST_F(MeshPartTest, DivisionOfAWholeCubeDropsTexturesAndUndoBringsThemBack) {
    Na3DViewTPolyMesh* m = mesh(cubeTris());
    m->setTexCoords(channel(fakeTexture(1), 12), 0);
    NaMeshDivisionOptions o;
    o.surroundings = 1;
    NaMeshCommands::divideParts(doc, with(o));
    EXPECT_EQ(lastStepName(), L"三角形メッシュの自動分割");
    EXPECT_EQ(m->getTriangleCount(), 48);
    EXPECT_FALSE(m->hasAnyTexCoords());
    EXPECT_EQ(m->getSolid()->checkConsistency(true), "");
    doc.OnUndo();
    EXPECT_EQ(m->getTriangleCount(), 12);
    EXPECT_EQ(namedBy(m->getTexCoords(11, 0)), 11);
}

TEST_F(MeshPartTest, DivisionOfOneSelectedTriangleNeedsTheSurroundings) {
    for (int surroundings : {0, 1}) {
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        Na3DViewTPolyMesh* m = mesh(gridTris(2, 2), false);
        m->selectPart(3, true);
        NaMeshDivisionOptions o;
        o.surroundings = surroundings;
        NaMeshCommands::divideParts(doc, with(o));
        // Alone the triangle shares no edge with another target; with its surroundings it
        // becomes four and each neighbour across an edge is split in two.
        EXPECT_EQ(m->getTriangleCount(), surroundings ? 8 + 3 + 3 : 8) << surroundings;
    }
}

TEST_F(MeshPartTest, CancelledDialogsChangeNothing) {
    Na3DViewTPolyMesh* m = mesh(cubeTris());
    NaMeshCommands::divideParts(doc, cancel<NaMeshDivisionOptions>());
    NaMeshCommands::bevelParts(doc, cancel<NaBevelOptions>());
    NaMeshCommands::round(doc, cancel<NaRoundMeshOptions>());
    NaMeshCommands::reduceUnevenness(doc, cancel<NaFlattenMeshOptions>());
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(m->getTriangleCount(), 12);
    EXPECT_EQ(views.depth(), 0);
}

TEST_F(MeshPartTest, CornerCuttingTakesBoneBoundMeshesAndUndoes) {
    Na3DViewTPolyMesh* m = mesh(cubeTris());
    boneGroup()->addFigure(m, nullptr);
    m->setTexCoords(channel(fakeTexture(1), 12), 2);
    NaMeshCommands::cutCorners(doc);
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(lastStepName(), L"角落とし");
    EXPECT_NE(m->getTriangleCount(), 12);
    EXPECT_FALSE(m->hasAnyTexCoords());
    doc.OnUndo();
    EXPECT_EQ(m->getTriangleCount(), 12);
    EXPECT_EQ(namedBy(m->getTexCoords(5, 2)), 5);
}

TEST_F(MeshPartTest, BevelStopsAtTheFirstMeshWhoseBorderIsNotPlanar) {
    // The first mesh has two faces that meet at an edge selected: their border is not planar.
    Na3DViewTPolyMesh* bent = mesh(cubeTris(), false);
    for (int t : {2, 3, 4, 5}) bent->selectPart(t, true);
    Na3DViewTPolyMesh* flat = mesh(cubeTris(5, 0, 0), false);
    flat->selectPart(2, true);
    flat->selectPart(3, true);
    NaMeshCommands::bevelParts(doc, with(NaBevelOptions{}));
    EXPECT_EQ(messages.texts,
              QStringList{q(L"選択されている部分の縁が平面上にない三角形メッシュがありました。"
                            L"この場所にはべベルが実行できません。")});
    EXPECT_EQ(lastStepName(), L"べベル");
    EXPECT_EQ(bent->getTriangleCount(), 12);
    EXPECT_EQ(flat->getTriangleCount(), 12) << "the mesh after the failing one is not touched";
    EXPECT_TRUE(flat->hasPartSelection());

    // The second mesh alone bevels.
    flat->setSelected(false);
    bent->setPartSelection({});
    NaBevelOptions small;
    small.inward = 0.1f;
    small.upward = 0.2f;
    NaMeshCommands::bevelParts(doc, with(small));
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_FALSE(flat->hasPartSelection());
    // The pushed part comes as further meshes, appended unselected.
    ASSERT_GT(count(), 2u);
    for (size_t i = 2; i < count(); ++i) EXPECT_FALSE(at(i)->isSelected());
    doc.OnUndo();
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(flat->getTriangleCount(), 12);
}

TEST_F(MeshPartTest, DetachMovesTheSelectedTrianglesIntoANewMesh) {
    Na3DViewTPolyMesh* all = mesh(gridTris(1, 1), false);
    all->selectPart(0, true);
    all->selectPart(1, true);
    Na3DViewTPolyMesh* some = mesh(cubeTris(3, 0, 0), false);
    some->setTexCoords(channel(fakeTexture(1), 12), 0);
    some->selectPart(2, true);
    some->selectPart(3, true);
    NaMeshCommands::detachParts(doc);
    EXPECT_EQ(lastStepName(), L"三角形メッシュの部分の切り離し");
    EXPECT_EQ(all->getTriangleCount(), 2) << "every triangle selected: nothing to detach";
    EXPECT_EQ(some->getTriangleCount(), 10);
    ASSERT_EQ(count(), 3u);
    Na3DViewTPolyMesh* part = meshAt(2);
    EXPECT_TRUE(part->isSelected());
    EXPECT_EQ(part->getTriangleCount(), 2);
    EXPECT_EQ(namedBy(part->getTexCoords(0, 0)), 2);
    doc.OnUndo();
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(some->getTriangleCount(), 12);

    // Nothing detachable still files the (empty) step.
    const int before = steps();
    for (Na3DViewFigureBase* f : doc.m_figures)
        static_cast<Na3DViewTPolyMesh*>(f)->setPartSelection({});
    all->selectPart(0, true);
    all->selectPart(1, true);
    NaMeshCommands::detachParts(doc);
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(MeshPartTest, RoundingRefinesWholeMeshesOnly) {
    Na3DViewTPolyMesh* partOnly = mesh(cubeTris(), false);
    partOnly->selectPart(0, true);
    NaRoundMeshOptions o;
    o.steps = 1;
    NaMeshCommands::round(doc, with(o));
    EXPECT_EQ(steps(), 0) << "a part selection does not count";
    EXPECT_EQ(partOnly->getTriangleCount(), 12);

    Na3DViewTPolyMesh* m = mesh(cubeTris(3, 0, 0));
    m->setTexCoords(channel(fakeTexture(1), 12), 0);
    o.kind = 1;  // Doo-Sabin drops the textures
    NaMeshCommands::round(doc, with(o));
    EXPECT_EQ(lastStepName(), L"三角形メッシュを丸める");
    EXPECT_GT(m->getTriangleCount(), 12);
    EXPECT_FALSE(m->hasAnyTexCoords());
    EXPECT_EQ(m->getSolid()->checkConsistency(true), "");
    doc.OnUndo();
    EXPECT_EQ(m->getTriangleCount(), 12);
    EXPECT_TRUE(m->hasAnyTexCoords());
}

TEST_F(MeshPartTest, ReducingUnevennessMovesOnlyTheSelectedPartAndKeepsTheCount) {
    // A bump in the middle of a flat grid: its vertex moves down; the far corner stays.
    Tris grid = gridTris(4, 4);
    for (Na3DTriangle& t : grid) {
        Na3DPoint p[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
        for (Na3DPoint& c : p)
            if (c.x == 2 && c.y == 2) c.z = 1;
        t = Na3DTriangle(p[0], p[1], p[2]);
    }
    Na3DViewTPolyMesh* m = mesh(grid, false);
    for (int t = 0; t < m->getTriangleCount(); ++t) {
        Na3DTriangle tri;
        m->getSolid()->getTriangle(tri, t);
        const Na3DPoint c = (tri.getPoint0() + tri.getPoint1() + tri.getPoint2()) * (1.0 / 3);
        if (std::fabs(c.x - 2) < 1.2 && std::fabs(c.y - 2) < 1.2) m->selectPart(t, true);
    }
    const std::vector<double> before = positions(*m->getSolid());
    NaMeshCommands::reduceUnevenness(doc, with(NaFlattenMeshOptions{}));
    EXPECT_EQ(lastStepName(), L"三角形メッシュの凹凸を減らす");
    EXPECT_EQ(m->getTriangleCount(), 32);
    double top = 0;
    for (int i = 0; i < m->getSolid()->getPointCount(); ++i) {
        const Na3DPoint& p = *m->getSolid()->getPoint(i);
        if (p.x == 2 && p.y == 2) top = p.z;
        if (p.x == 0 && p.y == 0) {
            EXPECT_EQ(p.z, 0);
        }
    }
    EXPECT_LT(top, 1.0);
    doc.OnUndo();
    const std::vector<double> after = positions(*m->getSolid());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-12);
}

TEST_F(MeshPartTest, FillHoles) {
    // A closed cube has none: a message and no step.
    mesh(cubeTris());
    NaMeshCommands::fillHoles(doc, NaMeshCommands::kFillMeshHoles);
    EXPECT_EQ(messages.texts, QStringList{q(L"穴のあいている図形がありませんでした。")});
    EXPECT_EQ(steps(), 0);

    // A square open all round: one fill figure spanning its border, facing the other way; the
    // square stays as it was.
    for (auto* f : doc.m_figures) delete f;
    doc.m_figures.clear();
    Na3DViewTPolyMesh* square = mesh(gridTris(2, 2));
    NaMeshCommands::fillHoles(doc, NaMeshCommands::kFillSurfaceHoles);
    EXPECT_EQ(lastStepName(), L"穴をふさぐ");
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(square->getTriangleCount(), 8);
    Na3DViewTPolyMesh* fill = meshAt(1);
    EXPECT_FALSE(fill->isSelected());
    double area = 0;
    for (int t = 0; t < fill->getTriangleCount(); ++t) {
        Na3DTriangle tri;
        fill->getSolid()->getTriangle(tri, t);
        area += tri.getNormal().z / 2;
    }
    EXPECT_NEAR(area, -4.0, 1e-9);
    doc.OnUndo();
    EXPECT_EQ(count(), 1u);
}

TEST_F(MeshPartTest, OnlyTheHoleNextToTheSelectedTrianglesIsFilled) {
    // Two separate open squares in one mesh; triangles of the first selected.
    Tris two = gridTris(1, 1);
    const Tris far = gridTris(1, 1, 1.0, 5.0);
    two.insert(two.end(), far.begin(), far.end());
    Na3DViewTPolyMesh* m = mesh(two, false);
    m->selectPart(0, true);
    NaMeshCommands::fillHoles(doc, NaMeshCommands::kFillMeshHoles);
    ASSERT_EQ(count(), 2u);
    double maxZ, maxX, maxY, minX, minY, minZ;
    meshAt(1)->getSolid()->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
    EXPECT_EQ(maxZ, 0.0);
}

namespace {

// A square of n x n cells, two triangles each, with a square hole of m x m cells above cell
// (i, 0) that touches the lower border at its corner (i, 0): the triangle of that cell there
// is gone as well.
Tris gridWithTouchingHole(int n, int i, int m) {
    Tris out;
    const Tris all = gridTris(n, n);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            const bool inHole = k >= i && k < i + m && j >= 1 && j <= m;
            if (inHole) continue;
            out.push_back(all[static_cast<size_t>(2 * (j * n + k))]);
            if (!(j == 0 && k == i)) out.push_back(all[static_cast<size_t>(2 * (j * n + k) + 1)]);
        }
    return out;
}

// A ramp of one and a half turns round the Z axis, between radii 1 and 2: its border, seen
// from above, crosses itself.
Tris ramp(int steps) {
    Tris out;
    auto at = [steps](int i, double r) {
        const double a = 3 * na_outline::kPi * i / steps;
        return Na3DPoint(r * std::cos(a), r * std::sin(a), 0.2 * a);
    };
    for (int i = 0; i < steps; ++i) {
        out.emplace_back(at(i, 1), at(i, 2), at(i + 1, 2));
        out.emplace_back(at(i, 1), at(i + 1, 2), at(i + 1, 1));
    }
    return out;
}

}  // namespace

// A sheet of six triangles, the square (0, 0)-(4, 4) with a triangular hole whose corner (2, 0)
// lies on the outline.
Tris sheetWithCornerHole() {
    const Na3DPoint a(0, 0, 0), p(2, 0, 0), b(4, 0, 0), c(4, 4, 0), d(0, 4, 0), q(3, 2, 0),
        r(1, 2, 0);
    return {{a, p, r}, {a, r, d}, {r, q, d}, {q, c, d}, {p, b, q}, {b, c, q}};
}

TEST_F(MeshPartTest, HolesAreClosedWholeOrLeftOpenWithAMessage) {
    // Flat sheets whose hole reaches the outline at a corner, so that one chain of open sides
    // runs round the outline and the hole through that corner. The hole is closed exactly (each
    // of its sides met once by a fill's side running back along it, the fill facing like the
    // sheet) and the outline stays open: nothing is laid over the sheet. (The chain was once
    // filled whole, which made a copy of the sheet and left the hole open; before that the fill
    // stopped part way and was added with gaps.)
    struct Case {
        const char* name;
        Tris sheet;
        size_t outlineSides;
        double squareArea;
    } cases[] = {
        {"six triangles", sheetWithCornerHole(), 5, 16.0},
        {"40 x 40 grid", gridWithTouchingHole(40, 10, 12), 160, 1600.0},
    };
    for (const Case& c : cases) {
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        messages.texts.clear();
        mesh(c.sheet);
        NaMeshCommands::fillHoles(doc, NaMeshCommands::kFillMeshHoles);
        EXPECT_TRUE(messages.texts.isEmpty())
            << c.name << ": " << messages.texts.join("\n").toStdString();
        ASSERT_EQ(count(), 2u) << c.name << ": one fill for the one hole";
        std::map<std::pair<std::array<double, 3>, std::array<double, 3>>, int> open;
        auto side = [&open](const Na3DPoint& p, const Na3DPoint& q) {
            const std::array<double, 3> a = {p.x, p.y, p.z}, b = {q.x, q.y, q.z};
            const auto back = open.find({b, a});
            if (back != open.end()) {
                if (--back->second == 0) open.erase(back);
            } else {
                ++open[{a, b}];
            }
        };
        double area = 0;
        for (size_t f = 0; f < count(); ++f) {
            Na3DViewTPolyMesh* m = meshAt(f);
            ASSERT_NE(m, nullptr);
            for (int t = 0; t < m->getTriangleCount(); ++t) {
                Na3DTriangle tri;
                m->getSolid()->getTriangle(tri, t);
                const double z = tri.getNormal().z;
                EXPECT_GT(z, 0) << c.name << ": triangle " << t << " of figure " << f;
                area += z / 2;
                side(tri.getPoint0(), tri.getPoint1());
                side(tri.getPoint1(), tri.getPoint2());
                side(tri.getPoint2(), tri.getPoint0());
            }
        }
        // The sheet and its fill cover the square once; the sides left open are the outline's.
        EXPECT_NEAR(area, c.squareArea, 1e-9) << c.name;
        EXPECT_EQ(open.size(), c.outlineSides) << c.name;
        const double edge = std::sqrt(c.squareArea);
        for (const auto& [s, n] : open) {
            const auto onOutline = [edge](const std::array<double, 3>& p) {
                return p[0] == 0 || p[1] == 0 || p[0] == edge || p[1] == edge;
            };
            EXPECT_TRUE(n == 1 && onOutline(s.first) && onOutline(s.second))
                << c.name << ": open side from " << s.first[0] << "," << s.first[1];
        }
    }

    // A ramp whose border crosses itself on its plane: that hole stays open, named, and nothing
    // is recorded.
    for (auto* f : doc.m_figures) delete f;
    doc.m_figures.clear();
    const int before = steps();
    messages.texts.clear();
    mesh(ramp(300));
    NaMeshCommands::fillHoles(doc, NaMeshCommands::kFillMeshHoles);
    EXPECT_EQ(messages.texts,
              QStringList{q(L"縁が交差しているなどの理由で、ふさげない穴がありました。")});
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(steps(), before);
}

TEST_F(MeshPartTest, FillHolesOnBonesHasItsOwnMessage) {
    boneGroup()->addFigure(mesh(gridTris(1, 1)), nullptr);
    NaMeshCommands::fillHoles(doc, NaMeshCommands::kFillMeshHoles);
    EXPECT_EQ(messages.texts, QStringList{q(L"この操作は、穴のあいた三角形メッシュまたは細分割曲面"
                                            L"を部分選択してから行って下さい。")});
}

}  // namespace
