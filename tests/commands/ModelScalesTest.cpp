// The commands that take geometry, run on the same model drawn at every size users draw at (a
// part in metres, a site in millimetres; na_scale::kModelScales) and their results scaled back:
// the same counts, areas and positions as at the size the model was made at.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "CommandTestSupport.h"
#include "common/NaScaleFixtures.h"
#include "commands/NaCornerConstruction.h"
#include "commands/NaCurveCommands.h"
#include "commands/NaElementCommands.h"
#include "commands/NaMeshCommands.h"
#include "commands/NaPolyLineCommands.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaPolyLine.h"

using namespace cmd_test;

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace model_scales_test_file {

namespace {

const Na3DPoint kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

std::string scaleName(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "at %g", s);
    return text;
}

std::vector<Na3DPoint> scaled(const std::vector<Na3DPoint>& points, double s) {
    std::vector<Na3DPoint> out;
    for (const Na3DPoint& p : points) out.push_back(p * s);
    return out;
}

// A part's outline as drawn in metres: a slot 4.7 mm long and 1.6 mm wide with round ends, at
// an assembly position in the plane z = 4.5 mm, anticlockwise, coordinates to 6 digits.
std::vector<Na3DPoint> partOutline(int perEnd = 200) {
    const Na3DPoint centre(0.0213, -0.0117, 0.0045);
    const double r = 0.8e-3, half = 1.55e-3;
    std::vector<Na3DPoint> out;
    for (int end = 0; end < 2; ++end)
        for (int i = 0; i < perEnd; ++i) {
            const double a = M_PI * (end - 0.5 + static_cast<double>(i) / perEnd);
            const double x = (end == 0 ? half : -half) + r * std::cos(a);
            out.push_back(na_scale::sixDigits(centre + Na3DPoint(x, r * std::sin(a), 0)));
        }
    return out;
}

// A hole inside the part's outline: a circle of 0.5 mm, clockwise.
std::vector<Na3DPoint> partHole(int n = 96) {
    const Na3DPoint centre(0.0213, -0.0117, 0.0045);
    std::vector<Na3DPoint> out;
    for (int i = 0; i < n; ++i) {
        const double a = -2 * M_PI * i / n;
        out.push_back(
            na_scale::sixDigits(centre + Na3DPoint(0.5e-3 * std::cos(a), 0.5e-3 * std::sin(a), 0)));
    }
    return out;
}

// A site's boundary in millimetres: 10 km across, its radius swinging by a tenth, at survey
// coordinates and a height of 80 m, anticlockwise, coordinates to 6 digits.
std::vector<Na3DPoint> siteOutline(int n = 480) {
    const Na3DPoint centre(3.74e7, 1.63e7, 8e4);
    std::vector<Na3DPoint> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double q = 5e6 * (1 + 0.1 * std::sin(7 * a));
        out.push_back(na_scale::sixDigits(centre + Na3DPoint(q * std::cos(a), q * std::sin(a), 0)));
    }
    return out;
}

struct Outline {
    const char* name;
    std::vector<Na3DPoint> points;
    double distance;  // an offset that suits it at its own size
};

std::vector<Outline> outlines() {
    return {{"part in metres", partOutline(), 1e-4}, {"site in millimetres", siteOutline(), 5e4}};
}

// Twice the area the segments enclose on the XY plane, whatever their order.
double twiceArea(const NaPolyLine& p) {
    double a = 0;
    for (int k = 0; k < p.getSegmentCount(); ++k) {
        const Na3DSegment s = p.getSegment(k).first;
        a += s.getPoint0().x * s.getPoint1().y - s.getPoint1().x * s.getPoint0().y;
    }
    return a;
}

std::vector<Na3DPoint> pointsOf(const NaPolyLine& p) {
    std::vector<Na3DPoint> out;
    for (int i = 0; i < p.getPointCount(); ++i) out.push_back(*p.getPointTag(i));
    return out;
}

// Whether the polyline made of the points holds them all, closed.
bool holds(const NaPolyLine& p, size_t points) {
    return p.isClosed() && static_cast<size_t>(p.getPointCount()) == points &&
           static_cast<size_t>(p.getSegmentCount()) == points;
}

// The size at which the models' polylines and meshes are built point by point, and then placed
// at the size tried by moving their points: how the polyline's and the solid's own joins wire
// points given one by one is not what these tests try.
constexpr double kBuiltAt = 1e4;

// A polyline wired as `built` (made at kBuiltAt times the model) with its points at s times it.
void placeAt(NaPolyLine& built, double s) {
    for (int i = 0; i < built.getPointCount(); ++i)
        built.setPoint(*built.getPointTag(i) * (s / kBuiltAt), i);
    built.recalcBoundingBox();
}

// The mesh of the triangles (made at kBuiltAt times their size) with its points at s times it.
std::unique_ptr<Na3DViewTPolyMesh> meshPlacedAt(const std::vector<Na3DTriangle>& triangles,
                                                double s) {
    auto m = mesh_test::meshOf(na_scale::scaled(triangles, kBuiltAt));
    NaTPolyMesh* solid = m->getSolid();
    for (int i = 0; i < solid->getPointCount(); ++i) {
        Na3DPoint* q = solid->getPoint(i);
        *q = *q * (s / kBuiltAt);
    }
    solid->recalcBoundingBox();
    return m;
}

// A closed polygon as a closed NURBS curve of degree 1: its control polygon is the outline.
Na3DNurbsCurve polygonCurve(const std::vector<Na3DPoint>& p) {
    std::vector<Na3DHPoint> h;
    for (const Na3DPoint& q : p) h.emplace_back(q.x, q.y, q.z, 1);
    std::vector<double> k;
    for (size_t i = 0; i < p.size() + 3; ++i) k.push_back(double(i));
    return Na3DNurbsCurve(k, h, 1, true);
}

std::vector<Na3DPoint> controlPoints(const Na3DNurbsCurve& c) {
    std::vector<Na3DPoint> out;
    for (int i = 0; i < c.getControlPointCount(); ++i) {
        Na3DPoint p;
        c.getControlPoint(p, static_cast<unsigned>(i));
        out.push_back(p);
    }
    return out;
}

// The largest distance between corresponding points of a result at scale s scaled back and the
// result at scale 1, over the model's size.
double drift(const std::vector<Na3DPoint>& atScale, double s, const std::vector<Na3DPoint>& atOne,
             double size) {
    EXPECT_EQ(atScale.size(), atOne.size());
    double worst = 0;
    for (size_t i = 0; i < atScale.size() && i < atOne.size(); ++i)
        worst = std::max(worst, (atScale[i] * (1 / s) - atOne[i]).length());
    return worst / size;
}

double sizeOf(const std::vector<Na3DPoint>& p) {
    return NaPointBounds::of(p).extent();
}

}  // namespace

// ---- 2D offsets ----------------------------------------------------------------------------

// The plane of a planar outline is found alike at every size, and the offset of its polyline
// and of its curve's control polygon by the same share of its size is the same outline scaled.
TEST(OffsetsAtEveryScale, PlanarOutlinesKeepTheirPlaneAndOffsetAlike) {
    for (const Outline& o : outlines()) {
        const double size = sizeOf(o.points);
        const size_t n = o.points.size();
        // The offset of the control polygon at the outline's own size, which the polyline's
        // offset (the same construction on the same points) matches as well.
        const std::vector<Na3DPoint> atOne = controlPoints(
            NaCurveCommands::offsetControlPoints(polygonCurve(o.points), kZ, o.distance));
        double twiceAreaAtOne = 0;
        for (size_t k = 0; k < n; ++k) {
            const Na3DPoint& a = atOne[k];
            const Na3DPoint& b = atOne[(k + 1) % n];
            twiceAreaAtOne += a.x * b.y - b.x * a.y;
        }
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(std::string(o.name) + " " + scaleName(s));
            const std::vector<Na3DPoint> p = scaled(o.points, s);

            // The curve's control polygon: no polyline joins in between.
            const Na3DNurbsCurve curve = polygonCurve(p);
            Na3DPoint N;
            ASSERT_TRUE(NaCurveCommands::curvePlaneNormal(N, curve, kX, kY, kZ));
            EXPECT_LT((N - kZ).length(), 1e-12);
            const Na3DNurbsCurve moved =
                NaCurveCommands::offsetControlPoints(curve, N, o.distance * s);
            EXPECT_LT(drift(controlPoints(moved), s, atOne, size), 1e-9);

            // The polyline.
            NaPolyLine line = chain(scaled(o.points, kBuiltAt), true);
            ASSERT_TRUE(holds(line, n));
            placeAt(line, s);
            Na3DPoint normal;
            ASSERT_TRUE(NaPolyLineCommands::offsetPlaneNormal(normal, line, kX, kY, kZ));
            EXPECT_LT((normal - kZ).length(), 1e-12);
            NaPolyLine out;
            NaPolyLineCommands::offsetPolyLine(out, line, normal, o.distance * s);
            // The offset's segments go into the new polyline through its own joins, which wire
            // each to its own neighbours at every size.
            ASSERT_TRUE(holds(out, n));
            EXPECT_NEAR(twiceArea(out) / (s * s), twiceAreaAtOne, 1e-9 * std::fabs(twiceAreaAtOne));
            EXPECT_LT(na_scale::largestDistance(scaled(pointsOf(out), 1 / s), atOne), 1e-9 * size);
        }
    }
}

// An outline that leaves its plane is refused at every size, as a polyline and as a curve: a
// small drawing's turns are judged by their angles, not left untested for their small area.
TEST(OffsetsAtEveryScale, OutlinesOutOfTheirPlaneAreRefused) {
    std::vector<Na3DPoint> bent = partOutline(24);
    // A saddle: the ends' far sides rise and their near sides fall, by a twentieth of the width.
    for (Na3DPoint& p : bent) p.z += 100 * (p.x - 0.0213) * (p.y + 0.0117);
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(scaleName(s));
        const std::vector<Na3DPoint> p = scaled(bent, s);
        Na3DPoint N;
        EXPECT_FALSE(NaCurveCommands::curvePlaneNormal(N, polygonCurve(p), kX, kY, kZ));
        NaPolyLine line = chain(scaled(bent, kBuiltAt), true);
        ASSERT_TRUE(holds(line, p.size()));
        placeAt(line, s);
        EXPECT_FALSE(NaPolyLineCommands::offsetPlaneNormal(N, line, kX, kY, kZ));
    }
}

// ---- fills ---------------------------------------------------------------------------------

namespace {

struct FillTest : CommandFixture {
    void clear() {
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        messages.texts.clear();
    }
    Na3DViewTPolyMesh* meshAt(size_t i) const { return dynamic_cast<Na3DViewTPolyMesh*>(at(i)); }
    static std::vector<Na3DTriangle> trianglesOf(const Na3DViewTPolyMesh* m) {
        std::vector<Na3DTriangle> out;
        for (int t = 0; t < m->getTriangleCount(); ++t) {
            Na3DTriangle tri;
            const_cast<Na3DViewTPolyMesh*>(m)->getSolid()->getTriangle(tri, t);
            out.push_back(tri);
        }
        return out;
    }
};

// The part's outline with its hole, as one polyline at s times its size.
NaPolyLine holedPart(double s) {
    NaPolyLine p = chain(scaled(partOutline(), kBuiltAt), true);
    const NaPolyLine hole = chain(scaled(partHole(), kBuiltAt), true);
    for (int i = 0; i < hole.getSegmentCount(); ++i) p.addSegment(hole.getSegment(i).first, 0);
    placeAt(p, s);
    return p;
}

// The small part with two holes: the top of its boss and a window in its rim.
std::vector<Na3DTriangle> partWithHoles() {
    std::vector<Na3DTriangle> out;
    const Na3DPoint centre(0.0213, -0.0117, 0.0045);
    for (const Na3DTriangle& t : na_scale::smallPart()) {
        const Na3DPoint c = (t.getPoint0() + t.getPoint1() + t.getPoint2()) * (1.0 / 3) - centre;
        const bool bossTop = c.z > 1.59e-3;
        const bool window = std::hypot(c.x, c.y) > 2.34e-3 && c.x > 0 && std::fabs(c.y) < 2e-4 &&
                            c.z > 0.2e-3 && c.z < 1e-3;
        if (!bossTop && !window) out.push_back(t);
    }
    return out;
}

}  // namespace

// "ポリラインの内部に面を作成" fills the part's outline around its hole with as many triangles,
// of the same area, at every size.
TEST_F(FillTest, MeshInsideAPolylineIsTheSameFillAtEverySize) {
    // A polygon of 400 corners around one of 96: 496 triangles, its area the outline's less the
    // hole's.
    auto area = [](const std::vector<Na3DPoint>& p) {
        double a = 0;
        for (size_t k = 0; k < p.size(); ++k)
            a += p[k].x * p[(k + 1) % p.size()].y - p[(k + 1) % p.size()].x * p[k].y;
        return std::fabs(a) / 2;
    };
    const double areaAtOne = area(partOutline()) - area(partHole());
    const size_t triangles = partOutline().size() + partHole().size();
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(scaleName(s));
        clear();
        const NaPolyLine p = holedPart(s);
        ASSERT_TRUE(holds(p, triangles));
        const std::vector<Na3DTriangle> fill = NaPolyLineCommands::fillTriangles(p, {});
        EXPECT_EQ(fill.size(), triangles);
        EXPECT_NEAR(na_scale::areaOf(fill) / (s * s), areaAtOne, 1e-9 * areaAtOne);
        // The command keeps the fill in a mesh only when the solid holds all of it.
        NaTPolyMesh probe;
        for (const Na3DTriangle& t : fill) probe.addTriangle(t, 0);
        probe.lock();
        ASSERT_EQ(static_cast<size_t>(probe.getTriangleCount()), fill.size());

        add(new Na3DViewPolyLine(p, nullptr));
        NaPolyLineCommands::meshInside(doc, [](NaFaceInPLineOptions&) { return true; });
        EXPECT_TRUE(messages.texts.isEmpty())
            << messages.texts.join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(count(), 2u);
        EXPECT_EQ(static_cast<size_t>(meshAt(1)->getTriangleCount()), triangles);
    }
}

// "穴をふさぐ" closes both holes of the part at every size with fills of the same area.
TEST_F(FillTest, HolesOfAPartAreClosedAlikeAtEverySize) {
    const std::vector<Na3DTriangle> part = partWithHoles();
    std::vector<double> areasAtOne;
    // The sizes of the border's chains, at a size the border's own joins hold.
    auto chainSizes = [](NaTPolyMesh* solid) {
        NaPolyLine border;
        solid->getBorderLoops(border, nullptr);
        std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
        border.getConnectedChains(chains);
        std::vector<size_t> sizes;
        for (const auto& c : chains) sizes.push_back(c.size());
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    };
    const std::vector<size_t> chainsAtOne = chainSizes(meshPlacedAt(part, kBuiltAt)->getSolid());
    ASSERT_EQ(chainsAtOne.size(), 2u);
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(scaleName(s));
        clear();
        Na3DViewTPolyMesh* m = add(meshPlacedAt(part, s).release());
        ASSERT_EQ(static_cast<size_t>(m->getTriangleCount()), part.size());
        // The holes' borders come as a polyline through its own joins.
        ASSERT_EQ(chainSizes(m->getSolid()), chainsAtOne);
        NaMeshCommands::fillHoles(doc, NaMeshCommands::kFillMeshHoles);
        EXPECT_TRUE(messages.texts.isEmpty())
            << messages.texts.join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(count(), 3u) << "one fill a hole";
        std::vector<double> areas;
        std::vector<Na3DTriangle> whole = part;
        for (size_t i = 1; i < count(); ++i) {
            const std::vector<Na3DTriangle> fill = trianglesOf(meshAt(i));
            areas.push_back(na_scale::areaOf(fill) / (s * s));
            for (const Na3DTriangle& t : fill)
                whole.emplace_back(t.getPoint0() * (1 / s), t.getPoint1() * (1 / s),
                                   t.getPoint2() * (1 / s));
        }
        std::sort(areas.begin(), areas.end());
        if (areasAtOne.empty()) areasAtOne = areas;
        ASSERT_EQ(areas.size(), areasAtOne.size());
        for (size_t k = 0; k < areas.size(); ++k)
            EXPECT_NEAR(areas[k], areasAtOne[k], 1e-6 * areasAtOne[k]);
        // The part with its fills encloses what the whole part does.
        EXPECT_NEAR(std::fabs(na_scale::volumeOf(whole)),
                    std::fabs(na_scale::volumeOf(na_scale::smallPart())),
                    1e-3 * std::fabs(na_scale::volumeOf(na_scale::smallPart())));
    }
}

// ---- curve corners, joins, smoothing and surface offsets ------------------------------------

namespace {

// An L of degree p in metres whose corner, 4 mm from each end, is a crease, at an assembly
// position.
Na3DNurbsCurve smallL(int p, double s) {
    const Na3DPoint o = Na3DPoint(0.0213, -0.0117, 0.0045) * s;
    const double legs = 4e-3 * s;
    std::vector<Na3DHPoint> points;
    for (int i = 0; i <= p; ++i) points.push_back(H(o.x + legs * (p - i) / p, o.y, o.z));
    for (int i = 1; i <= p; ++i) points.push_back(H(o.x, o.y + legs * i / p, o.z));
    std::vector<double> knots(static_cast<size_t>(p + 1), 0.0);
    knots.insert(knots.end(), static_cast<size_t>(p), 1.0);
    knots.insert(knots.end(), static_cast<size_t>(p + 1), 2.0);
    return Na3DNurbsCurve(knots, points, p, false);
}

// A bilinear patch 2 mm by 3 mm in metres, tilted, at an assembly position.
Na3DNurbsSurface smallPatch(double s) {
    const Na3DPoint o = Na3DPoint(0.0213, -0.0117, 0.0045) * s;
    auto at = [&](double u, double v) {
        const Na3DPoint q = o + Na3DPoint(2e-3 * u, 3e-3 * v, 1e-3 * u) * s;
        return Na3DHPoint(q.x, q.y, q.z, 1);
    };
    return Na3DNurbsSurface({0, 0, 1, 1}, {0, 0, 1, 1}, 2, 2,
                            {at(0, 0), at(1, 0), at(0, 1), at(1, 1)}, 1, 1, false, false);
}

std::vector<Na3DPoint> netOf(const Na3DNurbsSurface& s) {
    std::vector<Na3DPoint> out;
    for (const Na3DHPoint& h : s.getHControlNet())
        out.emplace_back(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    return out;
}

}  // namespace

// Rounding and chamfering a corner, smoothing a crease, joining two curves, offsetting and
// extruding a surface and the Coons patch of four curves: the same shapes scaled at every size.
TEST(CurveCommandsAtEveryScale, ResultsAreTheSameShapeScaled) {
    using namespace NaCurveCommands;
    const double size = 4e-3;
    struct Kernel {
        const char* name;
        std::function<std::vector<Na3DPoint>(double)> run;
    };
    const std::vector<Kernel> kernels = {
        {"rounded corner",
         [](double s) {
             Na3DNurbsCurve out;
             const Na3DNurbsCurve c = smallL(2, s);
             EXPECT_TRUE(rebuildCurveCorners(out, c, bits(c.getKnotCount() - 4, {1}),
                                             NaRoundCorner(1e-3 * s)));
             return controlPoints(out);
         }},
        {"chamfered corner",
         [](double s) {
             Na3DNurbsCurve out;
             const Na3DNurbsCurve c = smallL(3, s);
             EXPECT_TRUE(rebuildCurveCorners(out, c, bits(c.getKnotCount() - 6, {1}),
                                             NaCutCorner(1e-3 * s)));
             return controlPoints(out);
         }},
        {"smoothed crease",
         [](double s) {
             const Na3DPoint o = Na3DPoint(0.0213, -0.0117, 0.0045) * s;
             Na3DHPoint a = H(o.x + 2e-3 * s, o.y, o.z), c = H(o.x, o.y, o.z),
                        b = H(o.x, o.y + 1e-3 * s, o.z);
             EXPECT_TRUE(smoothCorner(a, c, b));
             return std::vector<Na3DPoint>{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
         }},
        {"curves joined end to end, and across a gap",
         [](double s) {
             // A straight cubic from the L's end, and the same a micrometre (in metres) on.
             const Na3DNurbsCurve a = smallL(3, s);
             Na3DPoint end;
             a.getControlPoint(end, static_cast<unsigned>(a.getControlPointCount() - 1));
             auto line = [&](double gap) {
                 std::vector<Na3DHPoint> points;
                 for (int i = 0; i < 4; ++i) {
                     const Na3DPoint q = end + Na3DPoint(gap + 1e-3 * i, 0, 0) * s;
                     points.push_back(H(q.x, q.y, q.z));
                 }
                 return Na3DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 1}, points, 3, false);
             };
             Na3DNurbsCurve spliced, bridged;
             EXPECT_TRUE(joinCurves(spliced, a, false, line(0), true));
             EXPECT_TRUE(joinCurves(bridged, a, false, line(1e-6), true));
             EXPECT_LT(spliced.getControlPointCount(), bridged.getControlPointCount());
             std::vector<Na3DPoint> out = controlPoints(spliced);
             const std::vector<Na3DPoint> more = controlPoints(bridged);
             out.insert(out.end(), more.begin(), more.end());
             return out;
         }},
        {"surface offset", [](double s) { return offsetControlNet(smallPatch(s), 0.5e-3 * s); }},
        {"surface edge extruded",
         [](double s) {
             Na3DNurbsSurface out;
             EXPECT_TRUE(extrudeSurfaceEdges(out, smallPatch(s), 1, 0.2e-3 * s, 0.5e-3 * s));
             return netOf(out);
         }},
        {"Coons patch of four lines",
         [](double s) {
             const Na3DPoint o = Na3DPoint(0.0213, -0.0117, 0.0045) * s;
             const Na3DPoint c[4] = {o, o + Na3DPoint(2e-3, 0, 0) * s,
                                     o + Na3DPoint(2e-3, 3e-3, 1e-3) * s,
                                     o + Na3DPoint(0, 3e-3, 0) * s};
             std::vector<Na3DNurbsCurve> sides;
             for (int k = 0; k < 4; ++k) {
                 const Na3DPoint& p = c[k];
                 const Na3DPoint& q = c[(k + 1) % 4];
                 sides.emplace_back(std::vector<double>{0, 0, 1, 1},
                                    std::vector<Na3DHPoint>{H(p.x, p.y, p.z), H(q.x, q.y, q.z)}, 1,
                                    false);
             }
             Na3DNurbsSurface out;
             EXPECT_TRUE(coonsSurface(out, sides));
             return netOf(out);
         }},
    };
    for (const Kernel& k : kernels) {
        const std::vector<Na3DPoint> atOne = k.run(1);
        ASSERT_FALSE(atOne.empty()) << k.name;
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(std::string(k.name) + " " + scaleName(s));
            EXPECT_LT(drift(k.run(s), s, atOne, size), 1e-9);
        }
    }
}

// ---- edges, snaps ----------------------------------------------------------------------------

namespace {

struct EdgesTest : CommandFixture {
    void clear() {
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        messages.texts.clear();
    }
    template <class F>
    std::vector<F*> all() const {
        std::vector<F*> out;
        for (Na3DViewFigureBase* f : doc.m_figures)
            if (auto* g = dynamic_cast<F*>(f)) out.push_back(g);
        return out;
    }
};

}  // namespace

// "辺の位置に線分を作成" on a smoothly drawn part makes segments at its creases only, as many at
// every size: the normals of its fine triangles are there however small it is drawn.
TEST_F(EdgesTest, SegmentsAtTheCreasesOfAPartAreAsManyAtEverySize) {
    int atOne = -1;
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(scaleName(s));
        clear();
        Na3DViewTPolyMesh* m = add(meshPlacedAt(na_scale::smallPart(), s).release());
        ASSERT_TRUE(m->getSolid()->isClosed());
        m->m_smoothDrawing = true;
        m->m_smoothingAngle = 30;
        NaMeshCommands::segmentsFromEdges(doc);
        const int made = static_cast<int>(all<Na3DViewSegment>().size());
        if (atOne < 0) atOne = made;
        EXPECT_EQ(made, atOne);
        EXPECT_LT(made, m->getSolid()->getSideCount() / 2);
    }
}

// "頂点の位置を合わせる" at survey coordinates: a vertex 0.3 mm from a kept one snaps onto it
// with a distance of 0.5 mm, wherever single precision rounds the coordinates.
TEST_F(EdgesTest, VerticesSnapAtSurveyCoordinates) {
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        clear();
        const double x0 = 3.24e7 + 0.37 * k;
        add(new Na3DViewSegment(Na3DSegment({x0, 1.13e7, 0}, {x0 + 1000, 1.13e7, 0}), nullptr));
        add(new Na3DViewSegment(Na3DSegment({x0 + 1000.3, 1.13e7, 0}, {x0 + 2000, 1.13e7, 0}),
                                nullptr));
        NaElementCommands::harmonizeVertices(doc, [](NaHarmonizeOptions& o) {
            o.distance = 0.5f;
            return true;
        });
        EXPECT_EQ(messages.texts, QStringList{q(L"動いた頂点の数：1")});
        const auto segments = all<Na3DViewSegment>();
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_EQ(segments[1]->segment().getPoint0().x, x0 + 1000);
    }
}

}  // namespace model_scales_test_file
