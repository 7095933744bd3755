// The triangle-count reduction: building the collapse record, stepping it on the live mesh and
// turning a step into a clean solid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "MeshOpsTestUtil.h"
#include "SurfaceDistance.h"
#include "SurfaceTopology.h"
#include "mesh/NaTPolyMeshOperations.h"

using namespace mesh_ops;
using namespace solid_shapes;

namespace {

struct Built {
    NaTPolyMesh mesh;
    NaTPolyMesh_ReductionRecord record;
    std::vector<double> start;

    explicit Built(const Tris& tris, std::vector<bool> selected = {}) {
        build(mesh, tris);
        start = positions(mesh);
        if (selected.empty()) selected.assign(mesh.getTriangleCount(), true);
        mesh.buildReductionRecord(record, selected, nullptr);
    }
    ~Built() { mesh.deleteReductionVertexData(); }
    int steps() const { return static_cast<int>(record.offsets.size()); }
};

}  // namespace

TEST(Reduction, SteppingToTheEndAndBackRestoresEveryPositionBitForBit) {
    Built b(sphere({0.3, -0.2, 0.1}, 1.7, 10, 16));
    ASSERT_GT(b.steps(), 50);
    EXPECT_EQ(b.record.stepCount, 0);
    EXPECT_TRUE(sameBits(positions(b.mesh), b.start)) << "the build leaves the mesh as it was";

    EXPECT_TRUE(b.mesh.setReductionStep(b.record, b.steps()));
    EXPECT_FALSE(sameBits(positions(b.mesh), b.start));
    EXPECT_FALSE(b.mesh.stepReduction(b.record, true, false)) << "past the last step";
    EXPECT_FALSE(b.mesh.setReductionStep(b.record, b.steps() + 1));
    EXPECT_EQ(b.record.stepCount, b.steps());

    EXPECT_TRUE(b.mesh.setReductionStep(b.record, b.steps() / 3));
    EXPECT_TRUE(b.mesh.setReductionStep(b.record, b.steps() / 3)) << "the current step";
    EXPECT_TRUE(b.mesh.setReductionStep(b.record, 0));
    EXPECT_FALSE(b.mesh.stepReduction(b.record, false, false)) << "before the first step";
    EXPECT_TRUE(sameBits(positions(b.mesh), b.start));
    EXPECT_VALID(b.mesh);
}

TEST(Reduction, AStepShowsTheSamePositionsWhicheverWayTheSlideReachesIt) {
    Built b(sphere({0.3, -0.2, 0.1}, 1.7, 10, 16));
    ASSERT_GT(b.steps(), 50);
    const int last = b.steps();
    // Each step k once reached from 0, then again from a later and from an earlier step: the
    // backward steps undo the chained merges in the other order, and must leave every point,
    // and every list of merged points that the next forward steps carry along, as the forward
    // slide left them.
    for (const int k : {1, last / 3, last - 1}) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(b.mesh.setReductionStep(b.record, 0));
        ASSERT_TRUE(b.mesh.setReductionStep(b.record, k));
        const std::vector<double> forward = positions(b.mesh);
        for (const int from : {last, k / 2, (k + last) / 2, 0}) {
            ASSERT_TRUE(b.mesh.setReductionStep(b.record, from));
            ASSERT_TRUE(b.mesh.setReductionStep(b.record, k));
            EXPECT_TRUE(sameBits(positions(b.mesh), forward)) << "from step " << from;
        }
    }
    ASSERT_TRUE(b.mesh.setReductionStep(b.record, 0));
    EXPECT_TRUE(sameBits(positions(b.mesh), b.start));
}

TEST(Reduction, AStepCarriesThePointsMergedIntoItsRemovedPoint) {
    Built b(sphere({0, 0, 0}, 1, 8, 12));
    // Find a step whose removed point already has points merged into it.
    for (int i = 0; i < b.steps(); ++i) {
        ASSERT_TRUE(b.mesh.setReductionStep(b.record, i));
        auto* r = static_cast<NaTPolyMesh_VertAddedDataForReduction*>(
            b.mesh.getPoint(b.record.movedPoints[i])->addedData);
        if (r->mergedPoints.empty()) continue;
        const NaTSolidBase_PointTag_tag<char>* carried = r->mergedPoints.front();
        const Na3DPoint before = *carried;
        ASSERT_TRUE(b.mesh.stepReduction(b.record, true, false));
        EXPECT_TRUE(*carried == *b.mesh.getPoint(b.record.targetPoints[i]));
        ASSERT_TRUE(b.mesh.stepReduction(b.record, false, false));
        EXPECT_TRUE(*carried == before);
        return;
    }
    FAIL() << "no chained merge in the record";
}

namespace {

// Everything a slide leaves, bit for bit: the record's step count, offsets and removed
// positions, and per point its position, its merged-into link and its merged list (as point
// indices; -1 for no link, -2 for a point without a vertex record).
struct SlideState {
    int stepCount = 0;
    std::vector<double> record;
    std::vector<double> points;
    std::vector<int> links;
    bool operator==(const SlideState&) const = default;
};

SlideState slideState(const NaTPolyMesh& mesh, const NaTPolyMesh_ReductionRecord& record) {
    SlideState s;
    s.stepCount = record.stepCount;
    for (const std::vector<Na3DPoint>* v : {&record.offsets, &record.removedPositions})
        for (const Na3DPoint& p : *v) s.record.insert(s.record.end(), {p.x, p.y, p.z});
    s.points = positions(mesh);
    std::map<const NaTSolidBase_PointTag_tag<char>*, int> index;
    for (int i = 0; i < mesh.getPointCount(); ++i) index[mesh.getPoint(i)] = i;
    for (int i = 0; i < mesh.getPointCount(); ++i) {
        const auto* r =
            static_cast<const NaTPolyMesh_VertAddedDataForReduction*>(mesh.getPoint(i)->addedData);
        if (!r) {
            s.links.push_back(-2);
            continue;
        }
        s.links.push_back(r->mergedInto ? index.at(r->mergedInto) : -1);
        s.links.push_back(static_cast<int>(r->mergedPoints.size()));
        // An emptied list is freed.
        s.links.push_back(r->mergedPoints.empty() && r->mergedPoints.capacity() != 0);
        for (const auto* q : r->mergedPoints) s.links.push_back(index.at(q));
    }
    return s;
}

// The slide one step at a time: false where a step refuses.
bool slideStepByStep(NaTPolyMesh& mesh, NaTPolyMesh_ReductionRecord& record, int n) {
    if (n < 0 || n > static_cast<int>(record.offsets.size())) return false;
    while (record.stepCount < n)
        if (!mesh.stepReduction(record, true, false)) return false;
    while (record.stepCount > n)
        if (!mesh.stepReduction(record, false, false)) return false;
    return true;
}

// Steps among the points 0 .. points - 1 whose moved and target points stand for themselves when
// the step comes: half of the targets are one of the last few targets again, so that points
// gather many merged points, and targets are moved later on, so that merged points are
// carried along in chains.
std::vector<std::pair<int, int>> rootSteps(int points, int steps, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<int> roots(static_cast<size_t>(points));
    std::iota(roots.begin(), roots.end(), 0);
    std::vector<int> recent;
    std::vector<std::pair<int, int>> out;
    while (static_cast<int>(out.size()) < steps && roots.size() > 1) {
        const size_t at = random() % roots.size();
        const int r = roots[at];
        roots[at] = roots.back();
        roots.pop_back();
        int k = -1;
        if (!recent.empty() && random() % 2) {
            const int again = recent[random() % recent.size()];
            if (std::find(roots.begin(), roots.end(), again) != roots.end()) k = again;
        }
        if (k < 0) k = roots[random() % roots.size()];
        out.emplace_back(r, k);
        recent.push_back(k);
        if (recent.size() > 4) recent.erase(recent.begin());
    }
    return out;
}

}  // namespace

// A long slide forward may be taken in one go rather than step by step; whichever way, it must
// leave every position, link, merged list (in its order) and record entry as the steps one by
// one leave them, stop and refuse at the same step, and leave a state from which the later
// slides, forward and back, continue alike. The slides go forward from 0, from a middle step
// with merged points to carry, and again after going back. The records: the build's; steps
// with long chains and wide fans; and those steps with a few the build never makes, which the
// steps one by one take as they come or refuse: a moved point that was merged before (it ends
// up in two merged lists, whose trees later steps move one after the other), a target that was
// merged before, a point without a vertex record, an index out of range, a point moved onto
// itself.
TEST(Reduction, ASlideLeavesWhatTheStepsOneByOneLeave) {
    const Tris tris = sphere({0.3, -0.2, 0.1}, 1.7, 50, 80);
    const int points = make(tris).getPointCount();
    // The random steps leave the last seven points to the unusual ones.
    const std::vector<std::pair<int, int>> chains = rootSteps(points - 7, points * 3 / 4, 7);
    const int size = static_cast<int>(chains.size()), m = size / 2;
    const int x = points - 1, a = points - 2, c = points - 3, p = points - 4, q = points - 5,
              f = points - 6, y = points - 7;
    struct Step {
        int before;  // index into the random steps
        int moved, target;
    };
    struct Case {
        const char* name;
        std::vector<Step> extra;
        bool dropRecord = false;  // x loses its vertex record
    };
    const Case cases[] = {
        {"the build's record", {}},
        {"chains and fans", {}},
        {"a moved point merged before",
         {{0, x, a}, {m, x, c}, {size - 30, a, p}, {size - 20, c, q}, {size - 10, p, f}}},
        {"a target merged before", {{0, x, a}, {m, y, x}, {size - 30, a, p}}},
        {"a point without a vertex record", {{m, x, a}}, true},
        {"an index out of range", {{m, a, points + 3}}},
        {"a point moved onto itself", {{m, a, a}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Built one(tris), other(tris);
        NaTPolyMesh_ReductionRecord record = one.record;
        if (&k != &cases[0]) {
            record = NaTPolyMesh_ReductionRecord();
            auto extra = k.extra.begin();
            for (int i = 0; i <= size; ++i) {
                for (; extra != k.extra.end() && extra->before == i; ++extra)
                    record.addStep(extra->moved, extra->target);
                if (i < size)
                    record.addStep(chains[static_cast<size_t>(i)].first,
                                   chains[static_cast<size_t>(i)].second);
            }
        }
        if (k.dropRecord)
            for (NaTPolyMesh* mesh : {&one.mesh, &other.mesh}) {
                delete mesh->getPoint(x)->addedData;
                mesh->getPoint(x)->addedData = nullptr;
            }
        one.record = record;
        other.record = record;
        const int last = static_cast<int>(record.offsets.size());
        ASSERT_GT(last, 2500);
        for (const int n : {last, last / 3, last - 40, 7, last, 0, last / 2 + 30, last, 0}) {
            SCOPED_TRACE(n);
            const bool slid = one.mesh.setReductionStep(one.record, n);
            EXPECT_EQ(slid, slideStepByStep(other.mesh, other.record, n));
            ASSERT_TRUE(slideState(one.mesh, one.record) == slideState(other.mesh, other.record));
        }
    }
}

TEST(Reduction, BordersAndUnselectedTrianglesNeverMove) {
    // Open mesh: the border points are not collapsible.
    {
        Built b(grid(6));
        ASSERT_GT(b.steps(), 0);
        ASSERT_TRUE(b.mesh.setReductionStep(b.record, b.steps()));
        for (int i = 0; i < b.mesh.getPointCount(); ++i) {
            const double x = b.start[3 * i], y = b.start[3 * i + 1];
            if (x == 0 || y == 0 || x == 6 || y == 6) {
                EXPECT_TRUE(*b.mesh.getPoint(i) == Na3DPoint(x, y, 0)) << i;
            }
        }
        b.mesh.setReductionStep(b.record, 0);
    }
    // Partial selection of a closed mesh: the unselected triangles keep their shape.
    {
        const Tris s = sphere({0, 0, 0}, 1, 10, 16);
        std::vector<bool> selected(s.size());
        for (size_t i = 0; i < s.size(); ++i) selected[i] = i < s.size() / 2;
        Built b(s, selected);
        ASSERT_GT(b.steps(), 0);
        ASSERT_TRUE(b.mesh.setReductionStep(b.record, b.steps()));
        for (int i = 0; i < b.mesh.getTriangleCount(); ++i) {
            if (selected[i]) continue;
            Na3DTriangle now;
            b.mesh.getTriangle(now, i);
            EXPECT_TRUE(now.getPoint0() == s[i].getPoint0() &&
                        now.getPoint1() == s[i].getPoint1() && now.getPoint2() == s[i].getPoint2())
                << i;
        }
        b.mesh.setReductionStep(b.record, 0);
    }
}

TEST(Reduction, FlatAreasCollapseFirstAndTheShorterSideOfEqualCostWins) {
    // A 2 x 1 x 1 box with every face made of unit squares: inside its faces collapses cost
    // nothing, and among the sides of cost 0 the unit sides beat the diagonals.
    Tris tris;
    auto face = [&](Na3DPoint o, Na3DPoint u, Na3DPoint v, int nu, int nv) {
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                const Na3DPoint a = o + u * i + v * j, b = a + u, c = a + u + v, d = a + v;
                tris.emplace_back(a, b, c);
                tris.emplace_back(a, c, d);
            }
    };
    face({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1, 2);  // bottom, facing -z
    face({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 2, 1);  // top
    face({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2, 1);  // front, facing -y
    face({0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 1, 2);  // back
    face({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 1);  // left, facing -x
    face({2, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1);  // right
    NaTPolyMesh check;
    build(check, tris);
    ASSERT_EQ(check.checkConsistency(true), "");
    Built b(tris);
    ASSERT_GT(b.steps(), 0);
    const Na3DPoint removed = *b.mesh.getPoint(b.record.movedPoints[0]);
    const Na3DPoint kept = *b.mesh.getPoint(b.record.targetPoints[0]);
    EXPECT_NEAR((removed - kept).length(), 1.0, 1e-12);
    // The removed point is a middle point of the long box (x = 1): a face-interior collapse.
    EXPECT_NEAR(removed.x, 1.0, 1e-12);
}

TEST(Reduction, BadSelectionsGiveNoStepsAndAHugeModelReducesAsASmallOne) {
    const Tris s = sphere({0, 0, 0}, 1, 6, 8);
    {
        NaTPolyMesh m;
        build(m, s);
        NaTPolyMesh_ReductionRecord record;
        std::vector<bool> selected(s.size() + 1, true);
        m.buildReductionRecord(record, selected, nullptr);
        EXPECT_TRUE(record.offsets.empty());
        selected.resize(s.size() - 1);
        m.buildReductionRecord(record, selected, nullptr);
        EXPECT_TRUE(record.offsets.empty());
        EXPECT_EQ(m.getPoint(0)->addedData, nullptr);
    }
    // A model a million units across reduces as far as the same model at a size of 1: its
    // costs are large in its own units, not impossible.
    Built huge(sphere({0, 0, 0}, 1e6, 6, 8));
    Built small(s);
    EXPECT_GT(small.steps(), 0);
    EXPECT_EQ(huge.steps(), small.steps());
}

TEST(Reduction, ApplyingCopiesTheSurvivorsAndLeavesTheLiveMeshAlone) {
    Built b(sphere({0, 0, 0}, 1, 12, 20));
    // Step 0 of a clean mesh: every triangle, in order.
    {
        NaTPolyMesh out;
        b.mesh.applyReduction(out);
        ASSERT_EQ(out.getTriangleCount(), b.mesh.getTriangleCount());
        for (int i = 0; i < out.getTriangleCount(); ++i) {
            Na3DTriangle x, y;
            out.getTriangle(x, i);
            b.mesh.getTriangle(y, i);
            EXPECT_TRUE(x.getPoint0() == y.getPoint0() && x.getPoint2() == y.getPoint2());
        }
    }
    // About a tenth of the triangles left; twice the same result, the live mesh untouched.
    int n = 0;
    for (; n < b.steps(); ++n) {
        ASSERT_TRUE(b.mesh.setReductionStep(b.record, n));
        int alive = 0;
        for (const Na3DTriangle& t : triangles(b.mesh))
            alive += !(t.getPoint0() == t.getPoint1() || t.getPoint1() == t.getPoint2() ||
                       t.getPoint0() == t.getPoint2());
        if (alive <= b.mesh.getTriangleCount() / 10) break;
    }
    const std::vector<double> live = positions(b.mesh);
    NaTPolyMesh first, second;
    b.mesh.applyReduction(first);
    EXPECT_TRUE(sameBits(positions(b.mesh), live));
    b.mesh.applyReduction(second);
    EXPECT_TRUE(sameBits(positions(b.mesh), live));
    first.lock();
    second.lock();
    EXPECT_GT(first.getTriangleCount(), 4);
    EXPECT_LT(first.getTriangleCount(), b.mesh.getTriangleCount() / 5);
    EXPECT_TRUE(sameBits(positions(first), positions(second)));
    EXPECT_EQ(first.getTriangleCount(), second.getTriangleCount());
    EXPECT_VALID(first);
    b.mesh.setReductionStep(b.record, 0);
    EXPECT_TRUE(sameBits(positions(b.mesh), b.start));
}

TEST(Reduction, ApplyingRepairsLinesAndFoldsWithCollapsesItTakesBack) {
    // A triangle whose corners lie on one line: its middle point goes to the nearer end (here
    // both are as near; the far neighbour wins) and the line vanishes from the copy.
    {
        const Na3DPoint A(0, 0, 0), B(2, 0, 0), C(1, 0, 0), D(1, 2, 0);
        NaTPolyMesh m;
        build(m, {{A, C, D}, {C, B, D}, {A, B, C}});
        const std::vector<double> live = positions(m);
        NaTPolyMesh out;
        m.applyReduction(out);
        EXPECT_TRUE(sameBits(positions(m), live));
        ASSERT_EQ(out.getTriangleCount(), 1);
        EXPECT_NEAR(area(out), 2.0, 1e-12);
        EXPECT_EQ(m.getPoint(0)->addedData, nullptr) << "temporary records are gone";
    }
    // A planar fan whose centre lies outside its ring folds one triangle over: the centre is
    // collapsed onto a corner of the ring for the copy only.
    {
        const Na3DPoint A(0, 0, 0), B(2, 0, 0), C(2, 2, 0), D(0, 2, 0), v(3, 1, 0);
        NaTPolyMesh m;
        build(m, {{A, B, v}, {B, C, v}, {C, D, v}, {D, A, v}});
        const std::vector<double> live = positions(m);
        NaTPolyMesh out;
        m.applyReduction(out);
        EXPECT_TRUE(sameBits(positions(m), live));
        ASSERT_GT(out.getTriangleCount(), 0);
        ASSERT_LT(out.getTriangleCount(), 4);
        for (const Na3DTriangle& t : triangles(out)) EXPECT_GT(t.getNormal().z, 0);
        out.lock();
        EXPECT_VALID(out);
    }
    // Grids in one plane, shaken until many of their triangles fold over; the copy faces up
    // everywhere.
    auto facesUp = [](const auto& xy, const auto& corners) {
        std::vector<Na3DPoint> points;
        for (const auto& p : xy) points.emplace_back(p[0], p[1], 0.0);
        std::vector<int> i0, i1, i2;
        for (const auto& c : corners) {
            i0.push_back(c[0]);
            i1.push_back(c[1]);
            i2.push_back(c[2]);
        }
        NaTPolyMesh m;
        std::vector<bool> accepted;
        m.setIndexedTriangles(accepted, points, i0, i1, i2);
        ASSERT_EQ(m.getTriangleCount(), static_cast<int>(std::size(corners)));
        const std::vector<double> live = positions(m);
        NaTPolyMesh out;
        m.applyReduction(out);
        EXPECT_TRUE(sameBits(positions(m), live));
        ASSERT_GT(out.getTriangleCount(), 0);
        for (const Na3DTriangle& t : triangles(out)) EXPECT_GT(t.getNormal().z, 0);
    };
    // With a point halfway between two others: one repair's collapse moves corners of
    // triangles that belong to points further down the list, and folds some of them that lay
    // flat before, so those are repaired in turn.
    {
        const double xy[][2] = {{-0.15851305621552803, 0.72402988362717502},
                                {-0.040090389709903196, -0.79470484821845455},
                                {2.3585730757079042, 0.68429078558488421},
                                {2.2370838332573779, 0.15769600296097319},
                                {4.8217760962745473, -0.61067553774661953},
                                {-0.66081073966365522, 0.17759147455934976},
                                {0.99686193693131409, 0.24433380030640373},
                                {2.6545346135262835, 0.31107612605345769},
                                {3.6640719777592166, 0.52555486100116799},
                                {3.8565787882609306, 1.9240626129714431},
                                {0.66706368966217289, 1.6558350915163871},
                                {0.31836195095154474, 1.7329472981147389},
                                {1.9696266157535942, 1.3574913648414313},
                                {3.6208912805556439, 0.9820354315681239},
                                {4.2075710946044227, 2.2179895379129562},
                                {-0.82918985902530129, 2.7520812360860818},
                                {0.026599715545305713, 3.8198642859069474},
                                {3.0099337964000314, 2.0758781800115509},
                                {3.8201464885047196, 3.1614931489574385},
                                {4.509207338749305, 3.2733862789835411},
                                {0.17186861254023961, 2.9929221726135435},
                                {0.39105582556505369, 4.0938382405920937},
                                {2.5651418534882131, 3.476459986776085},
                                {2.5503809555802333, 4.7400296851815522},
                                {4.9975136324767213, 4.8081919134245155}};
        const int corners[][3] = {
            {0, 1, 6},    {0, 6, 5},    {1, 2, 7},    {1, 7, 6},    {2, 3, 7},    {3, 8, 7},
            {3, 4, 8},    {4, 9, 8},    {5, 6, 11},   {5, 11, 10},  {6, 7, 11},   {7, 12, 11},
            {7, 8, 13},   {7, 13, 12},  {8, 9, 14},   {8, 14, 13},  {10, 11, 15}, {11, 16, 15},
            {11, 12, 16}, {12, 17, 16}, {12, 13, 17}, {13, 18, 17}, {13, 14, 18}, {14, 19, 18},
            {15, 16, 20}, {16, 21, 20}, {16, 17, 21}, {17, 22, 21}, {17, 18, 23}, {17, 23, 22},
            {18, 19, 23}, {19, 24, 23}};
        facesUp(xy, corners);
    }
    // With points on top of others and halfway between two corners of a triangle: the line's
    // collapse moves a point off another it lay on, and a triangle that had two equal corners
    // comes out folded, which the judging of the clusters must see.
    {
        const double xy[][2] = {{-0.22252547645728832, -0.53165146093998406},
                                {1.2044717596397982, 0.52075963833180217},
                                {1.1131055360299105, 0.88529767556412176},
                                {2.475870738406512, 0.35293888950565699},
                                {3.8692713971038577, -0.19526434127449177},
                                {-0.10025560905303899, 1.2741295675871847},
                                {1.1131055360299105, 0.88529767556412176},
                                {1.8275843658483639, 1.098020136409132},
                                {2.8469092214065652, 1.1453451689858356},
                                {4.1027918906888594, 1.4704204123991349},
                                {1.0934302864958436, 1.4338302958780993},
                                {1.0934302864958436, 1.4338302958780993},
                                {2.4465742707965661, 1.8688602149444959},
                                {4.4257465556680859, 2.7275491361902326},
                                {4.3267735354508492, 2.2228607395381239},
                                {-0.44255297184753145, 2.8590976707008067},
                                {0.64019292685727869, 3.3439447139139578},
                                {4.4257465556680859, 2.7275491361902326},
                                {3.0082321086111579, 3.5415029301226841},
                                {4.5247195758853218, 3.2322375328423414},
                                {1.1878075646767365, 0.81353422854642088},
                                {1.4194838075519354, 4.3779153006417406},
                                {1.6736642972745144, 3.5927396856921039},
                                {3.4444290804390629, 3.6889377806522301},
                                {3.4444290804390629, 3.6889377806522301}};
        const int corners[][3] = {
            {0, 1, 5},    {1, 6, 5},    {1, 2, 7},    {1, 7, 6},    {2, 3, 7},    {3, 8, 7},
            {3, 4, 9},    {3, 9, 8},    {5, 6, 11},   {5, 11, 10},  {6, 7, 11},   {7, 12, 11},
            {7, 8, 13},   {7, 13, 12},  {8, 9, 13},   {9, 14, 13},  {10, 11, 15}, {11, 16, 15},
            {11, 12, 17}, {11, 17, 16}, {12, 13, 17}, {13, 18, 17}, {13, 14, 19}, {13, 19, 18},
            {15, 16, 21}, {15, 21, 20}, {16, 17, 21}, {17, 22, 21}, {17, 18, 23}, {17, 23, 22},
            {18, 19, 23}, {19, 24, 23}};
        facesUp(xy, corners);
    }
}

namespace {

// FNV-1a over the bytes of a few values.
struct Fingerprint {
    uint64_t h = 1469598103934665603ull;
    template <typename T>
    void add(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof v; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    void add(const Na3DPoint& p) {
        add(p.x);
        add(p.y);
        add(p.z);
    }
};

// A closed box of w x d x h unit squares, each split in two: flat faces where many collapses
// cost exactly the same. Uneven, the grid lines are moved along their axes, so that the faces
// stay flat (collapses inside them still cost exactly 0) while nearly every side has a length of
// its own: ties of cost that the length decides.
Tris gridBox(int w, int d, int h, bool uneven = false) {
    Tris tris;
    auto place = [&](const Na3DPoint& p) {
        if (!uneven) return p;
        auto move = [](double t) { return t + 0.3 * std::sin(1.7 * t); };  // rising
        return Na3DPoint(move(p.x), move(p.y), move(p.z));
    };
    auto face = [&](Na3DPoint o, Na3DPoint u, Na3DPoint v, int nu, int nv) {
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                const Na3DPoint a = o + u * i + v * j, b = a + u, c = a + u + v, e = a + v;
                tris.emplace_back(place(a), place(b), place(c));
                tris.emplace_back(place(a), place(c), place(e));
            }
    };
    const double W = w, D = d, H = h;
    face({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, d, w);
    face({0, 0, H}, {1, 0, 0}, {0, 1, 0}, w, d);
    face({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, w, h);
    face({0, D, 0}, {0, 0, 1}, {1, 0, 0}, h, w);
    face({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, h, d);
    face({W, 0, 0}, {0, 1, 0}, {0, 0, 1}, d, h);
    return tris;
}

// A torus whose tube radius wobbles with the angles: curved everywhere. Without a phase it is
// symmetric under (x, y, z) -> (-x, y, -z), so mirrored collapses cost exactly the same; a
// phase breaks that symmetry.
Tris bumpyTorus(int nu, int nv, double phase = 0) {
    auto at = [&](int i, int j) {
        const double a = 2 * M_PI * i / nu, b = 2 * M_PI * j / nv;
        const double r = 3 + 0.4 * std::sin(5 * a + 0.3 * phase) * std::cos(3 * b + 0.7 * phase) +
                         0.1 * std::sin(17 * a + b + 0.2 * phase);
        return Na3DPoint((10 + r * std::cos(b)) * std::cos(a), (10 + r * std::cos(b)) * std::sin(a),
                         r * std::sin(b));
    };
    Tris tris;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            tris.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            tris.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return tris;
}

// A ring of k points around the z axis and two apexes, each apex a corner of the k triangles on
// its side; with rows, a tube of that many rows of k points between the ring and a second ring,
// each ring closed by a fan around its apex (a finely segmented cylinder's caps). Every collapse
// on the rings is beside an apex and makes all of its candidates anew.
// Uneven, the rings wobble and the apexes stand off the axis: no two costs are equal.
Tris busyFans(int k, int rows = 0, bool uneven = false) {
    auto ring = [&](int i, int row) {
        const double a = 2 * M_PI * i / k;
        const double r =
            uneven ? 1 + 0.1 * std::sin(3 * a + 0.4 + row) + 0.03 * std::sin(17 * a) : 1.0;
        return Na3DPoint(r * std::cos(a), r * std::sin(a), 0.5 * row);
    };
    const Na3DPoint off = uneven ? Na3DPoint(0.05, -0.05, 0) : Na3DPoint();
    const Na3DPoint bottom = off + Na3DPoint(0, 0, -1), top = Na3DPoint(0, 0, 0.5 * rows + 1) - off;
    Tris tris;
    for (int i = 0; i < k; ++i) {
        tris.emplace_back(ring(i + 1, 0), ring(i, 0), bottom);
        tris.emplace_back(ring(i, rows), ring(i + 1, rows), top);
        for (int row = 0; row < rows; ++row) {
            tris.emplace_back(ring(i, row), ring(i + 1, row), ring(i + 1, row + 1));
            tris.emplace_back(ring(i, row), ring(i + 1, row + 1), ring(i, row + 1));
        }
    }
    return tris;
}

// A cone of k sectors with a flat cap, as the add tool's cone primitive makes it: radius 10,
// height 20, the apex and the cap's centre each a corner of k triangles. The cap's centre soon
// merges into a ring point, whose list then holds the cap's sides, and the collapses along the
// ring flatten the cap's triangles one after the other.
Tris flatCappedCone(int k) {
    auto ring = [k](int i) {
        const double a = 2 * M_PI * (i % k) / k;
        return Na3DPoint(10 * std::cos(a), 10 * std::sin(a), 0);
    };
    const Na3DPoint apex(0, 0, 20), centre(0, 0, 0);
    Tris tris;
    for (int i = 0; i < k; ++i) {
        tris.emplace_back(ring(i), ring(i + 1), apex);
        tris.emplace_back(ring(i), centre, ring(i + 1));
    }
    return tris;
}

}  // namespace

// The queue orders candidates strictly (cost, then the shorter side, then the side itself), so
// where costs differ the sequence cannot depend on how the mesh was numbered or on the
// shape of the queue. A tolerance on the cost would not chain (a ~ b and b ~ c without a ~ c),
// and the same surface numbered another way would collapse in another order.
TEST(Reduction, TheSequenceDoesNotDependOnHowTheMeshIsNumbered) {
    // Curved without symmetries (no exact ties), fine enough for costs within 1e-7 of others.
    const Tris base = bumpyTorus(120, 60, 1);
    auto sequence = [](const Tris& tris) {
        Built b(tris);
        std::vector<std::pair<Na3DPoint, Na3DPoint>> out;
        for (int i = 0; i < b.steps(); ++i) {
            auto at = [&](int p) {
                return Na3DPoint(b.start[3 * p], b.start[3 * p + 1], b.start[3 * p + 2]);
            };
            out.emplace_back(at(b.record.movedPoints[i]), at(b.record.targetPoints[i]));
        }
        return out;
    };
    // The same triangles backwards: other point and side numbers, fans starting elsewhere,
    // candidates made in another order.
    Tris renumbered;
    for (size_t i = base.size(); i-- > 0;) renumbered.push_back(base[i]);
    const auto first = sequence(base), second = sequence(renumbered);
    ASSERT_GT(first.size(), base.size() / 3);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_TRUE(first[i].first == second[i].first && first[i].second == second[i].second)
            << "step " << i;
    }
}

// A cost is a sum of squared distances from planes, each point's planes measured from that
// point, and so the same wherever the model lies. Measured from the origin instead, the planes'
// offsets and their squares grow with the coordinates, and their rounding outweighed the costs:
// the same model a thousand units away collapsed in another order and came out several times as
// far from its surface. The corners lie on a grid of 2^-20 and the model moves by whole numbers, so
// every side is the same to the last bit wherever it lies, and so must every step be.
TEST(Reduction, TheSequenceDoesNotDependOnWhereTheModelLies) {
    auto onGrid = [](const Na3DPoint& p) {
        auto snap = [](double v) { return std::ldexp(std::round(std::ldexp(v, 20)), -20); };
        return Na3DPoint(snap(p.x), snap(p.y), snap(p.z));
    };
    Tris base;
    for (const Na3DTriangle& t : bumpyTorus(90, 40, 1))
        base.emplace_back(onGrid(t.getPoint0()), onGrid(t.getPoint1()), onGrid(t.getPoint2()));
    const Built here(base);
    ASSERT_GT(here.steps(), static_cast<int>(base.size() / 3));
    for (const Na3DPoint& offset : {Na3DPoint(1024, -2048, 512), Na3DPoint(-3e5, 0, 7e4)}) {
        SCOPED_TRACE(offset.x);
        Tris moved;
        for (const Na3DTriangle& t : base)
            moved.emplace_back(t.getPoint0() + offset, t.getPoint1() + offset,
                               t.getPoint2() + offset);
        const Built there(moved);
        ASSERT_EQ(there.steps(), here.steps());
        for (int i = 0; i < here.steps(); ++i) {
            ASSERT_EQ(there.record.movedPoints[i], here.record.movedPoints[i]) << "step " << i;
            ASSERT_EQ(there.record.targetPoints[i], here.record.targetPoints[i]) << "step " << i;
        }
    }
}

// The whole collapse sequence and the solid made at a tenth of the triangles, bit for bit, on
// meshes with exact ties (flat faces), with fans of many triangles (a sphere's poles, the apexes
// of the double cones and the capped tube, the cone's flat cap) and with curvature everywhere.
// A faster build must give the same sequence: the tool's slider and every reduced solid depend
// on it. The large torus has enough candidates that the queue keeps its overflow on the side
// records and cuts it into tiers several times over; the very large one so many that the queue
// reads only the cheapest of them off the side records, into tiers split at estimated costs.
// The uneven box has tiers too, and thousands of candidates that cost exactly 0, where the
// length decides between a new candidate and a tier's bound: one that belongs before the bound
// must go into the tier. (All were taken again when a collapse came to cost what the planes of
// every point merged into either end say, and a collapse that would spoil the surface came to
// wait.)
TEST(Reduction, TheCollapseSequenceAndTheReducedSolidKeepTheirFingerprint) {
    struct Case {
        const char* name;
        Tris tris;
        uint64_t sequence;
        uint64_t reduced;
    };
    const Case cases[] = {
        {"box", gridBox(10, 8, 6), 0x1a9745a7025aa370ull, 0xbafadb8cedc97712ull},
        {"uneven box", gridBox(50, 45, 40, true), 0xbea06075e563ce7aull, 0xf298e6185139bdb2ull},
        {"sphere", sphere({0, 0, 0}, 5, 24, 40), 0x26199f7e73698c60ull, 0x7716f95c2ec262a5ull},
        {"torus", bumpyTorus(90, 40), 0x587dd53bd45ae042ull, 0x9728326f0fea3862ull},
        {"large torus", bumpyTorus(300, 120), 0x678ed0c78649aad6ull, 0x28e5419c0286f01cull},
        {"very large torus", bumpyTorus(600, 300, 2), 0x000e4de57d04668eull, 0x30b45e05c1baff9dull},
        {"double cone", busyFans(1500), 0x64f8b605a9a29012ull, 0xcf4f86f873fe70ecull},
        {"capped tube", busyFans(700, 6), 0x496edc5cce3fd6d5ull, 0x0831b5dca442526dull},
        {"uneven double cone", busyFans(3000, 0, true), 0x02960efdf8132455ull,
         0x30e53eefd3902891ull},
        {"cone with a flat cap", flatCappedCone(3000), 0x9e938dc57754ecabull,
         0xf6a47437683a2420ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built b(c.tris);
        ASSERT_EQ(b.mesh.checkConsistency(true), "");
        Fingerprint seq;
        for (int i = 0; i < b.steps(); ++i) {
            seq.add(b.record.movedPoints[i]);
            seq.add(b.record.targetPoints[i]);
        }
        const int count = b.mesh.getTriangleCount();
        ASSERT_TRUE(b.mesh.setReductionStep(b.record, std::min(b.steps(), count * 9 / 20)));
        for (int i = 0; i < b.record.stepCount; ++i) seq.add(b.record.offsets[i]);
        NaTPolyMesh out;
        b.mesh.applyReduction(out);
        out.lock();
        Fingerprint red;
        red.add(out.getTriangleCount());
        for (const Na3DTriangle& t : triangles(out)) {
            red.add(t.getPoint0());
            red.add(t.getPoint1());
            red.add(t.getPoint2());
        }
        EXPECT_EQ(seq.h, c.sequence);
        EXPECT_EQ(red.h, c.reduced);
        EXPECT_EQ(out.checkConsistency(true), "");
        b.mesh.setReductionStep(b.record, 0);
    }
}

// A side shorter than NaEpsilon is taken off the queue without a collapse; one exactly that long
// is collapsed like any other. On the top face of a box every collapse inside the face costs
// exactly 0 and the shortest side of cost 0 goes first, so a side of about NaEpsilon pulled into
// that face is the first collapse unless it counts as too short, and then never one at all.
TEST(Reduction, SidesShorterThanTheLimitAreNeverCollapsed) {
    struct Case {
        double length;
        bool collapsedFirst;
    };
    const Case cases[] = {
        {NaEpsilon, true},
        {std::nextafter(NaEpsilon, 0.0), false},
        {NaEpsilon / 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The top face's grid point (2, 1) moved next to (1, 1); shifted by -1 in x so that the
        // two points lie at x = 0 and x = length exactly.
        const Na3DPoint p(0, 1, 4), q(c.length, 1, 4);
        Tris tris;
        for (const Na3DTriangle& t : gridBox(4, 4, 4)) {
            auto at = [&](const Na3DPoint& v) {
                return v == Na3DPoint(2, 1, 4) ? q : v - Na3DPoint(1, 0, 0);
            };
            tris.emplace_back(at(t.getPoint0()), at(t.getPoint1()), at(t.getPoint2()));
        }
        Built b(tris);
        ASSERT_GT(b.steps(), 0);
        auto isPQ = [&](int i) {
            const Na3DPoint m = *b.mesh.getPoint(b.record.movedPoints[i]);
            const Na3DPoint k = *b.mesh.getPoint(b.record.targetPoints[i]);
            return (m == p && k == q) || (m == q && k == p);
        };
        EXPECT_EQ(isPQ(0), c.collapsedFirst);
        if (!c.collapsedFirst) {
            for (int i = 0; i < b.steps(); ++i) ASSERT_FALSE(isPQ(i)) << "step " << i;
        }
    }
}

// After a collapse the two other sides of each vanished triangle lie on each other: the one at
// the removed point leaves, and the one at the kept point takes over the triangle beyond the
// other, whose corner the next collapse over that side finds across it. Left with the vanished
// triangle, the side could never collapse again: the larger sphere's sequence parts from this at
// step 5, and the small one's ends at step 16. Both spheres are reduced as far as the record
// goes: the larger one (points 0 the top pole, 1-3 the upper ring, 4-6 the equator, 7-9 the lower
// ring, 10 the bottom pole) ends as a tetrahedron, whose sides no collapse may take (it would lay
// the two other triangles on each other), and so does the small one, whose sides are about 1e-4
// long: beside its size they are no shorter than a larger sphere's.
TEST(Reduction, ASideFoldedOntoAnotherTakesOverTheTriangleBeyondIt) {
    struct Case {
        const char* name;
        Tris tris;
        std::vector<std::pair<int, int>> steps;  // removed point, kept point
    };
    const Case cases[] = {
        {"sphere",
         sphere({0.1, 0.2, 0.3}, 1, 4, 3),
         {{2, 0}, {6, 3}, {4, 7}, {5, 8}, {9, 10}, {1, 0}, {7, 10}}},
        {"small sphere",
         sphere({0.1, 0.2, 0.3}, 1e-4, 3, 12),
         {{3, 2}, {6, 5},   {9, 8},   {12, 11}, {14, 15}, {17, 18}, {20, 21}, {23, 24},
          {1, 2}, {7, 8},   {19, 18}, {13, 24}, {4, 5},   {10, 11}, {16, 15}, {22, 21},
          {0, 5}, {25, 15}, {21, 8},  {24, 11}, {2, 15},  {18, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built b(c.tris);
        ASSERT_EQ(b.mesh.checkConsistency(true), "");
        EXPECT_EQ(b.steps(), static_cast<int>(c.steps.size()));
        for (int i = 0; i < std::min(b.steps(), static_cast<int>(c.steps.size())); ++i) {
            EXPECT_EQ(std::make_pair(b.record.movedPoints[i], b.record.targetPoints[i]), c.steps[i])
                << "step " << i;
        }
    }
}

namespace {

// The solid the tool makes when asked for `asked` triangles: the record stepped to
// (start - asked) / 2 collapses (each takes two triangles away), or as far as it goes.
NaTPolyMesh reducedTo(Built& b, int asked) {
    const int start = b.mesh.getTriangleCount();
    EXPECT_TRUE(b.mesh.setReductionStep(b.record, std::min(b.steps(), (start - asked) / 2)));
    NaTPolyMesh out;
    b.mesh.applyReduction(out);
    out.lock();
    return out;
}

// The triangles turned the model's way: about the x axis by `degrees`, then moved.
Tris placed(const Tris& tris, double degrees, const Na3DPoint& offset) {
    const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
    auto at = [&](const Na3DPoint& p) {
        return Na3DPoint(p.x, c * p.y - s * p.z, s * p.y + c * p.z) + offset;
    };
    Tris out;
    for (const Na3DTriangle& t : tris)
        out.emplace_back(at(t.getPoint0()), at(t.getPoint1()), at(t.getPoint2()));
    return out;
}

// The largest distance between a surface and its reduction: from every point of the original
// (whose triangles are small) to the reduction, and from points spread over the reduction about
// `spacing` apart to the original.
double largestDistance(const Tris& original, const Tris& reduced, double spacing) {
    double worst = 0;
    surface_distance::TriangleGrid toReduced(reduced), toOriginal(original);
    for (const Na3DTriangle& t : original)
        for (const Na3DPoint& p : {t.getPoint0(), t.getPoint1(), t.getPoint2()})
            worst = std::max(worst, toReduced.nearest(p).first);
    for (const Na3DPoint& p : surface_distance::samples(reduced, spacing))
        worst = std::max(worst, toOriginal.nearest(p).first);
    return worst;
}
double diagonal(const Tris& tris) {
    const auto [lo, hi] = surface_distance::bounds(tris);
    return (hi - lo).length();
}

}  // namespace

// A collapse costs what it changes: every point carries the planes of the surface it took in.
// Costed by the planes its triangles have at the moment instead, a point merged into another
// forgot where it came from, and a chain of collapses that each cost nothing walked a point of
// the cone's rim around the rim, taking every point merged into it along: half the base shrank
// to a point, the more so when the cone was turned and moved off the origin. Wherever it lies,
// the cone reduced to a quarter and to a tenth keeps its base and its volume, lies as near to
// the original as at the origin, and has the count asked for.
TEST(Reduction, AConeKeepsItsBaseWhereverItLies) {
    const Tris cone = flatCappedCone(1000);
    const Na3DPoint far = Na3DPoint(1, 1, 1) * (1000 / std::sqrt(3.0));
    const double size = diagonal(cone);
    for (const double fraction : {0.25, 0.1}) {
        SCOPED_TRACE(fraction);
        double atOrigin = 0;
        for (const bool moved : {false, true}) {
            SCOPED_TRACE(moved ? "turned and moved" : "at the origin");
            const Tris model = moved ? placed(cone, 30, far) : cone;
            Built b(model);
            const int asked = static_cast<int>(std::lround(b.mesh.getTriangleCount() * fraction));
            const NaTPolyMesh out = reducedTo(b, asked);
            EXPECT_NEAR(out.getTriangleCount(), asked, 0.01 * asked);
            const Tris reduced = triangles(out);
            EXPECT_NEAR(volume(out) - volume(b.mesh), 0.0, 0.01 * std::fabs(volume(b.mesh)));
            // Every point of the base's rim, and of the whole surface, stays near the result.
            const double largest = largestDistance(model, reduced, size / 10);
            EXPECT_LT(largest, 0.005 * size);
            if (!moved)
                atOrigin = largest;
            else
                EXPECT_LE(largest, 1.5 * atOrigin + 1e-9 * size);
            b.mesh.setReductionStep(b.record, 0);
        }
    }
}

// A collapse that would join two sides into one of more than two triangles, lay two triangles
// on each other, or turn a triangle over or flat is not taken. Closed models come out of the
// reduction closed, every side between two triangles and every point with one fan around it,
// and no triangle of the live mesh faces otherwise than it did (on the flat faces of the box
// a collapse costs nothing whichever way it folds a triangle). On a convex model every triangle
// faces away from the inside: turned only a little short of over, a sliver standing up from a
// sphere, its corners on the surface, costs next to nothing. Reduced as far as the record goes,
// what is left is still a closed solid. The counts asked are met.
TEST(Reduction, AClosedModelStaysClosedAndManifoldWithNothingTurnedOver) {
    struct Case {
        const char* name;
        Tris tris;
        bool convex;
    };
    const Case cases[] = {
        {"uneven box", gridBox(12, 10, 8, true), true},
        {"sphere", sphere({0, 0, 0}, 5, 50, 100), true},
        {"torus", bumpyTorus(90, 40), false},
        {"double cone", busyFans(1500), true},
        {"capped tube", busyFans(700, 6), true},
        {"uneven double cone", busyFans(1000, 0, true), false},
        {"cone with a flat cap", flatCappedCone(3000), true},
        {"turned cone", placed(flatCappedCone(2000), 30, {577, 577, 577}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built b(c.tris);
        const int start = b.mesh.getTriangleCount();
        std::vector<Na3DPoint> facing;
        for (const Na3DTriangle& t : triangles(b.mesh)) facing.push_back(t.getNormal());
        for (const int asked : {start / 4, start / 10, 0}) {
            SCOPED_TRACE(asked);
            const NaTPolyMesh out = reducedTo(b, asked);
            if (asked > 0) {
                EXPECT_NEAR(out.getTriangleCount(), asked, 0.01 * asked);
            } else {
                EXPECT_GE(out.getTriangleCount(), 4);
            }
            const SurfaceTopology topology = surfaceTopology(triangles(out));
            EXPECT_TRUE(topology.closedManifold())
                << topology.badSides << " sides, " << topology.badPoints << " points, "
                << topology.collapsed << " collapsed triangles";
            EXPECT_EQ(out.checkConsistency(true), "");
            // (Reduced to the end, a curved model's last triangles may face any way.)
            if (asked == 0) continue;
            if (c.convex) {
                const auto [lo, hi] = surface_distance::bounds(c.tris);
                const Na3DPoint inside = (lo + hi) * 0.5;
                int inward = 0;
                for (const Na3DTriangle& t : triangles(out))
                    inward += !(dotProduct(t.getNormal(), t.getPoint0() - inside) > 0);
                EXPECT_EQ(inward, 0);
            }
            const Tris live = triangles(b.mesh);
            int turned = 0;
            for (size_t i = 0; i < live.size(); ++i) {
                const Na3DTriangle& t = live[i];
                if (t.getPoint0() == t.getPoint1() || t.getPoint1() == t.getPoint2() ||
                    t.getPoint0() == t.getPoint2())
                    continue;
                turned += !(dotProduct(t.getNormal(), facing[i]) > 0);
            }
            EXPECT_EQ(turned, 0);
        }
        b.mesh.setReductionStep(b.record, 0);
    }
}

// A model reduces alike whatever units it is drawn in. A ball 2 cm across drawn in metres has
// triangles around its poles a few hundredths of a millimetre wide: taken for flat, they were
// collapsed away at step 0 already (a third of the ball's triangles), and at a quarter the ball
// came out with too few triangles and three times as far from its surface as the same ball
// drawn in centimetres. A cone as wide, of 1500 sectors, has sides around its base shorter than
// a fixed limit for a side worth a collapse, and was not reduced at all. Step 0 is the model as
// it is, and its quarter closed and manifold with the count asked. At 2^7 times its size (exact
// in floating point) every step, every offset and the reduced solid are its own scaled, bit for
// bit. At 100 times, the costs round otherwise and costs that are equal on the model (around
// every ring) fall another way: the record is as long, the quarter has the same count and is as
// closed, and its largest distance, as a share of the size, is within a tenth of the small one's.
TEST(Reduction, AModelReducesAlikeWhateverUnitsItIsDrawnIn) {
    auto scaled = [](const Tris& tris, double scale) {
        Tris out;
        for (const Na3DTriangle& t : tris)
            out.emplace_back(t.getPoint0() * scale, t.getPoint1() * scale, t.getPoint2() * scale);
        return out;
    };
    struct Case {
        const char* name;
        Tris tris;
        // At a quarter, as a share of the diagonal; 0: not measured (on the cone, every point
        // near the apex would look through all of its triangles).
        double largest;
    };
    const Case cases[] = {
        {"ball", sphere({0.003, -0.002, 0.001}, 0.01, 64, 128), 0.002},
        {"cone", scaled(flatCappedCone(1500), 0.001), 0},
    };
    auto coordinates = [](const std::vector<Na3DPoint>& points) {
        std::vector<double> out;
        for (const Na3DPoint& p : points) out.insert(out.end(), {p.x, p.y, p.z});
        return out;
    };
    auto corners = [&](const Tris& tris) {
        std::vector<Na3DPoint> out;
        for (const Na3DTriangle& t : tris)
            out.insert(out.end(), {t.getPoint0(), t.getPoint1(), t.getPoint2()});
        return coordinates(out);
    };
    struct Reduced {
        std::vector<int> moved, target;
        std::vector<double> offsets, quarter;  // the quarter's corners
        size_t count = 0;
        double largest = 0;  // as a share of the diagonal
    };
    auto reduce = [&](const Tris& model, bool measured) {
        Built b(model);
        Reduced r;
        r.moved = b.record.movedPoints;
        r.target = b.record.targetPoints;
        const int start = b.mesh.getTriangleCount();
        const std::vector<double> whole = corners(triangles(b.mesh));
        EXPECT_TRUE(sameBits(corners(triangles(reducedTo(b, start))), whole))
            << "step 0 is the model as it is";
        const Tris quarter = triangles(reducedTo(b, start / 4));
        r.count = quarter.size();
        r.quarter = corners(quarter);
        r.offsets = coordinates(std::vector<Na3DPoint>(
            b.record.offsets.begin(), b.record.offsets.begin() + b.record.stepCount));
        const SurfaceTopology topology = surfaceTopology(quarter);
        EXPECT_TRUE(topology.closedManifold())
            << topology.badSides << " sides, " << topology.badPoints << " points, "
            << topology.collapsed << " collapsed triangles";
        EXPECT_NEAR(static_cast<double>(r.count), start / 4, 0.01 * (start / 4));
        const double size = diagonal(model);
        if (measured) r.largest = largestDistance(model, quarter, size / 100) / size;
        b.mesh.setReductionStep(b.record, 0);
        return r;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool measured = c.largest > 0;
        const Reduced metres = reduce(c.tris, measured);
        if (measured) {
            EXPECT_LT(metres.largest, c.largest);
        }
        {
            SCOPED_TRACE("2^7 times the size");
            const Reduced larger = reduce(scaled(c.tris, 128), false);
            EXPECT_TRUE(larger.moved == metres.moved && larger.target == metres.target);
            std::vector<double> offsets = metres.offsets, quarter = metres.quarter;
            for (double& v : offsets) v *= 128;
            for (double& v : quarter) v *= 128;
            EXPECT_TRUE(sameBits(larger.offsets, offsets));
            EXPECT_TRUE(sameBits(larger.quarter, quarter));
        }
        {
            SCOPED_TRACE("100 times the size");
            const Reduced larger = reduce(scaled(c.tris, 100), measured);
            EXPECT_EQ(larger.moved.size(), metres.moved.size());
            EXPECT_EQ(larger.count, metres.count);
            EXPECT_NEAR(larger.largest, metres.largest, 0.1 * metres.largest);
        }
    }
}

TEST(Reduction, AFanTwistedByADamagedSolidIsNotFollowed) {
    // A side whose other triangle was set to one far away that does not have its ends as
    // corners (what a damaged solid can hold): the fan of the side's start is not walked into
    // that triangle, so that the point neither goes nor takes others by the far triangle's
    // sides; the record is built all the same.
    NaTPolyMesh m;
    build(m, sphere({0, 0, 0}, 1, 8, 12));
    NaTSolidBase_TriangleTag_tag<char>* t = m.getTriangleTag(20);
    NaTSolidBase_SideTag_tag<char>* s = t->sides[0];
    ASSERT_NE(s->secondTriangle, nullptr);
    NaTSolidBase_TriangleTag_tag<char>* far = m.getTriangleTag(m.getTriangleCount() - 1);
    const NaTSolidBase_PointTag_tag<char>* v = t->getCorner(0);  // side 0 leaves it in t
    for (int k = 0; k < 3; ++k) ASSERT_NE(far->getCorner(k), v);
    NaTSolidBase_TriangleTag_tag<char>* const first = s->firstTriangle;
    NaTSolidBase_TriangleTag_tag<char>* const second = s->secondTriangle;
    (first == t ? s->secondTriangle : s->firstTriangle) = far;
    NaTPolyMesh_ReductionRecord record;
    std::vector<bool> all(static_cast<size_t>(m.getTriangleCount()), true);
    m.buildReductionRecord(record, all, nullptr);
    int index = -1;
    for (int i = 0; i < m.getPointCount(); ++i)
        if (m.getPoint(i) == v) index = i;
    ASSERT_GE(index, 0);
    EXPECT_GT(record.offsets.size(), 10u);
    for (size_t i = 0; i < record.movedPoints.size(); ++i) {
        EXPECT_NE(record.movedPoints[i], index) << i;
        EXPECT_NE(record.targetPoints[i], index) << i;
    }
    m.deleteReductionVertexData();
    s->firstTriangle = first;
    s->secondTriangle = second;
}
