// The Boolean command on meshes: the operation each choice asks of the kernel, the coordinates
// it hands over, the figures that replace the two meshes, and what it refuses.
#include <cmath>
#include <iterator>
#include <string>

#include "CommandTestSupport.h"
#include "common/NaScaleFixtures.h"
#include "common/NaTestFineSolids.h"
#include "commands/NaBooleanCommand.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaSolidBoolean.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/SolidShapes.h"
#include "tools/generate/NaRevolutionBuilders.h"

using namespace cmd_test;
using mesh_test::cubeTris;

namespace {

// Volume enclosed by the triangles of several figures taken together.
double volumeOf(const std::vector<Na3DViewTPolyMesh*>& meshes) {
    double v = 0;
    for (Na3DViewTPolyMesh* m : meshes) {
        const NaTPolyMesh& s = *m->getSolid();
        for (int i = 0; i < s.getTriangleCount(); ++i) {
            Na3DTriangle t;
            s.getTriangle(t, i);
            v += dotProduct(
                crossProduct(t.getPoint1() - t.getPoint0(), t.getPoint2() - t.getPoint0()),
                t.getPoint0());
        }
    }
    return v / 6.0;
}

// The pieces joined into one solid, as the merge command joins them.
std::unique_ptr<NaTPolyMesh> joined(const std::vector<Na3DViewTPolyMesh*>& meshes) {
    auto s = std::make_unique<NaTPolyMesh>();
    for (Na3DViewTPolyMesh* m : meshes)
        for (int i = 0; i < m->getSolid()->getTriangleCount(); ++i) {
            Na3DTriangle t;
            m->getSolid()->getTriangle(t, i);
            s->addTriangle(t, 0);
        }
    s->lock();
    return s;
}

struct BooleanTest : CommandFixture {
    Na3DViewTPolyMesh* a = nullptr;
    Na3DViewTPolyMesh* b = nullptr;
    void twoCubes() {
        add(new Na3DViewTPolyMesh, false)->setGeometry(mesh_test::solidOf(cubeTris(9, 9, 9)));
        a = add(mesh_test::meshOf(cubeTris(0, 0, 0, 2)).release());
        b = add(mesh_test::meshOf(cubeTris(1, 1, 1, 2)).release());
    }
    std::vector<Na3DViewTPolyMesh*> results(size_t from) const {
        std::vector<Na3DViewTPolyMesh*> out;
        for (size_t i = from; i < count(); ++i)
            out.push_back(static_cast<Na3DViewTPolyMesh*>(at(i)));
        return out;
    }
    NaBooleanCommand::Ask choose(int choice, bool* restrictedSeen = nullptr) {
        return [choice, restrictedSeen](NaBooleanOptions& o, bool restricted) {
            if (restrictedSeen) *restrictedSeen = restricted;
            o.choice = choice;
            return true;
        };
    }
};

TEST(BooleanRules, ChoiceGivesKernelOperationAndStepName) {
    struct Case {
        int choice, mode;
        const wchar_t* name;
    } cases[] = {{0, 0, L"三角形メッシュの交差計算"},
                 {1, 2, L"三角形メッシュの和演算"},
                 {2, 1, L"三角形メッシュの積演算"}};
    for (const Case& c : cases) {
        EXPECT_EQ(NaBooleanCommand::kernelMode(c.choice), c.mode);
        EXPECT_STREQ(NaBooleanCommand::stepName(c.choice), c.name);
    }
}

TEST(BooleanRules, NormalisationScalesTheLargestSingleExtentToAThousand) {
    // Far apart and of different sizes: the scale comes from the larger mesh's own extent (4 in
    // y), not from the box around both; the centre is the middle of that box.
    const double a[6] = {1, 4, 1, 0, 0, 0};
    const double b[6] = {102, 101, 100.5, 100, 100, 100};
    NaBooleanCommand::Normalisation n;
    ASSERT_TRUE(NaBooleanCommand::normalisation(n, a, b));
    EXPECT_DOUBLE_EQ(n.extent, 4.0);
    EXPECT_DOUBLE_EQ(n.scale, 250.0);
    EXPECT_DOUBLE_EQ(n.inverse, 1.0 / 250.0);
    EXPECT_DOUBLE_EQ(n.centre.x, 51.0);
    EXPECT_DOUBLE_EQ(n.centre.y, 50.5);
    EXPECT_DOUBLE_EQ(n.centre.z, 50.25);

    // No extent at all (or no box): nothing to scale, refused instead of dividing by zero.
    const double point[6] = {1, 1, 1, 1, 1, 1};
    const double empty[6] = {-NaHugeValue, -NaHugeValue, -NaHugeValue,
                             NaHugeValue,  NaHugeValue,  NaHugeValue};
    EXPECT_FALSE(NaBooleanCommand::normalisation(n, point, point));
    EXPECT_FALSE(NaBooleanCommand::normalisation(n, empty, empty));
}

TEST_F(BooleanTest, UnionAndIntersectionOfCubesHaveTheExactVolumeAndCloseUp) {
    struct Case {
        int choice;
        double volume;
        const wchar_t* name;
    } cases[] = {{1, 15.0, L"三角形メッシュの和演算"}, {2, 1.0, L"三角形メッシュの積演算"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        twoCubes();
        NaBooleanCommand::run(doc, choose(c.choice));
        ASSERT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
        EXPECT_EQ(lastStepName(), c.name);
        // The sources are gone; the pieces follow the untouched first figure.
        ASSERT_GE(count(), 3u);
        const auto pieces = results(1);
        for (Na3DViewTPolyMesh* p : pieces) {
            EXPECT_NE(p, a);
            EXPECT_NE(p, b);
            EXPECT_FALSE(p->isSelected());
            EXPECT_EQ(p->getMaterial(), doc.m_materials.front());
        }
        EXPECT_NEAR(volumeOf(pieces), c.volume, 1e-9 * c.volume);
        auto whole = joined(pieces);
        EXPECT_EQ(whole->checkConsistency(true), "");
    }
    EXPECT_EQ(views.depth(), 0);
}

TEST_F(BooleanTest, TorusRevolvedFromAFineCircleCombinesWithABox) {
    // A circle of 1,000 points revolved in 3 steps by the revolution tool's builder (6,000
    // long thin triangles) and a box across one of its bands. Both operations succeed, the
    // pieces join into a closed solid, and the volumes are those an exact kernel gives for the
    // two polyhedra.
    const struct {
        int choice;
        double volume;
    } cases[] = {{1, 26.41429382}, {2, 2.071836488}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        std::vector<Na3DPoint> circle;
        for (int i = 0; i <= 1000; ++i) {
            const double a = 2 * M_PI * (i % 1000) / 1000;
            circle.emplace_back(3 + std::cos(a), 0, std::sin(a));
        }
        NaPolyLine profile;
        profile.setPoints(circle);
        NaRevolutionParams turn;
        turn.divisions = 3;
        turn.axisDirection = Na3DPoint(0, 0, 1);
        auto* torus = new NaTPolyMesh;
        revolvePolyLine(*torus, profile, turn);
        add(new Na3DViewTPolyMesh)->setGeometry(torus);
        add(mesh_test::meshOf(solid_shapes::box({-1, -3, -0.5}, {1, -1, 0.5})).release());
        NaBooleanCommand::run(doc, choose(c.choice));
        ASSERT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
        const auto pieces = results(0);
        EXPECT_NEAR(volumeOf(pieces), c.volume, 1e-8 * c.volume);
        EXPECT_EQ(joined(pieces)->checkConsistency(true), "");
    }
}

TEST_F(BooleanTest, RevolvedAndSweptSolidsCombineIntoAClosedManifold) {
    // A wavy profile revolved in 24 divisions and a 16-gon swept through the ring, both by the
    // tools' builders. At these sizes the curve where they meet runs along an edge of each for
    // less than the tolerance, beside a piece of it in a face of each: both faces were divided
    // into the same sliver there, and both slivers were kept, back to back. The pieces must
    // bound a closed 2-manifold of the volume an exact kernel gives.
    const struct {
        int choice, n;
        double volume;
    } cases[] = {{2, 750, 101.4110741073}, {1, 780, 1340.849251850}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "choice " << c.choice << ", " << c.n << " points");
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        auto* ring = new NaTPolyMesh;
        na_fine_solids::wavyRevolution(*ring, c.n);
        auto* tube = new NaTPolyMesh;
        na_fine_solids::sweptPolygon(*tube, c.n);
        add(new Na3DViewTPolyMesh)->setGeometry(ring);
        add(new Na3DViewTPolyMesh)->setGeometry(tube);
        NaBooleanCommand::run(doc, choose(c.choice));
        ASSERT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
        std::vector<Na3DTriangle> all;
        for (Na3DViewTPolyMesh* piece : results(0))
            for (int i = 0; i < piece->getSolid()->getTriangleCount(); ++i) {
                Na3DTriangle t;
                piece->getSolid()->getTriangle(t, i);
                all.push_back(t);
            }
        EXPECT_EQ(na_fine_solids::closedManifoldFault(all), "");
        EXPECT_NEAR(volumeOf(results(0)), c.volume, 1e-9 * c.volume);
    }
}

TEST_F(BooleanTest, ConeStageStandingOnTheBottomOfALargerOneGivesOneFigure) {
    // The bottom caps lie in one plane around one centre, the small stage turned half a sector.
    // Intersection and union are each one stage: one closed figure of its volume, not the
    // dozens of pieces into which the spokes of the two caps cut their overlap.
    const int k = 12;
    const solid_shapes::Tris large = solid_shapes::coneStage(k, 10, 5, -5, 10, 0);
    const solid_shapes::Tris small = solid_shapes::coneStage(k, 5, 2.5, -5, 5, 0.5);
    const struct {
        int choice;
        const solid_shapes::Tris& result;
    } cases[] = {{1, large}, {2, small}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        add(mesh_test::meshOf(large).release());
        add(mesh_test::meshOf(small).release());
        NaBooleanCommand::run(doc, choose(c.choice));
        ASSERT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
        const auto pieces = results(0);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_TRUE(pieces[0]->getSolid()->isClosed());
        const std::unique_ptr<NaTPolyMesh> stage(mesh_test::solidOf(c.result));
        const double expected = solid_shapes::volume(*stage);
        EXPECT_NEAR(volumeOf(pieces), expected, 1e-9 * expected);
    }
}

TEST_F(BooleanTest, CopiesShiftedByATinyStepAreExactOrRefused) {
    // The command scales both meshes so that they are 1000 across before the kernel sees them,
    // so a copy shifted by a hair keeps a gap of a few tolerances there. The united or
    // intersected figures must then have the exact volume, or the command must refuse with its
    // message and leave the document alone: never a solid of the wrong volume as the result
    // (a copy within the tolerance taken for the cube itself).
    struct Case {
        const char* name;
        double edge;
        Na3DPoint shift;
    } cases[] = {
        {"100 cube, copy 1e-3 along x", 100, {1e-3, 0, 0}},
        {"1000 cube, copy 1e-3 along a slant", 1000, Na3DPoint(1, 0.7, 0.3).normalized() * 1e-3},
        {"1e-3 cube, copy 1e-6 along x", 1e-3, {1e-6, 0, 0}},
        {"1e-3 cube, copy 2e-7 along x and y", 1e-3, {2e-7, 2e-7, 0}},
    };
    for (const Case& c : cases) {
        const double e = c.edge;
        const double overlap = (e - c.shift.x) * (e - c.shift.y) * (e - c.shift.z);
        for (int choice : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + (choice == 1 ? ", union" : ", intersection"));
            for (auto* f : doc.m_figures) delete f;
            doc.m_figures.clear();
            messages.texts.clear();
            const int stepsBefore = steps();
            mesh_test::Tris moved = cubeTris(0, 0, 0, e);
            for (Na3DTriangle& t : moved)
                t = Na3DTriangle(t.getPoint0() + c.shift, t.getPoint1() + c.shift,
                                 t.getPoint2() + c.shift);
            a = add(mesh_test::meshOf(cubeTris(0, 0, 0, e)).release());
            b = add(mesh_test::meshOf(moved).release());
            NaBooleanCommand::run(doc, choose(choice));
            if (!messages.texts.isEmpty()) {
                EXPECT_EQ(messages.texts.size(), 1);
                EXPECT_EQ(count(), 2u);
                EXPECT_EQ(at(0), a);
                EXPECT_EQ(at(1), b);
                EXPECT_EQ(steps(), stepsBefore);
                continue;
            }
            const auto pieces = results(0);
            const double expected = choice == 1 ? 2 * e * e * e - overlap : overlap;
            EXPECT_NEAR(volumeOf(pieces), expected, 1e-9 * e * e * e);
            // Closed, judged at the kernel's size: points equal within 1e-7 are one point
            // there, while a millimetre cube's distinct points may be closer than that here.
            NaTPolyMesh whole;
            for (Na3DViewTPolyMesh* m : pieces)
                for (int i = 0; i < m->getSolid()->getTriangleCount(); ++i) {
                    Na3DTriangle t;
                    m->getSolid()->getTriangle(t, i);
                    const double k = 1000 / e;
                    whole.addTriangle(
                        Na3DTriangle(t.getPoint0() * k, t.getPoint1() * k, t.getPoint2() * k), 0);
                }
            whole.lock();
            EXPECT_EQ(whole.checkConsistency(true), "");
        }
    }
}

// Every coordinate of a mesh, to compare bit for bit (points compare with a tolerance).
std::vector<double> pointsOf(Na3DViewTPolyMesh* m) {
    std::vector<double> out;
    for (int i = 0; i < m->getSolid()->getPointCount(); ++i) {
        const Na3DPoint& p = *m->getSolid()->getPoint(i);
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

TEST_F(BooleanTest, OneUndoBringsBothMeshesBackAtTheirIndices) {
    twoCubes();
    // The kernel works on the meshes moved to its scale: the meshes that come back must be the
    // very same points, not a transform back (which these coordinates would not survive).
    a->setGeometry(mesh_test::solidOf(cubeTris(0.1, 0.7, 0.3, 2.3)));
    b->setGeometry(mesh_test::solidOf(cubeTris(1.3, 1.1, 1.9, 2.3)));
    const std::vector<double> pointsA = pointsOf(a), pointsB = pointsOf(b);
    NaBooleanCommand::run(doc, choose(1));
    const size_t after = count();
    ASSERT_GT(after, 1u);
    doc.OnUndo();
    ASSERT_EQ(count(), 3u);
    EXPECT_EQ(at(1), a);
    EXPECT_EQ(at(2), b);
    EXPECT_EQ(pointsOf(a), pointsA);
    EXPECT_EQ(pointsOf(b), pointsB);
    double box[6];
    a->getSolid()->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_EQ(box[0], 0.1 + 2.3);
    EXPECT_EQ(box[3], 0.1);
    doc.OnRedo();
    EXPECT_EQ(count(), after);
    EXPECT_EQ(std::find(doc.m_figures.begin(), doc.m_figures.end(), a), doc.m_figures.end());
}

TEST_F(BooleanTest, OpenMeshAllowsOnlyTheSplit) {
    twoCubes();
    // An open mesh: one face of the second cube removed.
    const mesh_test::Tris cube = cubeTris(1, 1, 1, 2);
    b->setGeometry(mesh_test::solidOf(mesh_test::Tris(cube.begin() + 2, cube.end())));
    bool restricted = false;
    NaBooleanCommand::run(doc, choose(1, &restricted));
    EXPECT_TRUE(restricted);
    EXPECT_EQ(lastStepName(), L"三角形メッシュの交差計算");
}

TEST_F(BooleanTest, RefusalsLeaveTheDocumentAsItWas) {
    struct Case {
        const char* what;
        std::function<void(BooleanTest&)> setUp;
        const wchar_t* message;
    } cases[] = {
        {"three meshes",
         [](BooleanTest& t) { t.add(mesh_test::meshOf(cubeTris(5, 5, 5)).release()); },
         L"この操作は、三角形メッシュを二つ選択してから行って下さい。"},
        {"one free mesh and one on a bone",
         [](BooleanTest& t) { t.boneGroup()->addFigure(t.b, nullptr); },
         L"ボーンに属している図形の頂点は編集できません。"},
        {"a mesh without triangles", [](BooleanTest& t) { t.b->setGeometry(new NaTPolyMesh); },
         L"三角形のない三角形メッシュが選択されています。ブーリアン演算は実行できません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        messages.texts.clear();
        twoCubes();
        c.setUp(*this);
        const size_t before = count();
        bool asked = false;
        NaBooleanCommand::run(doc, [&asked](NaBooleanOptions&, bool) { return asked = true; });
        EXPECT_FALSE(asked);
        EXPECT_EQ(messages.texts, QStringList{q(c.message)});
        EXPECT_EQ(count(), before);
        EXPECT_EQ(steps(), 0);
        EXPECT_EQ(views.depth(), 0);
    }
}

TEST_F(BooleanTest, BoneMeshAmongThreeIsLeftOutWithoutMessage) {
    twoCubes();
    Na3DViewTPolyMesh* third = add(mesh_test::meshOf(cubeTris(7, 7, 7)).release());
    boneGroup()->addFigure(third, nullptr);
    NaBooleanCommand::run(doc, choose(0));
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(lastStepName(), L"三角形メッシュの交差計算");
    // The bone-bound mesh stays; the two others are replaced by their pieces.
    EXPECT_NE(std::find(doc.m_figures.begin(), doc.m_figures.end(), third), doc.m_figures.end());
    EXPECT_EQ(std::find(doc.m_figures.begin(), doc.m_figures.end(), a), doc.m_figures.end());
}

TEST_F(BooleanTest, PiecesJoinTheSourcesPlainGroupAndKeepTheirLook) {
    twoCubes();
    auto* g = new Na3DViewFigureGroup(L"g", 0);
    doc.m_groups.push_back(g);
    g->addFigure(a, nullptr);
    a->m_smoothingAngle = 30.0;
    a->setSmoothDrawing(true);
    NaBooleanCommand::run(doc, choose(0));
    const auto pieces = results(1);
    // Splitting keeps every piece: both cubes cut in two, A's pieces first.
    ASSERT_EQ(pieces.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pieces[i]->getGroup(), g);
        EXPECT_TRUE(g->hasMember(pieces[i]));
        EXPECT_TRUE(pieces[i]->isSmoothDrawing());
        EXPECT_DOUBLE_EQ(pieces[i]->m_smoothingAngle, 30.0);
    }
    for (size_t i = 2; i < 4; ++i) EXPECT_EQ(pieces[i]->getGroup(), nullptr);
    EXPECT_NEAR(volumeOf(pieces), 16.0, 1e-9);
}

namespace {

// A latitude-longitude ball of `n` bands and sectors, outward.
mesh_test::Tris ballTris(const Na3DPoint& c, double r, int n) {
    mesh_test::Tris out;
    auto at = [&](int i, int j) {
        const double th = M_PI * i / n, ph = 2 * M_PI * (j % n) / n;
        return Na3DPoint(c.x + r * std::sin(th) * std::cos(ph),
                         c.y + r * std::sin(th) * std::sin(ph), c.z + r * std::cos(th));
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i != 0) out.emplace_back(at(i, j), at(i + 1, j), at(i, j + 1));
            if (i != n - 1) out.emplace_back(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
        }
    return out;
}

}  // namespace

TEST(BooleanCleanUp, TheUnionOfTwoBallsIsAlikeAtEverySizeAndPlace) {
    // Two balls of radius 5, their union through the whole command, at every size of the scale
    // table and moved away from the origin as far as doubles there hold a millionth of the model
    // (na_scale::holdsAt). The balls' points were rounded where they lie: in the kernel's
    // coordinates those far from the origin lie off the straight stretches of the cut by that
    // rounding, and go as at the origin. So the pieces have the same triangles, and the same
    // volume, at every size and place.
    struct Result {
        int triangles = 0;
        double volume = 0;
    };
    auto unionAt = [](double s, double place) {
        CTalvixDoc doc;
        FakeViews views(doc);
        MessageSink messages;
        const Na3DPoint o(place, 0.8 * place, 0.3 * place);
        for (const Na3DPoint& c : {Na3DPoint(0, 0, 0), Na3DPoint(3, 0.371, 0.113)}) {
            auto* mesh = mesh_test::meshOf(ballTris(c * s + o, 5 * s, 40)).release();
            mesh->setMaterial(doc.m_materials.front());
            mesh->setSelected(true);
            doc.m_figures.push_back(mesh);
        }
        NaBooleanCommand::run(doc, [](NaBooleanOptions& options, bool) {
            options.choice = 1;
            return true;
        });
        Result r;
        for (Na3DViewFigureBase* f : doc.m_figures) {
            const NaTPolyMesh& solid = *static_cast<Na3DViewTPolyMesh*>(f)->getSolid();
            r.triangles += solid.getTriangleCount();
            // About the place, so that the volume keeps its digits.
            for (int i = 0; i < solid.getTriangleCount(); ++i) {
                Na3DTriangle t;
                solid.getTriangle(t, i);
                const Na3DPoint a = t.getPoint0() - o, b = t.getPoint1() - o, c = t.getPoint2() - o;
                r.volume += dotProduct(crossProduct(b - a, c - a), a) / 6;
            }
        }
        r.volume /= s * s * s;
        return r;
    };
    const Result unit = unionAt(1, 0);
    ASSERT_GT(unit.triangles, 0);
    std::vector<double> places = {0};
    places.insert(places.end(), std::begin(na_scale::kPlacesAway), std::end(na_scale::kPlacesAway));
    for (double s : na_scale::kModelScales) {
        for (double place : places) {
            if (!na_scale::holdsAt(place, 10 * s)) continue;
            SCOPED_TRACE(testing::Message() << "scale " << s << " at " << place);
            const Result r = unionAt(s, place);
            EXPECT_EQ(r.triangles, unit.triangles);
            EXPECT_NEAR(r.volume, unit.volume, 1e-6 * unit.volume);
        }
    }
}

TEST(BooleanCleanUp, SharedCurveKeepsTheSameVerticesOnBothSides) {
    // Two pieces along the line y = 0 from (0,0,0) to (2,0,0) with a vertex at (1,0,0). In the
    // flat piece that vertex lies in the middle of a straight border and goes; in the folded
    // piece it is the tip of a crease and stays. Put back into the flat piece, it joins both.
    NaBooleanCommand::Piece flat;
    flat.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}};
    flat.i0 = {0, 1};
    flat.i1 = {1, 2};
    flat.i2 = {3, 3};
    NaBooleanCommand::Piece folded;
    folded.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1.5, -1, -1}};
    folded.i0 = {1, 1, 2};
    folded.i1 = {0, 3, 1};
    folded.i2 = {3, 4, 4};
    // A flat piece alone loses the vertex.
    std::vector<NaBooleanCommand::Piece> alone{flat};
    NaBooleanCommand::cleanUpPieces(alone);
    EXPECT_EQ(alone[0].i0.size(), 1u);

    std::vector<NaBooleanCommand::Piece> pieces{flat, folded};
    NaBooleanCommand::cleanUpPieces(pieces);
    NaTPolyMesh both;
    for (const auto& p : pieces)
        for (size_t t = 0; t < p.i0.size(); ++t)
            both.addTriangle(Na3DTriangle(p.points[static_cast<size_t>(p.i0[t])],
                                          p.points[static_cast<size_t>(p.i1[t])],
                                          p.points[static_cast<size_t>(p.i2[t])]),
                             0);
    both.lock();
    EXPECT_EQ(both.checkConsistency(), "");
    // Every side along the shared line has a triangle on each side.
    int openOnLine = 0;
    for (int i = 0; i < both.getSideCount(); ++i) {
        Na3DSegment s;
        both.getSide(s, i);
        if (both.isSideOpen(i) && std::fabs(s.getPoint0().y) < 1e-12 &&
            std::fabs(s.getPoint1().y) < 1e-12)
            ++openOnLine;
    }
    EXPECT_EQ(openOnLine, 0);
}

// Latitude-longitude sphere of radius 500 (the kernel's scale), outward.
void sphere(NaTSolidBase<char>& s, const Na3DPoint& c, int n) {
    auto at = [&](int i, int j) {
        const double th = M_PI * i / n, ph = 2 * M_PI * (j % n) / n;
        return Na3DPoint(c.x + 500 * std::sin(th) * std::cos(ph),
                         c.y + 500 * std::sin(th) * std::sin(ph), c.z + 500 * std::cos(th));
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i != 0) s.addTriangle(Na3DTriangle(at(i, j), at(i + 1, j), at(i, j + 1)), 0);
            if (i != n - 1)
                s.addTriangle(Na3DTriangle(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)), 0);
        }
    s.lock();
}

double volumeOfPieces(const std::vector<NaBooleanCommand::Piece>& pieces) {
    double v = 0;
    for (const auto& p : pieces)
        for (size_t t = 0; t < p.i0.size(); ++t) {
            const Na3DPoint& a = p.points[static_cast<size_t>(p.i0[t])];
            v += dotProduct(crossProduct(p.points[static_cast<size_t>(p.i1[t])] - a,
                                         p.points[static_cast<size_t>(p.i2[t])] - a),
                            a);
        }
    return v / 6;
}

// The kernel's pieces of both solids as the command reads them; the solids are deleted.
std::vector<NaBooleanCommand::Piece> piecesOf(std::vector<NaTSolidBase<char>*>& outA,
                                              std::vector<NaTSolidBase<char>*>& outB) {
    std::vector<NaBooleanCommand::Piece> pieces;
    for (auto* list : {&outA, &outB}) {
        for (NaTSolidBase<char>* s : *list) {
            NaBooleanCommand::Piece p;
            for (int i = 0; i < s->getPointCount(); ++i) p.points.push_back(*s->getPoint(i));
            s->GetTriangleIndices(p.i0, p.i1, p.i2);
            pieces.push_back(std::move(p));
            delete s;
        }
        list->clear();
    }
    return pieces;
}

// A box from `lo` with sides `size`, each face a k x k grid of squares, outward.
void gridBox(NaTSolidBase<char>& s, const Na3DPoint& lo, double size, int k) {
    const double h = size / k;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            auto at = [&](int i, int j) {
                double c[3];
                c[axis] = side * size;
                c[u] = i * h;
                c[v] = j * h;
                return lo + Na3DPoint(c[0], c[1], c[2]);
            };
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j) {
                    Na3DPoint p[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                    if (side == 0) std::swap(p[1], p[3]);
                    s.addTriangle(Na3DTriangle(p[0], p[1], p[2]), 0);
                    s.addTriangle(Na3DTriangle(p[0], p[2], p[3]), 0);
                }
        }
    s.lock();
}

TEST(BooleanCleanUp, DenseMeshesLoseCutVerticesAndStillCloseUp) {
    // On fine meshes only a thin band around each cut curve can change; what comes back must be
    // the same solid with fewer cut vertices, and the pieces must still join without a gap. The
    // boxes' faces are flat grids, where vertices off the cut lie on straight lines too and must
    // stay.
    struct Case {
        const char* what;
        std::function<void(NaTPolyMesh&, NaTPolyMesh&)> make;
    } cases[] = {{"spheres",
                  [](NaTPolyMesh& a, NaTPolyMesh& b) {
                      sphere(a, {0, 0, 0}, 40);
                      sphere(b, {300, 37.1, 11.3}, 40);
                  }},
                 {"grid boxes", [](NaTPolyMesh& a, NaTPolyMesh& b) {
                      gridBox(a, {-200, -200, -200}, 400, 12);
                      gridBox(b, {-70, -30, -110}, 400, 12);
                  }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NaTPolyMesh a, b;
        c.make(a, b);
        std::vector<NaTSolidBase<char>*> outA, outB;
        ASSERT_TRUE(booleanOperationOfSolids(outA, outB, a, b, 2));
        std::vector<NaBooleanCommand::Piece> pieces = piecesOf(outA, outB);
        ASSERT_EQ(pieces.size(), 2u);
        const double volume = volumeOfPieces(pieces);
        size_t points = 0, triangles = 0;
        for (const auto& p : pieces) {
            points += p.points.size();
            triangles += p.i0.size();
        }

        NaBooleanCommand::cleanUpPieces(pieces);
        EXPECT_NEAR(volumeOfPieces(pieces), volume, 1e-9 * volume);
        size_t pointsAfter = 0, trianglesAfter = 0;
        for (const auto& p : pieces) {
            pointsAfter += p.points.size();
            trianglesAfter += p.i0.size();
        }
        EXPECT_LT(pointsAfter, points);
        EXPECT_LT(trianglesAfter, triangles);
        NaTPolyMesh both;
        for (const auto& p : pieces)
            for (size_t t = 0; t < p.i0.size(); ++t)
                both.addTriangle(Na3DTriangle(p.points[static_cast<size_t>(p.i0[t])],
                                              p.points[static_cast<size_t>(p.i1[t])],
                                              p.points[static_cast<size_t>(p.i2[t])]),
                                 0);
        both.lock();
        EXPECT_TRUE(both.isClosed());
        EXPECT_EQ(both.checkConsistency(true), "");
        // Every point is used by some triangle.
        for (const auto& p : pieces) {
            std::vector<char> used(p.points.size(), 0);
            for (size_t t = 0; t < p.i0.size(); ++t)
                used[static_cast<size_t>(p.i0[t])] = used[static_cast<size_t>(p.i1[t])] =
                    used[static_cast<size_t>(p.i2[t])] = 1;
            EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
        }
    }
}

}  // namespace

// A cone stage whose fan caps have 300 sectors, cut by a box around the top cap's centre: the
// piece inside the box keeps the centre, a point of 300 triangles off its border, and along the
// straight cut lines the points that stay gather the fans of those that go. The pieces after the
// clean-up, point for point and triangle for triangle: a faster clean-up leaves them as they are.
TEST(BooleanCleanUp, ACapCentreInsideTheCutLeavesThePiecesAsTheyWere) {
    const int k = 300;
    NaTPolyMesh stage, box;
    auto ring = [&](int i, double r, double z) {
        const double a = 2 * M_PI * i / k;
        return Na3DPoint(r * std::cos(a), r * std::sin(a), z);
    };
    for (int i = 0; i < k; ++i) {
        const Na3DPoint b0 = ring(i, 10, -5), b1 = ring(i + 1, 10, -5);
        const Na3DPoint t0 = ring(i, 5, 5), t1 = ring(i + 1, 5, 5);
        stage.addTriangle(Na3DTriangle(b0, b1, t0), 0);
        stage.addTriangle(Na3DTriangle(b1, t1, t0), 0);
        stage.addTriangle(Na3DTriangle(t0, t1, Na3DPoint(0, 0, 5)), 0);
        stage.addTriangle(Na3DTriangle(b1, b0, Na3DPoint(0, 0, -5)), 0);
    }
    stage.lock();
    for (const Na3DTriangle& t : cubeTris(-1.9, -1.8, 3, 4)) box.addTriangle(t, 0);
    box.lock();
    std::vector<NaTSolidBase<char>*> outA, outB;
    ASSERT_TRUE(booleanOperationOfSolids(outA, outB, stage, box, 0));
    std::vector<NaBooleanCommand::Piece> pieces = piecesOf(outA, outB);
    ASSERT_EQ(pieces.size(), 4u);
    NaBooleanCommand::cleanUpPieces(pieces);
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    for (const auto& p : pieces) {
        for (const Na3DPoint& q : p.points) {
            const double c[3] = {q.x, q.y, q.z};
            add(c, sizeof c);
        }
        for (const std::vector<int>* list : {&p.i0, &p.i1, &p.i2})
            add(list->data(), list->size() * sizeof(int));
    }
    EXPECT_EQ(h, 0x9ca3061eaebbd101ull);
}
