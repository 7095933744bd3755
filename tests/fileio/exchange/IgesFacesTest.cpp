// Faces of boundary-representation models as CAD kernels write them to IGES: trimmed surfaces
// (144) over planes (108) and over a sphere's surface of revolution (120), bounded by their
// seams and poles or not, with a hole; and what the reader leaves out, told by kind after the
// open. The files are laid out by hand from the format.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/NaExchangeRead.h"
#include "fileio/exchange/IgesFaceFiles.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaIgesReader.h"
#include "fileio/exchange/NaLoadMonitor.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace iges_faces_test_file {

using iges_face_files::Drawn;
using iges_face_files::drawnOf;
using iges_face_files::IgesBuilder;
using iges_face_files::kDependent;
using iges_face_files::numbers;
using iges_face_files::Read;
using iges_face_files::sphere;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
constexpr double kTurn = 2 * kPi;

// A degree-1 126 through the points (x, y, z).
std::string polylineCurve(const std::vector<Na3DPoint>& points) {
    const int n = static_cast<int>(points.size());
    std::string s = std::to_string(n - 1) + ",1,0,0,0,0";
    for (int i = 0; i < n; ++i) s += "," + std::to_string(i == 0 ? 0 : i - 1);
    s += "," + std::to_string(n - 1) + "," + std::to_string(n - 1);
    for (int i = 0; i < n; ++i) s += ",1";
    for (const Na3DPoint& p : points) s += "," + numbers({p.x, p.y, p.z});
    return s + ",0," + std::to_string(n - 1) + ",0,0,1";
}

// A boundary in the parameter plane: its trims, each a straight line from (u, v) to (u, v).
using UvLine = std::pair<Na2DPoint, Na2DPoint>;
int uvBoundary(IgesBuilder& b, int surface, const std::vector<UvLine>& lines) {
    std::vector<int> members;
    for (const auto& [p, q] : lines) members.push_back(b.line(p.x, p.y, 0, q.x, q.y, 0));
    return b.onSurface(surface, b.composite(members), 0);
}

}  // namespace

// A sphere of radius 12, one face bounded as the writers of such files bound it: by its seam
// run up and down with its poles between, by its seam without the poles (edges of no length
// that writers leave out), by its seam once, or not at all. Each is the whole sphere: drawn with
// its area, and a box as large as the sphere (the face of seam lines used to give no triangle
// and the flat box of the seam).
TEST(IgesFaces, ASphereFaceIsTheWholeSphereHoweverItsSeamIsGiven) {
    const double r = 12;
    const Na2DPoint south0(-kHalfPi, 0), north0(kHalfPi, 0), south1(-kHalfPi, kTurn),
        north1(kHalfPi, kTurn);
    const struct {
        const char* name;
        std::vector<UvLine> outer;  // none: the 144 has no outer boundary
    } cases[] = {
        {"seam and poles",
         {{south0, north0}, {north0, north1}, {north1, south1}, {south1, south0}}},
        {"seam without poles", {{south0, north0}, {north1, south1}}},
        {"seam once", {{south0, north0}}},
        {"no boundary", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IgesBuilder b;
        const int s = sphere(b, r);
        b.trimmed(s, c.outer.empty() ? 0 : uvBoundary(b, s, c.outer), {});
        Read read(b.entities);
        ASSERT_TRUE(read.result.ok()) << read.message();
        EXPECT_EQ(read.result.note, L"");
        ASSERT_EQ(read.list.size(), 1u);
        auto* f = dynamic_cast<Na3DViewNurbsSurface*>(read.list[0]);
        ASSERT_NE(f, nullptr);
        const Drawn d = drawnOf(*f);
        EXPECT_GT(d.triangles, 100);
        EXPECT_NEAR(d.area, 4 * kPi * r * r, 0.01 * 4 * kPi * r * r);
        for (const Na3DPoint& p : d.vertices) ASSERT_NEAR(p.length(), r, 1e-6 * r);
        double box[6];
        f->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(box[k] - box[k + 3], 2 * r, 0.01 * r) << k;
    }
}

// The union of a sphere of radius 10 and a cylinder of radius 4 along its axis: the sphere's
// face is the sphere less the cap the cylinder takes, z above sqrt(84). Its boundaries as
// writers give them: one loop of the seam and the hole's circle (the pole left out); the
// sphere's whole boundary and the circle as a hole (with the poles or without); the circle as a
// hole of a face without an outer boundary; the circle alone as the outer boundary; the circle
// as the outer boundary and the sphere's whole boundary as a hole. In the parameter plane the
// circle runs from one edge of the seam to the other. Last, a cylinder across the axis (along y)
// whose hole is a loop of its own in the parameter plane. Each face draws the sphere less the
// cap: the face used to be drawn as nothing, or as a flat disk of the hole's size.
TEST(IgesFaces, ASphereWithAHoleIsTheSphereLessTheCap) {
    const double r = 10, hole = 4, top = std::sqrt(r * r - hole * hole);
    const double h = std::asin(top / r);  // the hole's latitude
    const Na2DPoint south0(-kHalfPi, 0), north0(kHalfPi, 0), south1(-kHalfPi, kTurn),
        north1(kHalfPi, kTurn), hole0(h, 0), hole1(h, kTurn);
    const std::vector<UvLine> whole = {
        {south0, north0}, {north0, north1}, {north1, south1}, {south1, south0}};
    const std::vector<UvLine> circle = {{hole0, hole1}};
    const struct {
        const char* name;
        std::vector<UvLine> outer;
        std::vector<UvLine> inner;  // none: no inner boundary
        bool across;                // the hole of a cylinder across the sphere's axis
    } cases[] = {
        {"one loop", {{south0, hole0}, {hole0, hole1}, {hole1, south1}}, {}, false},
        {"sphere and hole", whole, circle, false},
        {"seam without poles and hole", {{south0, north0}, {north1, south1}}, circle, false},
        {"hole without outer boundary", {}, circle, false},
        {"hole as the outer boundary", circle, {}, false},
        {"hole outer, sphere inner", circle, whole, false},
        {"hole across the axis", whole, {}, true},
    };
    const double expected = 4 * kPi * r * r - 2 * kPi * r * (r - top);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IgesBuilder b;
        const int s = sphere(b, r);
        std::vector<int> inner;
        if (!c.inner.empty()) inner.push_back(uvBoundary(b, s, c.inner));
        if (c.across) {
            // The circle where the cylinder about the y axis meets the sphere: in the plane
            // y = top (a 100 turned there by its matrix), and in the parameter plane the closed
            // polygon of its latitudes and longitudes.
            const int toY = b.add(124, "1,0,0,0,0,0,1,0,0,-1,0,0");
            const int model = b.add(100, numbers({top, 0, 0, hole, 0, hole, 0}), toY);
            std::vector<Na3DPoint> uv;
            for (int k = 0; k <= 96; ++k) {
                const double t = kTurn * k / 96;
                const Na3DPoint p(hole * std::cos(t), top, -hole * std::sin(t));
                uv.emplace_back(std::asin(p.z / r), std::atan2(p.y, p.x), 0);
            }
            inner.push_back(b.onSurface(s, b.add(126, polylineCurve(uv)), model));
        }
        b.trimmed(s, c.outer.empty() ? 0 : uvBoundary(b, s, c.outer), inner);
        Read read(b.entities);
        ASSERT_TRUE(read.result.ok()) << read.message();
        ASSERT_EQ(read.list.size(), 1u);
        auto* f = dynamic_cast<Na3DViewNurbsSurface*>(read.list[0]);
        ASSERT_NE(f, nullptr);
        const Drawn d = drawnOf(*f);
        EXPECT_NEAR(d.area, expected, 0.01 * expected);
        // On the sphere, and none in the hole.
        int off = 0, inHole = 0;
        for (const Na3DPoint& p : d.vertices) {
            off += std::fabs(p.length() - r) > 1e-6 * r;
            inHole +=
                c.across ? p.y > 0 && std::hypot(p.x, p.z) < hole - 1e-6 * r : p.z > top + 1e-6 * r;
        }
        EXPECT_EQ(off, 0);
        EXPECT_EQ(inHole, 0);
    }
}

// A box's face as a kernel writes it: a trimmed surface over a plane (108), whose trims are
// model-space curves (C) with parameter-space ones (B) in the writer's own parametrisation of
// the plane, which the format leaves undefined. Here an L-shaped face with a round hole in the
// tilted plane y + z = 2 (normal (0, 1, 1) / sqrt(2)), and a rectangle in z = 5 through the
// plane's own matrix: each is the plane bounded by its model-space curves, with its area.
TEST(IgesFaces, APlaneFaceIsThePlaneWithinItsCurves) {
    IgesBuilder b;
    const double c = std::sqrt(0.5);
    // The L, 6 by 4 less 3 by 2, in plane coordinates (s along x, t up the slope), written in
    // model space.
    auto at = [c](double s, double t) { return Na3DPoint(s, 2 - c * t, c * t); };
    const std::vector<std::pair<double, double>> l = {{0, 0}, {6, 0}, {6, 2}, {3, 2},
                                                      {3, 4}, {0, 4}, {0, 0}};
    std::vector<int> edges, uvEdges;
    for (std::size_t k = 0; k + 1 < l.size(); ++k) {
        const Na3DPoint p = at(l[k].first, l[k].second), q = at(l[k + 1].first, l[k + 1].second);
        edges.push_back(b.line(p.x, p.y, p.z, q.x, q.y, q.z));
        // The writer's own parameters: anything; here the plane coordinates scaled by 1000.
        uvEdges.push_back(b.line(1000 * l[k].first, 1000 * l[k].second, 0, 1000 * l[k + 1].first,
                                 1000 * l[k + 1].second, 0));
    }
    // The hole: a circle of radius 0.5 about plane point (1.5, 1), turned into the plane by its
    // matrix (columns: x, up the slope, the normal; then the centre).
    const int inPlane = b.add(124, numbers({1, 0, 0, 1.5, 0, -c, -c, 2 - c, 0, c, -c, c}));
    const int circle = b.add(100, "0,0,0,0.5,0,0.5,0", inPlane);
    // (0, 1, 1) · p = 2, the coefficients unnormalised as writers may leave them.
    const int plane = b.add(108, "0,1,1,2,0,0,0,0,0");
    const int outer = b.onSurface(plane, b.composite(uvEdges), b.composite(edges));
    const int inner = b.onSurface(plane, 0, circle);
    b.trimmed(plane, outer, {inner});

    // The rectangle 4 by 3 at z = 0 of the plane's own space, which its matrix lifts to z = 5.
    const int lift = b.add(124, "1,0,0,0,0,1,0,0,0,0,1,5");
    const int flat = b.add(108, "0,0,1,0,0,0,0,0,0", lift);
    std::vector<int> sides = {b.line(0, 0, 5, 4, 0, 5), b.line(4, 0, 5, 4, 3, 5),
                              b.line(4, 3, 5, 0, 3, 5), b.line(0, 3, 5, 0, 0, 5)};
    b.trimmed(flat, b.onSurface(flat, 0, b.composite(sides)), {});
    Read read(b.entities);
    ASSERT_TRUE(read.result.ok()) << read.message();
    EXPECT_EQ(read.result.note, L"");
    ASSERT_EQ(read.list.size(), 2u);
    const struct {
        double area;
        std::function<bool(const Na3DPoint&)> onPlane;
    } expected[] = {
        {6 * 4 - 3 * 2 - kPi * 0.25,
         [](const Na3DPoint& p) { return std::fabs(p.y + p.z - 2) < 1e-6; }},
        {12, [](const Na3DPoint& p) { return std::fabs(p.z - 5) < 1e-6; }},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* f = dynamic_cast<Na3DViewNurbsSurface*>(read.list[i]);
        ASSERT_NE(f, nullptr);
        const Drawn d = drawnOf(*f);
        EXPECT_NEAR(d.area, expected[i].area, 0.005 * expected[i].area);
        for (const Na3DPoint& p : d.vertices)
            ASSERT_TRUE(expected[i].onPlane(p)) << p.x << p.y << p.z;
    }
}

// What the reader does not take is told after the open, by kind, most frequent first: faces
// over surfaces it does not read (a tabulated cylinder, 122), a face over a plane whose trims have
// no model-space curve, conic arcs (104) on their own and in a composite curve, a solid (186).
// Entities that describe others (a property, 406) and those reached only through others (the
// dependent curves of the faces) are not counted. The open says the same; a file of nothing
// readable says what it passed over after saying so.
TEST(IgesFaces, WhatIsLeftOutIsToldByKind) {
    IgesBuilder b;
    b.line(0, 0, 0, 1, 0, 0);
    b.entities.back().status = "00000000";
    const int directrix = b.line(0, 0, 0, 1, 0, 0);
    const int tabulated = b.add(122, std::to_string(directrix) + ",0,0,1");
    const int uv = b.line(0, 0, 0, 1, 0, 0);
    b.trimmed(tabulated, b.onSurface(tabulated, uv, 0), {});
    b.trimmed(tabulated, 0, {});
    const int plane = b.add(108, "0,0,1,0,0,0,0,0,0");
    b.trimmed(plane, b.onSurface(plane, uv, 0), {});
    const char* conic = "0,0,0,0,0,0,-1,0,0,1,0,0,1";
    b.add(104, conic, 0, "00000000");
    const int member = b.add(104, conic);
    b.add(102, "2," + std::to_string(member) + "," + std::to_string(directrix), 0, "00000000");
    b.add(186, "0,1,0", 0, "00000000");
    b.add(406, "1,4HNAME", 0, "00000000");
    Read read(b.entities);
    ASSERT_TRUE(read.result.ok()) << read.message();
    EXPECT_EQ(read.list.size(), 2u);  // the line, the composite's line
    EXPECT_EQ(read.result.note,
              L"柱状面（122）上のトリム曲面（144）2個は、読み込みませんでした。\n"
              L"円錐曲線（104）2個は、読み込みませんでした。\n"
              L"平面（108）上のトリム曲面（144）1個は、読み込みませんでした。\n"
              L"ソリッド（186）1個は、読み込みませんでした。");

    // The same through the loader's reader, and a file of nothing readable.
    QTemporaryDir dir;
    const struct {
        std::vector<IgesEntity> entities;
        std::wstring message;
    } files[] = {
        {b.entities, read.result.note},
        {{{186, "0,1,0"}, {502, "1,0,0,0", 1, 0, 0, kDependent}},
         naIgesNothingReadableMessage() + L"\nソリッド（186）1個は、読み込みませんでした。"},
    };
    for (const auto& file : files) {
        const QString path = dir.filePath(QStringLiteral("model.igs"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(igesFile(file.entities)));
        out.close();
        CTalvixDoc doc;
        NaLoadMonitor monitor;
        std::vector<Na3DViewFigureBase*> figures;
        const NaExchangeReadResult r =
            naReadExchangeFile(doc, path, NaExchangeKind::Iges, figures, monitor, false);
        EXPECT_EQ(r.message, file.message);
        for (Na3DViewFigureBase* f : figures) delete f;
    }

    // Beyond ten kinds, the rest in one sentence.
    std::vector<std::pair<std::wstring, int>> many;
    for (int k = 0; k < 12; ++k) many.emplace_back(naIgesEntityKindName(500 + k), k < 10 ? 2 : 1);
    const std::wstring text = naIgesLeftOutMessage(many);
    EXPECT_EQ(text.substr(text.rfind(L'\n') + 1), L"ほか2種類の図形2個は、読み込みませんでした。");
}

// A group (402) whose label is blank, as kernels write it, gets the name a new group gets in the
// document, not eight blanks (which the DXF export then wrote as layer names of blanks); a
// label keeps its words without the blanks that pad it.
TEST(IgesFaces, GroupLabelsWithoutTheirPadding) {
    IgesBuilder b;
    const char* labels[] = {"        ", "", "  Bolt  "};
    for (const char* label : labels) {
        const int member = b.line(0, 0, 0, 1, 0, 0);
        b.add(402, "1," + std::to_string(member), 0, "00000000");
        b.entities.back().label = label;
    }
    Read read(b.entities);
    ASSERT_TRUE(read.result.ok()) << read.message();
    std::vector<std::wstring> names;
    for (const Na3DViewFigureGroup* g : read.additions->groups()) names.push_back(g->m_name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"group_1", L"group_2", L"Bolt"}));
    EXPECT_EQ(read.list.size(), 3u);
}

}  // namespace iges_faces_test_file
