// The walk over the figures that parts show: placements composed down nested references, deep
// chains without deep calls, references back into a part being walked, hidden figures.
#include <gtest/gtest.h>

#include <memory>

#include "common/NaTestFigure.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaBlockRef.h"
#include "document/NaPartFigureWalk.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace part_figure_walk_test_file {

namespace {

// A part reference moved by (dx, 0, 0) and scaled by s.
TestFigure* reference(Na3DViewFigureBlock* part, double dx, double s = 1) {
    auto* f = new TestFigure({}, kFigPartReference);
    delete f->m_geometry;
    auto* r = new NaBlockRef(part);
    r->setTransformParams(dx, 0, 0, 0, 0, 0, s, s, s);
    f->m_geometry = r;
    return f;
}

TestFigure* point(double x) {
    return new TestFigure({Na3DPoint(x, 0, 0)}, kFigPoint);
}

// What a walk saw: each figure's point where the placement shows it.
std::vector<double> walked(const Na3DViewFigureBlock& part, bool shownOnly) {
    std::vector<double> xs;
    Na3DTMatrix identity;
    setIdentityMatrix(identity);
    naForEachPartFigure(
        part, identity, shownOnly, [&xs](Na3DViewFigureBase& f, const Na3DTMatrix& m) {
            Na3DPoint p;
            m.transformPoint(p, static_cast<TestPointSet*>(f.m_geometry)->points.front());
            xs.push_back(p.x);
            return true;
        });
    return xs;
}

}  // namespace

TEST(PartFigureWalk, PlacementsComposeDownAChainOfTenThousandParts) {
    // Part k holds a reference to part k - 1 moved by 1 and, for the first ten, a point.
    const int depth = 10000;
    std::vector<std::unique_ptr<Na3DViewFigureBlock>> parts;
    parts.push_back(std::make_unique<Na3DViewFigureBlock>());
    parts[0]->setFigures({point(0.5)}, false);
    for (int k = 1; k < depth; ++k) {
        parts.push_back(std::make_unique<Na3DViewFigureBlock>());
        std::vector<Na3DViewFigureBase*> figures = {reference(parts[k - 1].get(), 1)};
        if (k < 10) figures.push_back(point(0));
        parts[k]->setFigures(figures, false);
    }
    const std::vector<double> xs = walked(*parts.back(), false);
    // Depth first, in list order: the deepest point first, then the points on the way back up.
    ASSERT_EQ(xs.size(), 10u);
    EXPECT_DOUBLE_EQ(xs[0], depth - 1 + 0.5);
    EXPECT_DOUBLE_EQ(xs[1], depth - 1 - 1);
    EXPECT_DOUBLE_EQ(xs[9], depth - 1 - 9);
}

TEST(PartFigureWalk, CyclesEndHiddenFiguresAreLeftAndAVisitMayStop) {
    Na3DViewFigureBlock a, b;
    // A places B twice (once doubled in size, once hidden); B places A back, which shows
    // nothing more.
    TestFigure* hidden = reference(&b, 20);
    hidden->m_shown = false;
    a.setFigures({point(1), reference(&b, 10, 2), hidden}, false);
    b.setFigures({point(3), reference(&a, 100)}, false);
    EXPECT_EQ(walked(a, false), (std::vector<double>{1, 16, 23}));
    EXPECT_EQ(walked(a, true), (std::vector<double>{1, 16}));

    Na3DTMatrix identity;
    setIdentityMatrix(identity);
    int visits = 0;
    EXPECT_FALSE(naForEachPartFigure(
        a, identity, false,
        [&visits](Na3DViewFigureBase&, const Na3DTMatrix&) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
}

TEST(PartFigureWalk, TheDocumentShowsItsShownFiguresAndWhatItsShownReferencesPlace) {
    CTalvixDoc doc;
    auto* part = new Na3DViewFigureBlock;
    TestFigure* inPartHidden = point(7);
    inPartHidden->m_shown = false;
    part->setFigures({point(2), inPartHidden}, false);
    doc.m_parts.push_back(part);
    TestFigure* own = point(5);
    TestFigure* hiddenOwn = point(6);
    hiddenOwn->m_shown = false;
    TestFigure* placed = reference(part, 40);
    TestFigure* hiddenReference = reference(part, 80);
    hiddenReference->m_shown = false;
    doc.m_figures = {own, hiddenOwn, placed, hiddenReference};

    struct Seen {
        double x;
        bool inPart;
        Na3DViewFigureBase* listed;
    };
    std::vector<Seen> seen;
    naForEachShownFigure(
        doc, [&seen](Na3DViewFigureBase& f, const Na3DTMatrix* m, Na3DViewFigureBase& listed) {
            Na3DPoint p = static_cast<TestPointSet*>(f.m_geometry)->points.front();
            if (m) m->transformPoint(p, p);
            seen.push_back({p.x, m != nullptr, &listed});
            return true;
        });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].x, 5);
    EXPECT_FALSE(seen[0].inPart);
    EXPECT_EQ(seen[0].listed, own);
    EXPECT_EQ(seen[1].x, 42);
    EXPECT_TRUE(seen[1].inPart);
    EXPECT_EQ(seen[1].listed, placed);
}

}  // namespace part_figure_walk_test_file
