// Creases at selected break points of curves, and their removal, as one step each.
#include "CommandTestSupport.h"
#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

struct CreaseTest : CommandFixture {
    Na3DViewNurbsCurve* curve(Na3DNurbsCurve* c, std::vector<int> breaks) {
        auto* f = add(new Na3DViewNurbsCurve(c, nullptr), false);
        for (int b : breaks) f->setBreakPointSelected(b, true);
        return f;
    }
};

}  // namespace

TEST_F(CreaseTest, CreaseKeepsTheShapeSkipsEndsAndUndoRestoresKnotsAndSelection) {
    const Na3DNurbsCurve original = wave();
    Na3DViewNurbsCurve* f = curve(new Na3DNurbsCurve(wave()), {0, 2, 4});
    addCreases(doc);
    EXPECT_EQ(lastStepName(), L"折り目を付ける");
    const Na3DNurbsCurve& c = *f->curve();
    EXPECT_EQ(c.getKnotMultiplicity(2.0), 3);
    EXPECT_EQ(c.getKnotMultiplicity(1.0), 1);
    EXPECT_EQ(c.getKnotCount(), original.getKnotCount() + 2);  // the ends stay as they were
    EXPECT_LT(maxDeviation(c, original), 1e-9);
    EXPECT_FALSE(f->hasPartSelection());
    doc.OnUndo();
    EXPECT_EQ(f->curve()->getKnots(), original.getKnots());
    EXPECT_TRUE(f->isBreakPointSelected(2));

    // A crease again where there is one already: nothing changes, the step is filed all the same.
    doc.OnRedo();
    const std::vector<double> creased = f->curve()->getKnots();
    for (int b = 0; b < f->getBreakPointCount(); ++b)
        if (f->curve()->getKnots()[size_t(3 + b)] == 2.0) f->setBreakPointSelected(b, true);
    const int before = steps();
    addCreases(doc);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(f->curve()->getKnots(), creased);

    // Uncrease brings one ordinary break point back there.
    for (int b = 0; b < f->getBreakPointCount(); ++b)
        if (f->curve()->getKnots()[size_t(3 + b)] == 2.0) f->setBreakPointSelected(b, true);
    removeCreases(doc);
    EXPECT_EQ(lastStepName(), L"折り目解除");
    EXPECT_EQ(f->curve()->getKnotMultiplicity(2.0), 1);
}

TEST_F(CreaseTest, LinearCurveIsLeftAsItWasAndWholeSelectionDoesNotCount) {
    Na3DViewNurbsCurve* f = curve(
        new Na3DNurbsCurve({0, 0, 1, 2, 2}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}}, 1, false),
        {1});
    removeCreases(doc);
    EXPECT_EQ(lastStepName(), L"折り目解除");
    EXPECT_TRUE(f->isBreakPointSelected(1));

    Na3DViewNurbsCurve* g = curve(new Na3DNurbsCurve(wave()), {});
    g->setSelected(true);
    f->setBreakPointSelected(1, false);
    const int before = steps();
    addCreases(doc);
    EXPECT_EQ(steps(), before);  // selected as a whole only: nothing fits
    EXPECT_EQ(g->curve()->getKnotCount(), 11);
}
