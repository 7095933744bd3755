#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "document/Na3DViewFigureGroup.h"
#include "foundation/Na3DOctreeTestSupport.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaImplicitManager.h"
#include "implicit/NaMetaBallFigure.h"
#include "platform/NaPrivateHeap.h"
#include "../../bench/ReferenceMarchingCubes.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace polygoniser_test_file {

using Manager = NaImplicitManager<Na3DViewImplicitColorParam>;
using Factor = NaImplicitFactor<Na3DViewImplicitColorParam>;

namespace {
constexpr double h = 0.4542020189;

// A factor of constant value inside its box, for blending and region tests.
class ConstantFactor : public Factor {
public:
    ConstantFactor(double value, double half, Na3DViewImplicitColorParam colour = {})
        : value_(value), half_(half) {
        m_colour = colour;
    }
    bool getBoundingBox(double& a, double& b, double& c, double& d, double& e, double& f) override {
        a = box[0];
        b = box[1];
        c = box[2];
        d = box[3];
        e = box[4];
        f = box[5];
        return true;
    }
    double evaluate(double, double, double) const override { return value_; }
    bool getCentre(double& x, double& y, double& z) const override {
        x = (box[0] + box[3]) / 2;
        y = (box[1] + box[4]) / 2;
        z = (box[2] + box[5]) / 2;
        return true;
    }
    bool canBlendWith(const Factor* other) const override {
        for (const Factor* f : conflicts)
            if (f == other) return false;
        for (const Factor* f : static_cast<const ConstantFactor*>(other)->conflicts)
            if (f == this) return false;
        return true;
    }
    Na3DViewFigureGroup* getGroup() const override { return nullptr; }

    double box[6] = {1, 1, 1, -1, -1, -1};
    std::vector<const Factor*> conflicts;
    double value_, half_;
};

std::unique_ptr<NaMetaBallFigure> ball(double x, double y, double z, double visible,
                                       unsigned char red = 255) {
    return std::make_unique<NaMetaBallFigure>(1.0, visible / h, 1.0, Na3DPoint(x, y, z), red, 0, 0,
                                              nullptr);
}

std::unique_ptr<Manager> managerAround(double half, double cell) {
    auto m = std::make_unique<Manager>(half, half, half, -half, -half, -half);
    m->setCellSize(cell, cell, cell);
    return m;
}

// The surface as a map from cell to its vertex positions (sorted), for cell-by-cell comparison.
using Surface = std::map<std::tuple<int, int, int>, std::vector<std::tuple<float, float, float>>>;
Surface surfaceOf(Manager& m) {
    Surface s;
    std::vector<Manager::Voxel*> cells;
    m.collectCells(cells);
    for (auto* c : cells) {
        auto& v = s[{c->i, c->j, c->k}];
        EXPECT_TRUE(v.empty()) << "cell stored twice";
        for (int n = 0; n < c->vertexCount; ++n)
            v.emplace_back(c->vertices[n].x, c->vertices[n].y, c->vertices[n].z);
        std::sort(v.begin(), v.end());
    }
    return s;
}

void expectSameSurface(const Surface& a, const Surface& b) {
    ASSERT_EQ(a.size(), b.size());
    auto ib = b.begin();
    for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
        ASSERT_EQ(ia->first, ib->first);
        ASSERT_EQ(ia->second.size(), ib->second.size());
        for (size_t n = 0; n < ia->second.size(); ++n) {
            EXPECT_NEAR(std::get<0>(ia->second[n]), std::get<0>(ib->second[n]), 1e-4);
            EXPECT_NEAR(std::get<1>(ia->second[n]), std::get<1>(ib->second[n]), 1e-4);
            EXPECT_NEAR(std::get<2>(ia->second[n]), std::get<2>(ib->second[n]), 1e-4);
        }
    }
}
}  // namespace

TEST(Polygoniser, LatticeAndFactorIndexLifecycle) {
    Manager m(10, 10, 10, -10, -10, -10);
    EXPECT_DOUBLE_EQ(m.m_cellSize[0], 0.2);
    // A size that is none on one axis (0, below 0, no finite number) is refused and changes
    // nothing.
    for (double none : {0.0, -1.0, std::nan(""), HUGE_VAL}) EXPECT_FALSE(m.setCellSize(1, none, 1));
    EXPECT_DOUBLE_EQ(m.m_cellSize[1], 0.2);
    // The lattice has no smallest cell of its own: a part drawn in metres takes the fine cells
    // it needs.
    ASSERT_TRUE(m.setCellSize(1e-5, 1e-5, 1e-5));
    EXPECT_DOUBLE_EQ(m.m_cellSize[1], 1e-5);
    ASSERT_TRUE(m.setCellSize(2, 2, 2));
    EXPECT_DOUBLE_EQ(m.m_snap, 0.00025);
    int count = -1;
    EXPECT_EQ(m.getAllPolygons(count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(m.update());

    // A factor beyond the index's root rebuilds the index over the extent grown by 100; every
    // earlier factor is still found there.
    auto a = ball(0, 0, 0, 3), far = ball(500, -800, 40, 3);
    m.addFactor(a.get());
    m.addFactor(far.get());
    EXPECT_EQ(m.factorCount(), 2);
    int n = 0;
    Factor** found = m.findFactorsAtPoint(n, 500, -800, 40);
    EXPECT_EQ(n, 1);
    delete[] found;
    found = m.findFactorsAtPoint(n, 0, 0, 0);
    EXPECT_EQ(n, 1);
    delete[] found;

    // Removing twice: the second time changes nothing.
    ASSERT_TRUE(m.update());
    EXPECT_TRUE(m.removeFactor(far.get()));
    EXPECT_TRUE(m.m_changedFlag);
    ASSERT_TRUE(m.update());
    EXPECT_FALSE(m.removeFactor(far.get()));
    EXPECT_FALSE(m.m_changedFlag);
}

TEST(Polygoniser, ConflictingFactorsCountOneEachByTheSearch) {
    Manager m(10, 10, 10, -10, -10, -10);
    ConstantFactor a(0.7, 1), b(0.4, 1), free(0.1, 1);
    a.conflicts = {&b};
    Factor* two[] = {&a, &b};
    EXPECT_NEAR(m.evaluate(two, 2, 0, 0, 0), 0.2, 1e-12);
    Factor* three[] = {&a, &b, &free};
    EXPECT_NEAR(m.evaluate(three, 3, 0, 0, 0), 0.3, 1e-12);

    // A chain 1-2-3 of conflicts: the search counts 1 and 3.
    ConstantFactor c1(0.3, 1), c2(0.5, 1), c3(0.3, 1);
    c1.conflicts = {&c2};
    c2.conflicts = {&c3};
    Factor* chain[] = {&c1, &c2, &c3};
    EXPECT_NEAR(m.evaluate(chain, 3, 0, 0, 0), 0.6 - 0.5, 1e-12);
    EXPECT_NEAR(m.evaluate(nullptr, 0, 0, 0, 0), -0.5, 1e-12);

    // Colour: weighted by contribution; with every contribution zero the first factor's colour.
    ConstantFactor red(0.3, 1, {255, 0, 0}), blue(0.1, 1, {0, 0, 255});
    Factor* pair[] = {&red, &blue};
    std::unique_ptr<Manager::Corner> rec(m.evaluateWithColor(0, 0, 0, pair, 2, false));
    EXPECT_NEAR(rec->colour.r, 255 * 0.75, 1e-3);
    EXPECT_NEAR(rec->colour.b, 255 * 0.25, 1e-3);
    ConstantFactor z1(0, 1, {10, 20, 30}), z2(0, 1, {40, 50, 60});
    Factor* zeros[] = {&z1, &z2};
    rec.reset(m.evaluateWithColor(0, 0, 0, zeros, 2, false));
    EXPECT_EQ(rec->colour.g, 20);
}

TEST(Polygoniser, CellVerticesSnapAndShareNormals) {
    auto m = managerAround(10, 1);
    m->m_smooth = false;
    Manager::Voxel cell(3, 4, 5);
    // Case 1: corner 0 alone outside. The vertex on edge (0, 1) sits at |v0| / (|v0| + |v1|).
    std::vector<Manager::Corner> v(8);
    for (auto& c : v) {
        c.value = 0.5;
        c.colour = {0, 100, 0};
    }
    v[0].value = -0.25;
    v[0].colour = {200, 0, 0};
    Manager::Corner* corners[8];
    for (int c = 0; c < 8; ++c) corners[c] = &v[c];
    m->polygonizeCell(cell, corners, nullptr, 0);
    ASSERT_EQ(cell.polygonCount, 1);
    ASSERT_EQ(cell.vertexCount, 3);
    const double ox = -10 + 3, oy = -10 + 4;
    // Edge (1, 0) is listed third in the row.
    EXPECT_NEAR(cell.vertices[2].x, ox + 1.0 / 3, 1e-5);
    EXPECT_NEAR(cell.colours[2].colour.r, 200 * 2.0 / 3, 1e-3);
    EXPECT_NEAR(cell.vertices[2].y, oy, 1e-5);
    // The flat normal points out of the surface, towards corner 0.
    const float* n = cell.polygons[0].normal;
    EXPECT_LT(n[0], 0);
    EXPECT_LT(n[1], 0);
    EXPECT_LT(n[2], 0);
    EXPECT_EQ(m->getPolygonCount(), 1);

    // A value of exactly zero is inside: all values >= 0 make nothing.
    Manager::Voxel quiet(0, 0, 0);
    v[0].value = 0;
    m->polygonizeCell(quiet, corners, nullptr, 0);
    EXPECT_EQ(quiet.polygonCount, 0);

    // Snapping: a vertex closer to its corner than the snap fraction sits on the corner; two
    // values summing to no more than 0.00005 put it at the midpoint with the mean colour.
    Manager::Voxel snapped(0, 0, 0);
    v[0].value = -1e-6;
    m->polygonizeCell(snapped, corners, nullptr, 0);
    EXPECT_NEAR(snapped.vertices[2].x, -10, 1e-6);
    EXPECT_EQ(snapped.colours[2].colour.r, 200);
    Manager::Voxel middle(0, 0, 0);
    v[0].value = -0.00001;
    v[1].value = 0.00001;
    m->polygonizeCell(middle, corners, nullptr, 0);
    EXPECT_NEAR(middle.vertices[2].x, -9.5, 1e-6);
    EXPECT_NEAR(middle.colours[2].colour.r, 100, 1e-4);
}

TEST(Polygoniser, TwelveSidedAndTubeCasesMakeTheirPolygons) {
    auto m = managerAround(10, 1);
    std::vector<Manager::Corner> v(8);
    Manager::Corner* corners[8];
    for (int c = 0; c < 8; ++c) corners[c] = &v[c];
    auto pattern = [&](int mask) {
        for (int c = 0; c < 8; ++c) v[c].value = (mask >> c) & 1 ? -0.5 : 0.5;
    };
    Manager::Voxel c105(0, 0, 0), c36(0, 0, 0);
    pattern(105);
    m->polygonizeCell(c105, corners, nullptr, 0);
    ASSERT_EQ(c105.polygonCount, 1);
    EXPECT_EQ(c105.polygons[0].count, 12);
    pattern(36);
    m->polygonizeCell(c36, corners, nullptr, 0);
    EXPECT_EQ(c36.polygonCount, 6);
    for (int p = 0; p < 6; ++p) EXPECT_EQ(c36.polygons[p].count, 3);
}

TEST(Polygoniser, BallSurfaceSitsAtTheVisibleRadius) {
    auto m = managerAround(40, 1.0);
    auto b = ball(0.3, -0.2, 0.1, 10);
    m->addFactor(b.get());
    ASSERT_TRUE(m->update());
    ASSERT_GT(m->getPolygonCount(), 500);
    int count = 0;
    std::unique_ptr<NaImplicitManager_Polygon*[]> polys(m->getAllPolygons(count));
    EXPECT_EQ(count, m->getPolygonCount());
    double worst = 0;
    int outward = 0, total = 0;
    for (int p = 0; p < count; ++p)
        for (int k = 0; k < polys[p]->count; ++k) {
            const auto* v = polys[p]->vertices[k];
            const double r = std::sqrt((v->x - 0.3) * (v->x - 0.3) + (v->y + 0.2) * (v->y + 0.2) +
                                       (v->z - 0.1) * (v->z - 0.1));
            worst = std::max(worst, std::fabs(r - 10));
            // Smooth normals point out of the ball.
            if (v->nx * (v->x - 0.3) + v->ny * (v->y + 0.2) + v->nz * (v->z - 0.1) > 0) ++outward;
            ++total;
        }
    EXPECT_LT(worst, 0.05);
    EXPECT_EQ(outward, total);
    EXPECT_FALSE(m->update());

    // A hard ball (the dialogs' hardest softness) dips below the iso level at its centre; it
    // is still found, from its shell.
    auto hard =
        std::make_unique<NaMetaBallFigure>(1.0, 10 / h, 0.4, Na3DPoint(0, 0, 0), 0, 0, 0, nullptr);
    auto solo = managerAround(40, 1.0);
    solo->addFactor(hard.get());
    solo->polygonizeAll();
    EXPECT_GT(solo->getPolygonCount(), 500);

    // Two balls far apart give two surfaces, each from its own seed.
    auto other = ball(25, 25, 0, 4);
    m->addFactor(other.get());
    m->polygonizeAll();
    bool nearOther = false;
    std::vector<Manager::Voxel*> cells;
    m->collectCells(cells);
    for (auto* c : cells)
        if (c->vertices[0].x > 20) nearOther = true;
    EXPECT_TRUE(nearOther);
}

TEST(Polygoniser, IncrementalUpdatesMatchAFullRebuild) {
    // Random adds, moves and removals of balls; after every update the cells equal those of a
    // full rebuild of the same factors, cell for cell.
    auto m = managerAround(60, 1.5);
    m->m_smooth = false;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> pos(-30, 30), size(3, 7);
    std::vector<std::unique_ptr<NaMetaBallFigure>> balls, removed;
    for (int n = 0; n < 6; ++n) {
        balls.push_back(ball(pos(random), pos(random), pos(random), size(random)));
        m->addFactor(balls.back().get());
    }
    m->polygonizeAll();
    auto full = managerAround(60, 1.5);
    full->m_smooth = false;
    for (auto& b : balls) full->addFactor(b.get());
    for (int step = 0; step < 12; ++step) {
        const int pick = static_cast<int>(random() % balls.size());
        NaMetaBallFigure* b = balls[pick].get();
        switch (step % 3) {
            case 0: {  // move by a few units
                m->removeFactor(b);
                full->removeFactor(b);
                Na3DPoint c = b->getCentrePoint();
                c.x += pos(random) / 6;
                c.z -= pos(random) / 6;
                b->setCentre(c);
                m->addFactor(b);
                full->addFactor(b);
                break;
            }
            case 1: {  // add one near another
                const Na3DPoint c = b->getCentrePoint();
                balls.push_back(ball(c.x + 6, c.y, c.z, size(random)));
                m->addFactor(balls.back().get());
                full->addFactor(balls.back().get());
                break;
            }
            default:  // remove one
                ASSERT_TRUE(m->removeFactor(b));
                full->removeFactor(b);
                removed.push_back(std::move(balls[pick]));
                balls.erase(balls.begin() + pick);
                break;
        }
        ASSERT_TRUE(m->update());
        full->polygonizeAll();
        SCOPED_TRACE(step);
        expectSameSurface(surfaceOf(*m), surfaceOf(*full));
        EXPECT_EQ(m->getPolygonCount(), full->getPolygonCount());
    }
}

TEST(Polygoniser, PaddedRegionOfAMillionCellsIsTheIncrementalLimit) {
    // A far ball whose cells reveal which path ran: an incremental update keeps them (the same
    // objects), a full rebuild makes them anew.
    Manager m(500, 500, 500, -500, -500, -500);
    m.setCellSize(1, 1, 1);
    auto keeper = ball(300, 300, 300, 3);
    m.addFactor(keeper.get());
    m.polygonizeAll();
    std::vector<Manager::Voxel*> before;
    m.collectCells(before);
    ASSERT_FALSE(before.empty());

    // A changed box covering 98 cells per axis: padded 100 x 100 x 100.
    ConstantFactor region(0, 0);
    const double o = -500;
    region.box[0] = o + 97.5;
    region.box[1] = o + 97.5;
    region.box[2] = o + 97.5;
    region.box[3] = o + 0.5;
    region.box[4] = o + 0.5;
    region.box[5] = o + 0.5;
    m.addFactor(&region);
    ASSERT_TRUE(m.update());
    std::vector<Manager::Voxel*> after;
    m.collectCells(after);
    EXPECT_EQ(after, before);

    // One more cell along x: 101 x 100 x 100 rebuilds everything.
    m.removeFactor(&region);
    region.box[0] = o + 98.5;
    m.addFactor(&region);
    ASSERT_TRUE(m.update());
    std::vector<Manager::Voxel*> rebuilt;
    m.collectCells(rebuilt);
    EXPECT_EQ(rebuilt.size(), before.size());
    bool same = true;
    for (size_t n = 0; n < rebuilt.size(); ++n) same = same && rebuilt[n] == before[n];
    EXPECT_FALSE(same);
}

TEST(Polygoniser, RayMeetsTheExactSurfaceWithTheNormalTowardsTheViewer) {
    auto m = managerAround(40, 2);
    auto b = ball(1, 2, 3, 10);
    m->addFactor(b.get());
    m->polygonizeAll();
    double t = 0;
    Na3DPoint n;
    const Na3DPoint origin(1, 2, -50), direction(0, 0, 100);
    ASSERT_TRUE(m->intersectRay(t, n, origin, direction));
    const Na3DPoint hit = origin + direction * t;
    EXPECT_NEAR(hit.z, 3 - 10, 1e-3);
    EXPECT_NEAR(b->evaluate(hit.x, hit.y, hit.z), 0.5, 1e-4);
    EXPECT_NEAR(n.z, -1, 1e-3);
    // A ray beside the ball misses; a ray starting on the surface is refused there but finds
    // the far side.
    EXPECT_FALSE(m->intersectRay(t, n, Na3DPoint(30, 2, -50), direction));
    ASSERT_TRUE(m->intersectRay(t, n, hit, direction));
    EXPECT_NEAR((hit + direction * t).z, 13, 1e-3);
    EXPECT_GT(n.z, 0.99);
}

TEST(Polygoniser, FactorIndexIsReplacedOnlyAfterItsReaders) {
    // A pick or render thread keeps querying the index while factors far outside it make the
    // polygoniser replace it again and again; every query sees a whole index.
    Manager m(10, 10, 10, -10, -10, -10);
    auto centre = ball(0, 0, 0, 3);
    m.addFactor(centre.get());
    std::atomic<bool> stop{false};
    std::atomic<int> misses{0}, queries{0};
    std::thread reader([&] {
        while (!stop.load()) {
            int n = 0;
            Factor** list = m.findFactorsAtPoint(n, 0, 0, 0);
            if (n != 1 || list[0] != centre.get()) ++misses;
            delete[] list;
            if (m.evaluateAt(0, 0, 0) <= 0) ++misses;
            ++queries;
        }
    });
    std::vector<std::unique_ptr<NaMetaBallFigure>> far;
    for (int n = 1; n <= 150; ++n) {
        far.push_back(ball(250.0 * n, 0, 0, 2));
        m.addFactor(far.back().get());
    }
    while (queries.load() < 100) std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(m.factorCount(), 151);
}

// A ball under an extreme warp, added after an ordinary ball the way the document adds factors
// (the lattice around the first, each addition followed by an update): the update throws nothing
// and visits at most the budget per surface, while the ordinary ball keeps its surface. Before
// the budget, the scale and the shear made the update size its region from an inverted box
// (std::length_error) and the wring polygonised for minutes.
TEST(Polygoniser, ExtremeWarpsCostNoMoreThanTheBudget) {
    const struct {
        const char* name;
        void (*set)(Na3DVImplicitWarp&);
    } cases[] = {
        {"scale x 1e30", [](Na3DVImplicitWarp& w) { w.setScale(1e30f, 1, 1); }},
        {"shear x 1e30", [](Na3DVImplicitWarp& w) { w.setShear(1e30f, 0, 0); }},
        {"wring 1e6", [](Na3DVImplicitWarp& w) { w.setWring(1e6f, 1e6f, 1e6f); }},
        {"wring 2.5e30", [](Na3DVImplicitWarp& w) { w.setWring(0, 0, 2.5e30f); }},
        {"move 1e30", [](Na3DVImplicitWarp& w) { w.setTranslation(1e30f, 0, 0); }},
        {"twist 1e30", [](Na3DVImplicitWarp& w) { w.setTwist(0, 0, 1e30f); }},
    };
    constexpr long long kBudget = 20000;
    for (const auto& c : cases) {
        auto first = ball(0, 0, 0, 1);
        double b[6];
        first->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        Manager m(b[0] + 1000.2, b[1] + 1000.2, b[2] + 1000.2, b[3] - 1000.2, b[4] - 1000.2,
                  b[5] - 1000.2);
        m.setCellSize(0.1, 0.1, 0.1);
        m.setCellBudget(kBudget);
        m.addFactor(first.get());
        ASSERT_TRUE(m.update());
        const int alone = m.getPolygonCount();
        ASSERT_GT(alone, 100);

        auto warped = ball(3, 0, 0, 1);
        Na3DVImplicitWarp warp;
        warp.setExtent(2, 2, 2);
        c.set(warp);
        warped->setWarp(&warp);
        m.addFactor(warped.get());
        EXPECT_NO_THROW(m.update()) << c.name;
        std::vector<Manager::Voxel*> cells;
        m.collectCells(cells);
        EXPECT_LE(static_cast<long long>(cells.size()), 2 * kBudget) << c.name;
        // Without the warped ball again, the ordinary one has its whole surface back.
        m.removeFactor(warped.get());
        EXPECT_NO_THROW(m.update()) << c.name;
        m.polygonizeAll();
        EXPECT_EQ(m.getPolygonCount(), alone) << c.name;
        warped->setWarp(nullptr);
    }
}

TEST(Polygoniser, ABudgetStopsASurfaceAndAFullRebuildSaysSo) {
    auto m = managerAround(40, 0.5);
    auto b = ball(0, 0, 0, 10);
    m->addFactor(b.get());
    m->polygonizeAll();
    EXPECT_FALSE(m->budgetExhausted());
    const int whole = m->getPolygonCount();
    EXPECT_EQ(m->cellBudget(), Manager::kSurfaceCellBudget);

    m->setCellBudget(300);
    m->polygonizeAll();
    EXPECT_TRUE(m->budgetExhausted());
    EXPECT_GT(m->getPolygonCount(), 0);
    EXPECT_LT(m->getPolygonCount(), whole);
    std::vector<Manager::Voxel*> cells;
    m->collectCells(cells);
    EXPECT_LE(cells.size(), 300u);

    m->setCellBudget(Manager::kSurfaceCellBudget);
    m->polygonizeAll();
    EXPECT_FALSE(m->budgetExhausted());
    EXPECT_EQ(m->getPolygonCount(), whole);

    // Eight separate surfaces: a full rebuild takes four budgets in all (each seed's own cell
    // besides), not eight.
    auto many = managerAround(200, 0.5);
    std::vector<std::unique_ptr<NaMetaBallFigure>> balls;
    for (int n = 0; n < 8; ++n) {
        balls.push_back(ball(-150 + 40 * n, 0, 0, 10));
        many->addFactor(balls.back().get());
    }
    many->setCellBudget(300);
    many->polygonizeAll();
    EXPECT_TRUE(many->budgetExhausted());
    cells.clear();
    many->collectCells(cells);
    EXPECT_LE(cells.size(), 4u * 300 + 8);
    EXPECT_GE(cells.size(), 4u * 300);
}

// Balls of the add tool's default size on a lattice that fills a volume, overlapping their
// neighbours or standing apart, in a factor index made around the first ball as the document's
// polygoniser makes it (the larger lattice outgrows it). The leaves around the balls are the
// same whether a thousand or thirty thousand are stored, no smaller than half a ball, so that no
// ball is listed by more than three leaves along an axis and adding one costs no more in a large
// scene; and every query answers what the boxes say.
TEST(Polygoniser, FactorIndexLeavesDoNotShrinkWithTheNumberOfFactors) {
    using Index = Na3DOctreeBase<int, NaImplicitFactorIndexPolicy>;
    using octree_test::Box;
    const float r = static_cast<float>(10 / h);
    for (const float spacing : {15.0f, 60.0f}) {
        std::vector<float> smallestLeaf;
        for (const int count : {1000, 30000}) {
            const int side = static_cast<int>(std::ceil(std::cbrt(double(count)) - 1e-9));
            const float m = r + 1000.2f;
            Index index(m, m, m, -m, -m, -m);
            std::vector<Box> boxes;
            for (int k = 0; k < count; ++k) {
                const float x = spacing * float(k % side), y = spacing * float((k / side) % side),
                            z = spacing * float(k / (side * side));
                boxes.push_back({{x + r, y + r, z + r, x - r, y - r, z - r}});
                const float* b = boxes.back().b;
                ASSERT_TRUE(index.insert(b[0], b[1], b[2], b[3], b[4], b[5], k));
            }
            std::vector<int> listings(size_t(count), 0);
            float smallest = HUGE_VALF;
            std::vector<const Index::Node*> stack{index.rootNode()};
            while (!stack.empty()) {
                const Index::Node* n = stack.back();
                stack.pop_back();
                for (auto* it = n->head; it; it = it->next) ++listings[size_t(it->entry->element)];
                if (n->head) smallest = std::min(smallest, n->box[0] - n->box[3]);
                if (n->children)
                    for (int i = 0; i < 8; ++i)
                        if (n->children[i]) stack.push_back(n->children[i]);
            }
            EXPECT_LE(*std::max_element(listings.begin(), listings.end()), 27)
                << spacing << " " << count;
            EXPECT_GE(smallest, r) << spacing << " " << count;
            smallestLeaf.push_back(smallest);
            octree_test::validate(index, nullptr, [](const float* e, const float* n) {
                return NaImplicitFactorIndexPolicy::asksForSplit(e, n);
            });

            std::mt19937 rng(static_cast<unsigned>(count));
            std::uniform_real_distribution<float> at(-30.0f, spacing * float(side) + 30.0f),
                size(0.0f, 3 * spacing);
            for (int q = 0; q < 40; ++q) {
                const float x = at(rng), y = at(rng), z = at(rng), w = size(rng);
                const float qb[6] = {x + w, y + w, z + w, x, y, z};
                std::vector<int> got, want;
                index.findInBox(got, qb[0], qb[1], qb[2], qb[3], qb[4], qb[5], 2);
                for (int k = 0; k < count; ++k)
                    if (octree_test::meets(boxes[size_t(k)].b, qb)) want.push_back(k);
                ASSERT_EQ(octree_test::asSet(got), octree_test::asSet(want))
                    << spacing << " " << count;
                int n = 0;
                int* found = index.findAtPoint(n, x, y, z);
                want.clear();
                const float pb[6] = {x, y, z, x, y, z};
                for (int k = 0; k < count; ++k)
                    if (octree_test::coversBox(boxes[size_t(k)].b, pb)) want.push_back(k);
                EXPECT_EQ(octree_test::asSet(std::vector<int>(found, found + n)),
                          octree_test::asSet(want));
                delete[] found;
            }
        }
        // The same size, but for the rounding of a root that grew.
        EXPECT_NEAR(smallestLeaf[1] / smallestLeaf[0], 1.0f, 1e-4f) << spacing;
    }
}

// Balls added one at a time along a line, as the document adds the balls of a scene it opens:
// eight times the balls take about eight times the work of the factor index, counted in the
// blocks its heap hands out (the index was rebuilt over the whole scene every few balls, so the
// work grew as the square), and the surface built afterwards is the one a polygoniser gives
// that knew the whole extent from the start.
TEST(Polygoniser, AddingBallsAlongALineGrowsLinearly) {
    struct Line {
        std::vector<std::unique_ptr<NaMetaBallFigure>> balls;
        std::unique_ptr<Manager> manager;
        std::size_t indexBlocks = 0;  // blocks the index heap handed out for the whole line
    };
    // The polygoniser around the first ball as the document makes it, or around the whole line.
    auto addAlongALine = [](int count, bool extentKnown) {
        Line line;
        for (int n = 0; n < count; ++n) line.balls.push_back(ball(15.0 * n, 0, 0, 10));
        double b[6], last[6];
        line.balls.front()->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        line.balls.back()->getBoundingBox(last[0], last[1], last[2], last[3], last[4], last[5]);
        if (extentKnown)
            for (int a = 0; a < 3; ++a) b[a] = last[a];
        const std::size_t before = NaPrivateHeap::octreeHeap().handedOutBlocks();
        line.manager = std::make_unique<Manager>(b[0] + 1000.2, b[1] + 1000.2, b[2] + 1000.2,
                                                 b[3] - 1000.2, b[4] - 1000.2, b[5] - 1000.2);
        line.manager->setCellSize(3, 3, 3);
        for (auto& f : line.balls) line.manager->addFactor(f.get());
        line.indexBlocks = NaPrivateHeap::octreeHeap().handedOutBlocks() - before;
        return line;
    };
    const std::size_t w1 = addAlongALine(1000, false).indexBlocks;
    const std::size_t w8 = addAlongALine(8000, false).indexBlocks;
    EXPECT_LT(w8, 16 * w1) << w1 << " blocks for 1000 balls, " << w8 << " for 8000";

    // The surface, cell by cell.
    Line grown = addAlongALine(1500, false), known = addAlongALine(1500, true);
    grown.manager->update();
    known.manager->update();
    ASSERT_EQ(grown.manager->getPolygonCount(), known.manager->getPolygonCount());
    const Surface a = surfaceOf(*grown.manager), b = surfaceOf(*known.manager);
    ASSERT_EQ(a.size(), b.size());
    auto ia = a.begin();
    for (auto ib = b.begin(); ib != b.end(); ++ia, ++ib) {
        ASSERT_EQ(ia->first, ib->first);
        ASSERT_EQ(ia->second.size(), ib->second.size());
        for (size_t v = 0; v < ia->second.size(); ++v) {
            const auto& [ax, ay, az] = ia->second[v];
            const auto& [bx, by, bz] = ib->second[v];
            EXPECT_NEAR(ax, bx, 1e-4);
            EXPECT_NEAR(ay, by, 1e-4);
            EXPECT_NEAR(az, bz, 1e-4);
        }
    }
}

// Scenes of many balls of the add tool's default size (visible radius 10) at the document's
// default cells of 3, the polygoniser made as the document makes it (around the first ball): a
// sheet of 72 x 72 balls blending into one surface of some 270,000 cells, and 700 balls too far
// apart to blend. A full rebuild finishes them (every polygon edge has its partner), moving a
// ball away and back by incremental updates gives the same surface, and a pick ray meets the
// moved ball. A budget of its own per surface and per rebuild cut the sheet short.
TEST(Polygoniser, ScenesOfManyBallsAreFinished) {
    const struct {
        const char* name;
        int count, perRow;
        double spacing;
    } scenes[] = {{"sheet", 72 * 72, 72, 15.0}, {"apart", 700, 30, 60.0}};
    for (const auto& scene : scenes) {
        std::vector<std::unique_ptr<NaMetaBallFigure>> balls;
        for (int n = 0; n < scene.count; ++n)
            balls.push_back(ball(scene.spacing * (n % scene.perRow),
                                 scene.spacing * (n / scene.perRow), 0, 10));
        double b[6];
        balls.front()->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        Manager m(b[0] + 1000.2, b[1] + 1000.2, b[2] + 1000.2, b[3] - 1000.2, b[4] - 1000.2,
                  b[5] - 1000.2);
        m.setCellSize(3, 3, 3);
        for (auto& f : balls) m.addFactor(f.get());
        m.polygonizeAll();
        EXPECT_FALSE(m.budgetExhausted()) << scene.name;

        // Edges keyed by their end points' positions: on a closed surface each edge is met twice.
        using End = std::tuple<float, float, float>;
        std::map<std::pair<End, End>, int> edges;
        int listed = 0;
        std::unique_ptr<NaImplicitManager_Polygon*[]> all(m.getAllPolygons(listed));
        for (int p = 0; p < listed; ++p) {
            const NaImplicitManager_Polygon& q = *all[p];
            for (int v = 0; v < q.count; ++v) {
                const auto& e0 = *q.vertices[v];
                const auto& e1 = *q.vertices[(v + 1) % q.count];
                End a{e0.x, e0.y, e0.z}, c{e1.x, e1.y, e1.z};
                if (c < a) std::swap(a, c);
                ++edges[{a, c}];
            }
        }
        int open = 0;
        for (const auto& [edge, seen] : edges) open += seen != 2 ? 1 : 0;
        EXPECT_EQ(open, 0) << scene.name;
        const int whole = m.getPolygonCount();

        NaMetaBallFigure* moved = balls[scene.count / 2 + scene.perRow / 2].get();
        const Na3DPoint home = moved->getCentrePoint();
        for (double dx : {0.4 * scene.spacing, 0.0}) {
            m.removeFactor(moved);
            moved->setCentre(Na3DPoint(home.x + dx, home.y, home.z));
            m.addFactor(moved);
            m.update();
        }
        EXPECT_EQ(m.getPolygonCount(), whole) << scene.name;
        double t = 0;
        Na3DPoint normal;
        EXPECT_TRUE(m.intersectRay(t, normal, Na3DPoint(home.x, home.y, 100),
                                   Na3DPoint(0, 0, -200)))
            << scene.name;
    }
}

namespace {
// Area and enclosed volume of triangles given as corner triples.
struct AreaVolume {
    long long triangles = 0;
    double area = 0, volume = 0;
    void add(const float* a, const float* b, const float* c) {
        const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                             u[0] * w[1] - u[1] * w[0]};
        area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        volume += (a[0] * n[0] + a[1] * n[1] + a[2] * n[2]) / 6;
        ++triangles;
    }
};
}  // namespace

TEST(Polygoniser, SurfaceIsThePlainMarchingCubesSurfaceOfTheField) {
    // Balls of several sizes and weights, overlapping and apart, on a lattice whose planes do
    // not meet their centres: tracking from the seeds must find every cell a dense scan of the
    // lattice finds, with the same polygons (fanned into triangles) facing the same way.
    struct Spec {
        double x, y, z, visible, weight;
    };
    const Spec specs[] = {{0, 0, 0, 6, 1},   {7, 1, -2, 4, 1},  {-9, 6, 3, 3, 1},
                          {20, -15, 4, 5, 1}, {23, -11, 6, 2.5, 0.8}, {-14, -12, -9, 1.7, 1.4}};
    for (const double cell : {0.7, 1.3}) {
        SCOPED_TRACE(cell);
        auto m = managerAround(50.3, cell);
        std::vector<std::unique_ptr<NaMetaBallFigure>> balls;
        std::vector<Factor*> factors;
        for (const Spec& s : specs) {
            balls.push_back(std::make_unique<NaMetaBallFigure>(
                s.weight, s.visible / h, 1.0, Na3DPoint(s.x, s.y, s.z), 200, 100, 50, nullptr));
            factors.push_back(balls.back().get());
            m->addFactor(balls.back().get());
        }
        m->polygonizeAll();
        AreaVolume ours, plain;
        int count = 0;
        NaImplicitManager_Polygon** polygons = m->getAllPolygons(count);
        for (int k = 0; k < count; ++k) {
            const NaImplicitManager_Polygon& p = *polygons[k];
            for (int v = 1; v + 1 < p.count; ++v)
                ours.add(&p.vertices[0]->x, &p.vertices[v]->x, &p.vertices[v + 1]->x);
        }
        delete[] polygons;
        NaRefMarchingCubes<Na3DViewImplicitColorParam> ref;
        ref.run(factors, &m->m_lattice[3], m->m_cellSize, m->m_iso, m->m_snap, false);
        for (size_t t = 0; t < ref.tri.size(); t += 3)
            plain.add(&ref.p[3 * ref.tri[t]], &ref.p[3 * ref.tri[t + 1]],
                      &ref.p[3 * ref.tri[t + 2]]);
        EXPECT_GT(plain.triangles, 1000);
        EXPECT_EQ(ours.triangles, plain.triangles);
        EXPECT_NEAR(ours.area, plain.area, 1e-9 * plain.area);
        EXPECT_NEAR(ours.volume, plain.volume, 1e-9 * plain.volume);
        EXPECT_GT(plain.volume, 0);
    }
}

}  // namespace polygoniser_test_file
