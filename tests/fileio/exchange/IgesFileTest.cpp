// The IGES reader on files laid out by hand from the format: fields and records, matrices,
// groups, subfigures, curves, surfaces and trims, and broken files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaPartNesting.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaBlockRef.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/exchange/IgesTestFile.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaIgesReader.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/Na3DArc.h"
#include "mesh/NaPolyLine.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace iges_file_test_file {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Read {
    CTalvixDoc doc;
    std::unique_ptr<NaExchangeAdditions> additions;
    std::vector<Na3DViewFigureBase*> list;
    NaIgesReadResult result;

    explicit Read(const std::string& text) {
        additions = std::make_unique<NaExchangeAdditions>(doc);
        NaLoadMonitor monitor;
        result = naReadIges(QByteArray::fromStdString(text), *additions, list, monitor);
    }
    explicit Read(const std::vector<IgesEntity>& entities) : Read(igesFile(entities)) {}
    ~Read() {
        for (Na3DViewFigureBase* f : list) delete f;
    }
    template <class T>
    T* at(std::size_t i) const {
        return i < list.size() ? dynamic_cast<T*>(list[i]) : nullptr;
    }
    std::string message() const { return QString::fromStdWString(result.message).toStdString(); }
};

Na3DPoint pointOf(Na3DViewFigureBase* f) {
    return *static_cast<Na3DPoint*>(f->m_geometry);
}

Na3DPoint startOf(const Na3DNurbsCurve& c) {
    double t0, t1;
    c.getParamRange(t0, t1);
    Na3DPoint p;
    c.getPoint(p, t0);
    return p;
}

// The unit square of a bilinear 128 surface (u, v from 0 to 1).
const std::string kPlane =
    "1,1,1,1,0,0,1,0,0,0,0,1,1,0,0,1,1,1,1,1,1,0,0,0,1,0,0,0,1,0,1,1,0,0,1,0,1";

}  // namespace

TEST(IgesFields, SplittingKeepsHollerithStringsWhole) {
    const struct {
        const char* text;
        std::vector<std::string> fields;
        bool ended;
    } cases[] = {
        {"1,2.5,;", {"1", "2.5", ""}, true},
        // The record delimiter inside a Hollerith string does not end the entity.
        {"3H1,2,4HA;B;,7;", {"1,2", "A;B;", "7"}, true},
        // Digits after a Hollerith string's text announce nothing.
        {"2H12HX,5;", {"12HX", "5"}, true},
        {"0H,1;", {"", "1"}, true},
        {" 12, x ;", {" 12", " x "}, true},
        {"", {""}, false},
        {"1,2", {"1", "2"}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> fields;
        EXPECT_EQ(naSplitIgesParameters(fields, c.text, ',', ';'), c.ended) << c.text;
        EXPECT_EQ(fields, c.fields) << c.text;
    }
}

TEST(IgesFields, IntegersAndRealsAsTheFormatWritesThem) {
    EXPECT_EQ(naIgesInteger(" 42"), 42);
    EXPECT_EQ(naIgesInteger("-7x"), -7);
    EXPECT_EQ(naIgesInteger("abc"), 0);
    EXPECT_EQ(naIgesInteger(""), 0);
    EXPECT_EQ(naIgesInteger("99999999999"), 2147483647);
    const struct {
        const char* text;
        double value;
        bool ok;
    } reals[] = {{"1.0D-3", 0.001, true}, {"1.5D2", 150, true},  {"", 0, true},
                 {"  -2.5E+1", -25, true}, {"3.", 3, true},      {".5d0", 0.5, true},
                 {"7", 7, true},           {"1e-999", 0, true},  {"1e999", 0, false},
                 {"x", 0, true}};
    for (const auto& r : reals) {
        double v = -1;
        EXPECT_EQ(naIgesReal(v, r.text), r.ok) << r.text;
        if (r.ok) {
            EXPECT_DOUBLE_EQ(v, r.value) << r.text;
        }
    }
}

TEST(IgesRecords, LineEndsStartSectionAndDelimitersReadAlike) {
    const std::vector<IgesEntity> entities = {{116, "1.0,2.0,3.0,0"},
                                              {110, "0,0,0,1,1,1"}};
    const std::string slashGlobal =
        "1H//1H#/4HTEST/8Htest.igs/4HTEST/3H1.0/32/38/6/308/15/4HTEST/1.0/2/2HMM/1/0.5/"
        "15H20240101.120000/1.0E-6/100.0/6HAUTHOR/3HORG/11/0/15H20240101.120000#";
    const std::vector<IgesEntity> slashed = {{116, "1.0/2.0/3.0/0"}, {110, "0/0/0/1/1/1"}};
    const std::string files[] = {
        igesFile(entities),
        igesFile(entities, kIgesGlobal, "\n"),
        igesFile(entities, kIgesGlobal, "\r\n", false),
        igesFile(slashed, slashGlobal, "\n", true, '/', '#'),
    };
    for (const std::string& f : files) {
        Read r(f);
        ASSERT_TRUE(r.result.ok()) << r.message();
        ASSERT_EQ(r.list.size(), 2u);
        EXPECT_EQ(pointOf(r.list[0]), Na3DPoint(1, 2, 3));
        ASSERT_NE(r.at<Na3DViewSegment>(1), nullptr);
    }
}

TEST(IgesRecords, SectionsOutOfOrderOrPointersOutsideAreBroken) {
    const std::string good = igesFile({{116, "1,2,3,0"}});
    // D records right after S: the Global section is missing.
    std::string noGlobal;
    for (std::size_t at = 0; at < good.size(); at += 82)
        if (good[at + 72] != 'G') noGlobal += good.substr(at, 82);
    std::string nul = good;
    nul[5] = '\0';
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no Global section", noGlobal},
        {"a NUL byte", nul},
        {"no records", ""},
        // A group whose member pointer is even, and one beyond the directory.
        {"even DE pointer", igesFile({{110, "0,0,0,1,1,1"}, {402, "1,2"}})},
        {"DE pointer beyond", igesFile({{110, "0,0,0,1,1,1"}, {402, "1,99"}})},
        // A line with too few parameters after a good point.
        {"short entity", igesFile({{116, "1,2,3,0", 0, 2}, {110, "0,0,0"}})},
        // A composite whose count promises more members than it lists.
        {"composite count", igesFile({{110, "0,0,0,1,1,1", 0, 0, 0, "00010000"},
                                      {102, "5,1"}})},
        // A composite whose second member is broken: the first member's figure goes too.
        {"composite member", igesFile({{110, "0,0,0,1,1,1", 0, 0, 0, "00010000"},
                                       {110, "0,0", 0, 0, 0, "00010000"},
                                       {102, "2,1,3"}})},
    };
    for (const auto& c : cases) {
        Read r(c.text);
        EXPECT_EQ(r.result.message, naIgesBrokenFileMessage()) << c.what;
        EXPECT_TRUE(r.list.empty()) << c.what;
        EXPECT_TRUE(r.additions->materials().empty()) << c.what;
        EXPECT_TRUE(r.additions->groups().empty()) << c.what;
    }
}

TEST(IgesRecords, GlobalResolutionAndSkippedEntities) {
    // Resolution 0.5: an arc of radius 0.25 is degenerate, one of radius 1 is kept.
    std::string global = kIgesGlobal;
    global.replace(global.find("1.0E-6"), 6, "0.5");
    Read r(igesFile({{100, "0,0,0,0.25,0,0,0.25"},
                     {100, "0,0,0,1,0,0,1"},
                     // Physically dependent, and entities that make no figure.
                     {116, "5,5,5,0", 0, 0, 0, "00010000"},
                     {404, "0"},
                     {406, "1,0"},
                     {314, "1,2,3,0"},
                     {999, "1"}},
                    global));
    ASSERT_TRUE(r.result.ok()) << r.message();
    ASSERT_EQ(r.list.size(), 1u);
    EXPECT_NE(r.at<Na3DViewArc>(0), nullptr);
}

TEST(IgesCurves, ArcsCirclesAndTheirAngles) {
    Read r({// A quarter from +X to +Y at z = 2.
            {100, "2,0,0,1,0,0,1"},
            // Start and end coincide: a full circle from angle 0.
            {100, "0,5,5,5,7,5,7"},
            // A thousandth of a radian is an arc, not a circle.
            {100, "0,0,0,1,0,0.9999995,0.00099999983"},
            // Radius 0.
            {100, "0,0,0,0,0,0,0"}});
    ASSERT_TRUE(r.result.ok()) << r.message();
    ASSERT_EQ(r.list.size(), 3u);
    Na3DArc& quarter = r.at<Na3DViewArc>(0)->arc();
    EXPECT_EQ(quarter.getCenter(), Na3DPoint(0, 0, 2));
    EXPECT_EQ(quarter.getStartVector(), Na3DPoint(1, 0, 0));
    EXPECT_NEAR(quarter.getAngle(), kPi / 2, 1e-9);
    Na3DArc& circle = r.at<Na3DViewArc>(1)->arc();
    EXPECT_EQ(circle.getStartVector(), Na3DPoint(2, 0, 0));
    EXPECT_NEAR(circle.getAngle(), 2 * kPi, 1e-9);
    EXPECT_NEAR(r.at<Na3DViewArc>(2)->arc().getAngle(), 0.001, 1e-6);
}

TEST(IgesCurves, CopiousDataIsClosedOnlyWhenTheFileClosesIt) {
    Read r({{106, "1,3,0,0,0,1,0,0,1,1,0", 12},
            {106, "1,4,0,0,0,1,0,0,1,1,0,0,0,0", 12},
            {106, "1,3,7,0,0,1,0,1,1", 11},
            {106, "1,2,0,0,0,1,1,1", 20}});
    ASSERT_TRUE(r.result.ok()) << r.message();
    ASSERT_EQ(r.list.size(), 3u);
    const NaPolyLine& open = r.at<Na3DViewPolyLine>(0)->polyline();
    EXPECT_EQ(open.getSegmentCount(), 2);
    EXPECT_FALSE(open.isClosed());
    const NaPolyLine& closed = r.at<Na3DViewPolyLine>(1)->polyline();
    EXPECT_EQ(closed.getSegmentCount(), 3);
    EXPECT_TRUE(closed.isClosed());
    const NaPolyLine& planar = r.at<Na3DViewPolyLine>(2)->polyline();
    Na3DPoint p;
    planar.getPoint(p, 2);
    EXPECT_EQ(p, Na3DPoint(1, 1, 7));
}

TEST(IgesCurves, BSplineCurvesAndComposites) {
    const std::string cubic =
        "3,3,0,0,1,0,0,0,0,0,1,1,1,1,1,1,1,1,0,0,0,1,1,0,2,1,0,3,0,0,0,1";
    Read r({{126, cubic},
            // Knots that go down: the kernel refuses the data, the figure stays.
            {126, "3,3,0,0,1,0,0,0,0,0,1,0.5,1,1,1,1,1,1,0,0,0,1,1,0,2,1,0,3,0,0,0,1"},
            {110, "0,0,0,1,0,0", 0, 0, 0, "00010000"},
            {110, "1,0,0,1,1,0", 0, 0, 0, "00010000"},
            {100, "0,1,1,1,0,2,1", 0, 0, 0, "00010000"},
            {102, "3,5,7,9", 0, 3}});
    ASSERT_TRUE(r.result.ok()) << r.message();
    ASSERT_EQ(r.list.size(), 5u);
    const Na3DNurbsCurve* c = r.at<Na3DViewNurbsCurve>(0)->curve();
    EXPECT_EQ(c->getDegree(), 3);
    EXPECT_EQ(c->getControlPointCount(), 4);
    EXPECT_TRUE(r.at<Na3DViewNurbsCurve>(1)->curve()->isEmpty());
    // The composite's three members, each with the composite's colour (green).
    for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(r.list[i]->getMaterial()->m_name, L"赤0緑255青0");
    EXPECT_NE(r.at<Na3DViewSegment>(2), nullptr);
    EXPECT_NE(r.at<Na3DViewArc>(4), nullptr);

    Read tooMany({{126, "1000,3,0,0,1,0,0,0,0,0"}});
    EXPECT_EQ(tooMany.result.message, naIgesBrokenFileMessage());
}

TEST(IgesStructure, MatrixChainsComposeParentTimesChildInAnyOrder) {
    // Child: translate by (1, 0, 0), naming the parent; parent: scale by 2.
    const std::string child = "1,0,0,1,0,1,0,0,0,0,1,0";
    const std::string parent = "2,0,0,0,0,2,0,0,0,0,2,0";
    Read childFirst({{124, child, 0, 0, 3}, {124, parent}, {116, "1,1,1,0", 0, 0, 1}});
    Read parentFirst({{124, parent}, {124, child, 0, 0, 1}, {116, "1,1,1,0", 0, 0, 3}});
    for (Read* r : {&childFirst, &parentFirst}) {
        ASSERT_TRUE(r->result.ok()) << r->message();
        ASSERT_EQ(r->list.size(), 1u);
        EXPECT_EQ(pointOf(r->list[0]), Na3DPoint(4, 2, 2));
    }
    // Two matrices naming each other compose once around and stop.
    Read cycle({{124, child, 0, 0, 3}, {124, child, 0, 0, 1}, {116, "0,0,0,0", 0, 0, 1}});
    ASSERT_TRUE(cycle.result.ok());
    EXPECT_EQ(pointOf(cycle.list[0]), Na3DPoint(2, 0, 0));
}

TEST(IgesStructure, GroupMembersComeOnceInTheirGroup) {
    for (bool groupFirst : {false, true}) {
        std::vector<IgesEntity> e = {{110, "0,0,0,1,0,0"}, {110, "0,1,0,1,1,0"},
                                     {110, "0,2,0,1,2,0"}};
        IgesEntity group{402, "3,1,3,5", 1, 0, 0, "00000000", "PARTS"};
        if (groupFirst) {
            // Pointers move by one entry when the group comes first.
            group.params = "3,3,5,7";
            e.insert(e.begin(), group);
        } else {
            e.push_back(group);
        }
        Read r(e);
        ASSERT_TRUE(r.result.ok()) << r.message();
        ASSERT_EQ(r.list.size(), 3u) << groupFirst;
        ASSERT_EQ(r.additions->groups().size(), 1u);
        Na3DViewFigureGroup* g = r.additions->groups()[0];
        EXPECT_EQ(g->m_name, L"PARTS");
        EXPECT_EQ(g->memberCount(), 3u);
        for (Na3DViewFigureBase* f : r.list) EXPECT_EQ(f->getGroup(), g);
    }
}

TEST(IgesStructure, SubfiguresBecomePartsAndInstancesPlaceThem) {
    Read r({{110, "0,0,0,1,0,0", 0, 0, 0, "00010000"},
            {308, "0,4HBOLT,1,1"},
            // Moved by (10, 0, 0).
            {408, "3,10,0,0,1"},
            // Through a matrix that scales by 2: the translation is not scaled.
            {124, "2,0,0,0,0,2,0,0,0,0,2,0"},
            {408, "3,0,5,0,1", 0, 0, 7},
            // Its own scale factor of 3.
            {408, "3,0,0,0,3"},
            // A definition without members, and its instance.
            {308, "0,5HEMPTY,0"},
            {408, "13,0,0,0,1"}});
    ASSERT_TRUE(r.result.ok()) << r.message();
    ASSERT_EQ(r.additions->parts().size(), 1u);
    Na3DViewFigureBlock* part = r.additions->parts()[0];
    EXPECT_EQ(part->m_name, L"BOLT");
    EXPECT_EQ(part->m_figures.size(), 1u);
    ASSERT_EQ(r.list.size(), 4u);
    const struct {
        double x, y, scale;
    } expected[] = {{10, 0, 1}, {0, 5, 2}, {0, 0, 3}};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* ref = r.at<Na3DViewBlockRef>(i);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->getBlock(), part);
        double p[9];
        ref->blockRef()->getTransformParams(p);
        EXPECT_NEAR(p[0], expected[i].x, 1e-12) << i;
        EXPECT_NEAR(p[1], expected[i].y, 1e-12) << i;
        for (int k = 3; k < 6; ++k) EXPECT_NEAR(p[k], 0, 1e-12) << i;
        for (int k = 6; k < 9; ++k) EXPECT_NEAR(p[k], expected[i].scale, 1e-12) << i;
    }
    EXPECT_EQ(r.at<Na3DViewBlockRef>(3)->getBlock(), nullptr);
}

TEST(IgesStructure, SubfiguresOfSubfiguresNestAsPartsOrAreRefusedWhenTheyExpandTooFar) {
    // Subfigure 0 holds a line; subfigure k holds `fan` instances of subfigure k-1, instance i
    // moved by (2i, 0, 0); one instance of the last is placed in the drawing.
    auto tree = [](int depth, int fan) {
        std::vector<IgesEntity> e = {{110, "0,0,0,1,0,3", 0, 0, 0, "00010000"},
                                     {308, "0,2HT0,1,1"}};
        int below = 3;  // the DE pointer of subfigure k-1 (entity i has 2i + 1)
        for (int k = 1; k <= depth; ++k) {
            std::string members;
            for (int i = 0; i < fan; ++i) {
                members += "," + std::to_string(2 * static_cast<int>(e.size()) + 1);
                e.push_back({408, std::to_string(below) + "," + std::to_string(2 * i) + ",0,0,1", 0,
                             0, 0, "00010000"});
            }
            below = 2 * static_cast<int>(e.size()) + 1;
            e.push_back({308, "0,2HT" + std::to_string(k) + "," + std::to_string(fan) + members});
        }
        e.push_back({408, std::to_string(below) + ",0,0,0,1"});
        return e;
    };
    {
        Read r(tree(3, 3));
        ASSERT_TRUE(r.result.ok()) << r.message();
        EXPECT_EQ(r.additions->parts().size(), 4u);
        ASSERT_EQ(r.list.size(), 1u);
        // The line's box reaches x = 1 + 3 levels of 2 * 2, whichever order the parts were made.
        double box[6];
        r.list[0]->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        EXPECT_NEAR(box[0], 1 + 3 * 4, 1e-9);
        EXPECT_NEAR(box[2], 3, 1e-9);
    }
    Read refused(tree(10, 10));
    EXPECT_EQ(refused.result.message, naTooManyNestedFiguresMessage());
    EXPECT_TRUE(refused.list.empty());
    EXPECT_TRUE(refused.additions->parts().empty());
}

TEST(IgesStructure, ColourNumbersBecomeColourMaterials) {
    Read r({{116, "0,0,0,0", 0, 2}, {116, "1,0,0,0", 0, 2}, {116, "2,0,0,0", 0, 0},
            {116, "3,0,0,0", 0, -5}, {116, "4,0,0,0", 0, 8}});
    ASSERT_TRUE(r.result.ok());
    ASSERT_EQ(r.additions->materials().size(), 2u);
    EXPECT_EQ(r.list[0]->getMaterial()->m_name, L"赤255緑0青0");
    EXPECT_EQ(r.list[0]->getMaterial(), r.list[1]->getMaterial());
    EXPECT_EQ(r.list[2]->getMaterial(), r.doc.m_materials[0]);
    EXPECT_EQ(r.list[3]->getMaterial(), r.doc.m_materials[0]);
    EXPECT_EQ(r.list[4]->getMaterial()->m_diffuseColor, 0xFFFFFFu);
}

TEST(IgesSurfaces, TrimmedSurfacesOverAPlane) {
    // The trim in (u, v): a 126 line inside the unit square.
    const std::string uvLine = "1,1,0,0,1,0,0,0,1,1,1,1,0.2,0.2,0,0.8,0.2,0,0,1";
    Read r({{128, kPlane, 0, 0, 0, "00010000"},
            {126, uvLine, 0, 0, 0, "00010000"},
            {142, "0,1,3,0,1", 0, 0, 0, "00010000"},
            {144, "1,1,0,5", 0, 4},
            // The same trimmed by a composite of four lines (a square in u, v).
            {110, "0.1,0.1,0,0.9,0.1,0", 0, 0, 0, "00010000"},
            {110, "0.9,0.1,0,0.9,0.9,0", 0, 0, 0, "00010000"},
            {110, "0.9,0.9,0,0.1,0.9,0", 0, 0, 0, "00010000"},
            {110, "0.1,0.9,0,0.1,0.1,0", 0, 0, 0, "00010000"},
            {102, "4,9,11,13,15", 0, 0, 0, "00010000"},
            {142, "0,1,17,0,1", 0, 0, 0, "00010000"},
            {144, "1,1,0,19"},
            {128, kPlane}});
    ASSERT_TRUE(r.result.ok()) << r.message();
    ASSERT_EQ(r.list.size(), 3u);
    auto* one = r.at<Na3DViewNurbsSurface>(0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getMaterial()->m_name, L"赤0緑0青255");
    std::vector<Na3DNurbsCurve*> model;
    std::vector<Na2DNurbsCurve*> parameter;
    one->getTrimCurves(model, parameter);
    ASSERT_EQ(parameter.size(), 1u);
    ASSERT_NE(parameter[0], nullptr);
    EXPECT_EQ(model[0], nullptr);
    auto* four = r.at<Na3DViewNurbsSurface>(1);
    four->getTrimCurves(model, parameter);
    EXPECT_EQ(parameter.size(), 4u);
    EXPECT_GT(four->getTriangleCount(), 0);
    EXPECT_FALSE(r.at<Na3DViewNurbsSurface>(2)->isTrimmed());
    EXPECT_EQ(r.at<Na3DViewNurbsSurface>(2)->surface()->getControlPointCount(1), 2);

    // An inner-boundary count beyond the fields.
    Read broken({{128, kPlane, 0, 0, 0, "00010000"}, {144, "1,1,50,0"}});
    EXPECT_EQ(broken.result.message, naIgesBrokenFileMessage());
}

TEST(IgesSurfaces, RevolutionSpansRowsAndKnots) {
    const struct {
        double sweep;
        int rows;
        bool closed;
        int knots;
    } cases[] = {{kPi, 7, false, 11}, {2 * kPi, 12, true, 19}, {kPi / 3, 4, false, 8}};
    for (const auto& c : cases) {
        char params[64];
        std::snprintf(params, sizeof params, "1,3,0,%.17g", c.sweep);
        Read r({{110, "0,0,0,0,0,1", 0, 0, 0, "00010000"},
                {110, "1,0,0,1,0,1", 0, 0, 0, "00010000"},
                {120, params, 0, 0, 0, "00010000"},
                {144, "5,1,0,0"}});
        ASSERT_TRUE(r.result.ok()) << r.message();
        ASSERT_EQ(r.list.size(), 1u);
        const Na3DNurbsSurface* s = r.at<Na3DViewNurbsSurface>(0)->surface();
        ASSERT_FALSE(s->isEmpty()) << c.sweep;
        EXPECT_EQ(s->getControlPointCount(2), c.rows) << c.sweep;
        EXPECT_EQ(s->isClosed(2), c.closed) << c.sweep;
        EXPECT_EQ(s->getDegree(2), 3);
        EXPECT_EQ(s->getKnotCount(2), c.knots) << c.sweep;
        // Every point of the surface lies on the cylinder of radius 1.
        double v0, v1;
        s->getParamRange(v0, v1, 2);
        for (int k = 0; k <= 8; ++k) {
            Na3DPoint p;
            ASSERT_TRUE(s->getPoint(p, 0.5, v0 + (v1 - v0) * k / 8));
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-9) << c.sweep << " " << k;
            EXPECT_NEAR(p.z, 0.5, 1e-9);
        }
    }
    // The 60-degree surface: one span, its knots the start and end angles four times each.
    Read r({{110, "0,0,0,0,0,1", 0, 0, 0, "00010000"},
            {110, "1,0,0,1,0,1", 0, 0, 0, "00010000"},
            {120, "1,3,0.5,1.5471975511965976", 0, 0, 0, "00010000"},
            {144, "5,1,0,0"}});
    ASSERT_TRUE(r.result.ok());
    const std::vector<double>& v = r.at<Na3DViewNurbsSurface>(0)->surface()->getKnots(2);
    const std::vector<double> expected = {0.5, 0.5, 0.5, 0.5, 0.5 + kPi / 3, 0.5 + kPi / 3,
                                          0.5 + kPi / 3, 0.5 + kPi / 3};
    ASSERT_EQ(v.size(), expected.size());
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], expected[i], 1e-12);
}

TEST(IgesSurfaces, RuledSurfacesAndBoundedSurfaces) {
    // A full circle (closed) ruled to a line: the circle is cut open at its seam.
    Read r({{100, "0,0,0,1,0,1,0", 0, 0, 0, "00010000"},
            {110, "2,0,5,-2,0,5", 0, 0, 0, "00010000"},
            {118, "1,3,0,0", 0, 0, 0, "00010000"},
            {144, "5,1,0,0"},
            {118, "1,3,1,0", 0, 0, 0, "00010000"},
            {144, "9,1,0,0"},
            // A bounded surface over a ruled surface makes nothing.
            {143, "0,5,0"}});
    ASSERT_TRUE(r.result.ok()) << r.message();
    ASSERT_EQ(r.list.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Na3DNurbsSurface* s = r.at<Na3DViewNurbsSurface>(i)->surface();
        ASSERT_FALSE(s->isEmpty());
        EXPECT_FALSE(s->isClosed(1));
        EXPECT_EQ(s->getControlPointCount(2), 2);
        EXPECT_EQ(s->getDegree(2), 1);
        double u0, u1;
        s->getParamRange(u0, u1, 1);
        Na3DPoint corner;
        s->getPoint(corner, u0, 1);
        // DIRFLG 1 reverses the second curve.
        EXPECT_LT((corner - Na3DPoint(i == 0 ? 2 : -2, 0, 5)).length(), 1e-9) << i;
        // The first edge is still the whole circle.
        for (int k = 0; k <= 12; ++k) {
            Na3DPoint p;
            ASSERT_TRUE(s->getPoint(p, u0 + (u1 - u0) * k / 12, 0));
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-9) << k;
            EXPECT_NEAR(p.z, 0.0, 1e-12);
        }
    }

    // 143 over a plane with one 141: a 126 model curve whose two parameter curves are too many.
    const std::string line = "1,1,0,0,1,0,0,0,1,1,1,1,0.2,0.2,0,0.8,0.2,0,0,1";
    Read b({{128, kPlane, 0, 0, 0, "00010000"},
            {126, line, 0, 0, 0, "00010000"},
            {141, "1,0,1,1,3,1,2,3,3", 0, 0, 0, "00010000"},
            {143, "0,1,1,5"},
            // SENSE 2: the model curve runs backwards; one parameter curve.
            {141, "1,0,1,1,3,2,1,3", 0, 0, 0, "00010000"},
            {143, "0,1,1,9"}});
    ASSERT_TRUE(b.result.ok()) << b.message();
    ASSERT_EQ(b.list.size(), 2u);
    std::vector<Na3DNurbsCurve*> model;
    std::vector<Na2DNurbsCurve*> parameter;
    b.at<Na3DViewNurbsSurface>(0)->getTrimCurves(model, parameter);
    ASSERT_EQ(model.size(), 1u);
    ASSERT_NE(model[0], nullptr);
    EXPECT_EQ(parameter[0], nullptr);
    b.at<Na3DViewNurbsSurface>(1)->getTrimCurves(model, parameter);
    ASSERT_EQ(model.size(), 1u);
    ASSERT_NE(parameter[0], nullptr);
    EXPECT_LT((startOf(*model[0]) - Na3DPoint(0.8, 0.2, 0)).length(), 1e-9);

    // A boundary whose parameter-curve count runs past its fields.
    Read k({{128, kPlane, 0, 0, 0, "00010000"},
            {126, line, 0, 0, 0, "00010000"},
            {141, "1,0,1,2,3,1,9,3", 0, 0, 0, "00010000"},
            {143, "0,1,1,5"}});
    EXPECT_EQ(k.result.message, naIgesBrokenFileMessage());
}

TEST(IgesCurves, AFullCircleAsATrimCurveIsTheClosedCubicOfFourQuarters) {
    // The circle is the trim of a plane: read through the curve pieces.
    Read r({{128, kPlane, 0, 0, 0, "00010000"},
            {100, "0,0.5,0.5,0.75,0.5,0.75,0.5", 0, 0, 0, "00010000"},
            {142, "0,1,3,3,1", 0, 0, 0, "00010000"},
            {144, "1,1,0,5"}});
    ASSERT_TRUE(r.result.ok()) << r.message();
    std::vector<Na3DNurbsCurve*> model;
    std::vector<Na2DNurbsCurve*> parameter;
    r.at<Na3DViewNurbsSurface>(0)->getTrimCurves(model, parameter);
    ASSERT_EQ(model.size(), 1u);
    const Na3DNurbsCurve& c = *model[0];
    EXPECT_TRUE(c.isClosed());
    EXPECT_EQ(c.getDegree(), 3);
    EXPECT_EQ(c.getControlPointCount(), 12);
    std::vector<double> knots = {-kPi / 2};
    for (int k = 0; k <= 5; ++k) knots.insert(knots.end(), 3, k * kPi / 2);
    ASSERT_EQ(c.getKnots().size(), knots.size());
    for (std::size_t i = 0; i < knots.size(); ++i) EXPECT_NEAR(c.getKnots()[i], knots[i], 1e-12);
    // The parameter is the angle at the quarters, and every point lies on the circle.
    for (int k = 0; k <= 16; ++k) {
        const double a = 2 * kPi * k / 16;
        Na3DPoint p;
        ASSERT_TRUE(c.getPoint(p, a));
        EXPECT_NEAR(std::hypot(p.x - 0.5, p.y - 0.5), 0.25, 1e-12);
        if (k % 4 == 0) {
            EXPECT_NEAR(p.x, 0.5 + 0.25 * std::cos(a), 1e-12) << k;
            EXPECT_NEAR(p.y, 0.5 + 0.25 * std::sin(a), 1e-12) << k;
        }
    }
}

namespace {

// A closed degree-1 126 through the (u, v) corners, the first repeated at the end.
std::string uvPolygon(const std::vector<std::pair<double, double>>& corners) {
    const int n = static_cast<int>(corners.size()) + 1;
    std::string s = std::to_string(n - 1) + ",1,1,0,1,0";
    s += ",0";
    for (int i = 0; i < n; ++i) s += "," + std::to_string(i);
    s += "," + std::to_string(n - 1);
    for (int i = 0; i < n; ++i) s += ",1";
    char b[80];
    for (int i = 0; i < n; ++i) {
        const auto& c = corners[static_cast<std::size_t>(i % (n - 1))];
        std::snprintf(b, sizeof b, ",%.17g,%.17g,0", c.first, c.second);
        s += b;
    }
    s += ",0," + std::to_string(n - 1) + ",0,0,1";
    return s;
}

// The figure's model-space triangles: their total area and how many lie flat in z = `flatZ`.
void areaOf(Na3DViewNurbsSurface& f, double& area, int& flat, double flatZ, int divisions = 8) {
    f.m_divisions = divisions;
    f.updateTessellation();
    area = 0;
    flat = 0;
    for (int k = 0; k < f.getTriangleCount(); ++k) {
        if (!f.isTriangleValid(k)) continue;
        Na3DPoint p[3], n[3];
        f.getTriangle(p, n, k);
        area += crossProduct(p[1] - p[0], p[2] - p[0]).length() / 2;
        if (std::fabs(p[0].z - flatZ) < 1e-9 && std::fabs(p[1].z - flatZ) < 1e-9 &&
            std::fabs(p[2].z - flatZ) < 1e-9)
            ++flat;
    }
}

}  // namespace

// Surfaces of revolution trimmed by their whole parameter rectangle, its corners a few 1e-15 off
// as other CAD kernels write them: the parameter-space triangulation used to keep zero-area
// slivers along the edge, which became flat triangles covering the end discs (17 % too much area
// for a cylinder, 43 % for a torus). The area now matches the analytic one within 0.5 %.
TEST(IgesSurfaces, TrimmedPatchesHaveTheirAnalyticArea) {
    const double e = 3e-15;
    const double T = 2 * kPi;
    const std::vector<std::pair<double, double>> rectangle = {
        {-e, 2e-15}, {1 + e, -e}, {1 - 2e-15, T + e}, {e, T - 2e-15}};
    const struct {
        const char* name;
        std::vector<IgesEntity> generatrix;  // entities 5 and on; the generatrix is entity 5
        std::vector<std::pair<double, double>> trim;
        double area;
        int divisions;
    } cases[] = {
        {"cylinder r 2 h 5", {{110, "2,0,0,2,0,5", 0, 0, 0, "00010000"}}, rectangle, 2 * kPi * 2 * 5,
         8},
        {"cone r 1..3 h 5",
         {{110, "1,0,0,3,0,5", 0, 0, 0, "00010000"}},
         rectangle,
         kPi * (1 + 3) * std::sqrt(4.0 + 25.0),
         8},
        // A circle of radius 1 about (3, 0, 0), turned from the XY into the XZ plane by its
        // matrix (entity 3), revolved about z: a torus.
        {"torus R 3 a 1",
         {{100, "0,3,0,4,0,4,0", 0, 0, 3, "00010000"}},
         {{-e, 2e-15}, {T + e, -e}, {T - 2e-15, T + e}, {e, T - 2e-15}},
         4 * kPi * kPi * 3,
         16},
    };
    for (const auto& c : cases) {
        // The area with the file's trims, and with the same rectangle's exact corners.
        double areas[2];
        for (int exact = 0; exact < 2; ++exact) {
            std::vector<std::pair<double, double>> trim = c.trim;
            if (exact)
                for (auto& [u, v] : trim)
                    for (double* x : {&u, &v})
                        for (double at : {0.0, 1.0, T})
                            if (std::fabs(*x - at) < 1e-9) *x = at;
            std::vector<IgesEntity> entities = {
                {110, "0,0,0,0,0,1", 0, 0, 0, "00010000"},
                {124, "1,0,0,0,0,0,-1,0,0,1,0,0", 0, 0, 0, "00010000"}};
            entities.insert(entities.end(), c.generatrix.begin(), c.generatrix.end());
            entities.push_back({120, "1,5,0,6.283185307179586", 0, 0, 0, "00010000"});
            entities.push_back({126, uvPolygon(trim), 0, 0, 0, "00010000"});
            entities.push_back({142, "0,7,9,0,1", 0, 0, 0, "00010000"});
            entities.push_back({144, "7,1,0,11"});
            Read r(entities);
            ASSERT_TRUE(r.result.ok()) << c.name << " " << r.message();
            ASSERT_EQ(r.list.size(), 1u) << c.name;
            auto* f = r.at<Na3DViewNurbsSurface>(0);
            ASSERT_NE(f, nullptr);
            int flat;
            // The torus finer, so that the chords of its small circle stay within the tolerance.
            areaOf(*f, areas[exact], flat, 0, c.divisions);
            EXPECT_EQ(flat, 0) << c.name;
        }
        EXPECT_NEAR(areas[0], c.area, 0.005 * c.area) << c.name;
        EXPECT_NEAR(areas[0], areas[1], 1e-9 * c.area) << c.name;
    }
}

// A sphere face as such writers give it: a half circle from -pi/2 to pi/2 revolved a whole
// turn, its trims at u -pi/2..pi/2. The reader takes the arc's angles as 3pi/2..5pi/2; the
// surface's range follows the trims (a whole turn's shift), so the face is there, the same as
// when the trims agree with the reader's range (the first case), or when the revolution starts
// at a negative angle.
TEST(IgesSurfaces, ParameterRangesFollowTheTrims) {
    const double h = kPi / 2, T = 2 * kPi;
    const struct {
        const char* name;
        const char* revolution;
        std::vector<std::pair<double, double>> trim;
    } cases[] = {
        {"trims at 3pi/2..5pi/2", "1,3,0,6.283185307179586",
         {{3 * h, 0}, {5 * h, 0}, {5 * h, T}, {3 * h, T}}},
        {"trims at -pi/2..pi/2", "1,3,0,6.283185307179586", {{-h, 0}, {h, 0}, {h, T}, {-h, T}}},
        {"revolution from -pi", "1,3,-3.141592653589793,3.141592653589793",
         {{-h, -kPi}, {h, -kPi}, {h, kPi}, {-h, kPi}}},
    };
    double reference = 0;
    int referenceTriangles = 0;
    for (const auto& c : cases) {
        // Radius 2 about the origin in the XY plane, from (0, -2) to (0, 2) through (2, 0),
        // revolved about the y axis.
        Read r({{110, "0,0,0,0,1,0", 0, 0, 0, "00010000"},
                {100, "0,0,0,0,-2,0,2", 0, 0, 0, "00010000"},
                {120, c.revolution, 0, 0, 0, "00010000"},
                {126, uvPolygon(c.trim), 0, 0, 0, "00010000"},
                {142, "0,5,7,0,1", 0, 0, 0, "00010000"},
                {144, "5,1,0,9"}});
        ASSERT_TRUE(r.result.ok()) << c.name << " " << r.message();
        ASSERT_EQ(r.list.size(), 1u) << c.name;
        auto* f = r.at<Na3DViewNurbsSurface>(0);
        ASSERT_NE(f, nullptr);
        double area;
        int flat;
        areaOf(*f, area, flat, 1e300);
        EXPECT_GT(f->getTriangleCount(), 50) << c.name;
        if (referenceTriangles == 0) {
            reference = area;
            referenceTriangles = f->getTriangleCount();
            // The tessellation of a sphere leaves out some of its area, but not much.
            EXPECT_GT(area, 0.75 * 16 * kPi);
        }
        EXPECT_EQ(f->getTriangleCount(), referenceTriangles) << c.name;
        EXPECT_NEAR(area, reference, 1e-9 * reference) << c.name;
        // Every vertex on the sphere.
        for (int k = 0; k < f->getTriangleCount(); ++k) {
            if (!f->isTriangleValid(k)) continue;
            Na3DPoint p[3], n[3];
            f->getTriangle(p, n, k);
            for (const Na3DPoint& q : p) ASSERT_NEAR(q.length(), 2, 1e-6) << c.name;
        }
    }
}

// Geometry only in boundary-representation entities (solid, shell, face, loop, edge and vertex
// lists): nothing readable, said so, and nothing read.
TEST(IgesRecords, AFileOfNothingReadableSaysSo) {
    Read r({{502, "1,0,0,0", 1}, {504, "0", 1}, {508, "0", 1}, {510, "0,1,1,7", 1},
            {514, "1,9,1", 1}, {186, "11,1,0"}});
    EXPECT_FALSE(r.result.ok());
    EXPECT_EQ(r.result.message, naIgesNothingReadableMessage());
    EXPECT_TRUE(r.list.empty());
    EXPECT_TRUE(r.additions->empty());
}

namespace {

// The file with its records changed as some writers leave them: the parameter records without
// the record delimiter, without the DE pointer in columns 66 to 72, or the parameter line counts
// of the directory entries (field 14) set to `count` (unchanged when negative).
std::string igesRewritten(const std::string& file, bool delimiters, bool backPointers, int count) {
    std::string out;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t end = file.find("\r\n", at);
        std::string record = file.substr(at, end - at);
        at = end + 2;
        if (record[72] == 'P') {
            if (!delimiters) std::replace(record.begin(), record.begin() + 64, ';', ' ');
            if (!backPointers) std::fill(record.begin() + 64, record.begin() + 72, ' ');
        }
        if (record[72] == 'D' && std::stoi(record.substr(73)) % 2 == 0 && count >= 0)
            record.replace(24, 8, igesField(count));
        out += record + "\r\n";
    }
    return out;
}

}  // namespace

// Without the record delimiter an entity's parameters are its own records (as many as its
// directory entry counts, and those naming it in columns 66 to 72): the file reads as it does
// with delimiters, and in time linear in its size.
TEST(IgesRecords, RecordsWithoutTheDelimiterReadAsWithIt) {
    std::string longPolyline = "1,12";
    for (int k = 0; k < 12; ++k) longPolyline += "," + std::to_string(k * 1.25) + ",-3.5,0.125";
    const std::string file = igesFile({{116, "1.0,2.0,3.0,0"},
                                       {110, "0,0,0,1,1,1"},
                                       {100, "2,0,0,1,0,0,1"},
                                       {126,
                                        "3,3,0,0,1,0,0,0,0,0,1,1,1,1,1,1,1,1,0,0,0,1,1,0,"
                                        "2,1,0,3,0,0,0,1"},
                                       {106, longPolyline, 12},
                                       {128, kPlane},
                                       {110, "5,5,5,6,6,6"}});
    Read with(file);
    ASSERT_TRUE(with.result.ok()) << with.message();
    ASSERT_EQ(with.list.size(), 7u);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no delimiters", igesRewritten(file, false, true, -1)},
        {"no delimiters, no DE pointers", igesRewritten(file, false, false, -1)},
        {"no delimiters, no line counts", igesRewritten(file, false, true, 0)},
        {"line counts of 1, delimiters", igesRewritten(file, true, true, 1)},
    };
    for (const auto& c : cases) {
        Read r(c.text);
        ASSERT_TRUE(r.result.ok()) << c.what << ": " << r.message();
        ASSERT_EQ(r.list.size(), with.list.size()) << c.what;
        for (std::size_t i = 0; i < r.list.size(); ++i) {
            EXPECT_EQ(r.list[i]->getType(), with.list[i]->getType()) << c.what << " " << i;
            double a[6], b[6];
            r.list[i]->getBoundingBox(a[0], a[1], a[2], a[3], a[4], a[5]);
            with.list[i]->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            for (int k = 0; k < 6; ++k) EXPECT_EQ(a[k], b[k]) << c.what << " " << i << " " << k;
        }
    }
}

}  // namespace iges_file_test_file
