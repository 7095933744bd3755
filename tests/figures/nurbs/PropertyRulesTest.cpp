// The property rules of curves and surfaces without the dialogs: what the dialogs start from,
// the summary texts, validation, the spin steps and the application of a result.
#include <gtest/gtest.h>

#include <memory>

#include "NurbsFigureFixtures.h"
#include "document/NaCommandComposite.h"
#include "figures/nurbs/NaNurbsCurveProperties.h"
#include "figures/nurbs/NaNurbsSurfaceProperties.h"
#include "foundation/NaOpenGLTexture.h"

using namespace nurbsfig;

namespace {

// A curve of degree p over n points whose first and last points coincide.
Na3DNurbsCurve* loop(int p, int n) {
    // Lays n - 1 distinct points around one full turn of an ellipse, with z rising 0.2 per point,
    // so the points do not lie in one plane. With n = 8 that is seven points at steps of 360/7
    // degrees.
    std::vector<Na3DHPoint> pts;
    for (int i = 0; i < n - 1; ++i) {
        const double a = i * 2 * M_PI / (n - 1);
        pts.push_back(H(3 * std::cos(a), 2 * std::sin(a), 0.2 * i));
    }
    // The exact copy of the first point makes the ends meet: clamped knots start and end the curve
    // on its end control points. The curve is still built as open, so closing it is left to the
    // rules under test.
    pts.push_back(pts.front());
    return new Na3DNurbsCurve(clamped(n, p), pts, p, false);
}

}  // namespace

TEST(CurveProperties, InfoTextsAndMixedValues) {
    Na3DViewNurbsCurve one(waveCurve(3, clamped(7, 3)), nullptr);
    EXPECT_EQ(NaNurbsCurvePropertyRules::infoText({&one}), L"開いた曲線\r\n次数:3\r\n制御点数：7");
    // The closed curve carries 12 knots for its 5 points, yet the text must report the 5 stored
    // control points.
    Na3DViewNurbsCurve closed(circleCurve(5, 2), nullptr);
    EXPECT_EQ(NaNurbsCurvePropertyRules::infoText({&closed}),
              L"閉じた曲線\r\n次数:3\r\n制御点数：5");
    EXPECT_EQ(NaNurbsCurvePropertyRules::infoText({&one, &closed}), L"2本の曲線");

    Na3DViewNurbsCurve quadratic(waveCurve(2, clamped(6, 2)), nullptr);
    quadratic.m_renderRadius = 1.0f;
    // The order matters: the quadratic comes first, so its degree 2 is the one held. Divisions and
    // material were left alike on both figures, which is why those flags must stay false.
    const NaNurbsCurveProperties p = NaNurbsCurvePropertyRules::gather({&quadratic, &one});
    EXPECT_EQ(p.degree, 2) << "the first figure's value is held";
    EXPECT_TRUE(p.degreeMixed);
    EXPECT_FALSE(p.closedMixed);
    EXPECT_TRUE(p.radiusMixed);
    EXPECT_FALSE(p.divisionsMixed);
    EXPECT_FALSE(p.materialMixed);
}

TEST(CurveProperties, ValidationAndSpinSteps) {
    NaNurbsCurveProperties p;
    p.degree = 0;
    p.divisions = -4;
    // An empty string means accepted. Validation also writes into its argument: 0 and -4 are both
    // raised to 1 instead of being refused.
    EXPECT_TRUE(NaNurbsCurvePropertyRules::validate(p).empty());
    EXPECT_EQ(p.degree, 1);
    EXPECT_EQ(p.divisions, 1);
    p.degree = 100000000;
    EXPECT_EQ(NaNurbsCurvePropertyRules::validate(p), L"整数 0以上 25以下の値");
    // The degree goes back to a valid value first, so that the refusal below can come from the
    // divisions alone.
    p.degree = 3;
    p.divisions = 5000;
    EXPECT_FALSE(NaNurbsCurvePropertyRules::validate(p).empty());
    // A mixed field is not checked: it is not applied.
    p.divisionsMixed = true;
    EXPECT_TRUE(NaNurbsCurvePropertyRules::validate(p).empty());

    // Steps stop at the bounds without wrapping: degree 1 stepped down stays 1, and divisions 30
    // stepped up stay 30.
    EXPECT_EQ(NaNurbsCurvePropertyRules::stepDegree(1, -1), 1);
    EXPECT_EQ(NaNurbsCurvePropertyRules::stepDegree(7, 1), 8);
    EXPECT_EQ(NaNurbsCurvePropertyRules::stepDivisions(30, 1), 30);
    EXPECT_EQ(NaNurbsCurvePropertyRules::stepDivisions(1, -1), 1);
}

TEST(CurveProperties, ClosingTwoCurvesOfDifferentDegreesKeepsEachDegree) {
    Na3DViewNurbsCurve a(waveCurve(2, clamped(6, 2)), nullptr);
    Na3DViewNurbsCurve b(waveCurve(3, clamped(7, 3)), nullptr);
    NaNurbsCurveProperties p = NaNurbsCurvePropertyRules::gather({&a, &b});
    ASSERT_TRUE(p.degreeMixed);
    // The held degree is 2, taken from the first curve. If apply ignored degreeMixed, the cubic
    // would be lowered to 2 along with being closed.
    p.closed = true;  // the only field touched
    NaCommandComposite composite;
    // Apply changes the figures at once and records the changes as children of the composite, here
    // one per curve, so no redo is needed before checking.
    NaNurbsCurvePropertyRules::apply(&composite, {&a, &b}, p, nullptr);
    EXPECT_EQ(composite.childCount(), 2u);
    EXPECT_TRUE(a.curve()->isClosed());
    EXPECT_TRUE(b.curve()->isClosed());
    EXPECT_EQ(a.curve()->getDegree(), 2);
    EXPECT_EQ(b.curve()->getDegree(), 3);
    // One undo of the composite takes both back.
    composite.undo();
    EXPECT_FALSE(a.curve()->isClosed());
    EXPECT_FALSE(b.curve()->isClosed());
}

TEST(CurveProperties, DegreeAndClosedChangesRestructureAsTheRulesSay) {
    // The fields degree and closed are what is requested; those ending in After are what must
    // result. A pointsAfter of -1 leaves the point count unchecked, and sameShape asks for a
    // comparison with the curve before the change.
    struct Case {
        const char* what;
        Na3DNurbsCurve* curve;
        int degree;
        bool closed;
        int degreeAfter, pointsAfter;
        bool closedAfter;
        bool sameShape;
    };
    // In the third row, loop(3, 8) has 8 control points with the last equal to the first, so 7
    // remain after closing. In the fourth, four points support at most degree 3, so the requested
    // 6 is reduced to 3.
    Case cases[] = {
        {"raising keeps the shape", waveCurve(2, clamped(6, 2)), 4, false, 4, -1, false, true},
        {"lowering rebuilds uniform knots", waveCurve(3, clamped(7, 3)), 2, false, 2, 7, false,
         false},
        {"closing where the ends meet drops the duplicate point", loop(3, 8), 3, true, 3, 7, true,
         true},
        {"degree 6 on four points while closing gives 3", waveCurve(3, clamped(4, 3)), 6, true, 3,
         4, true, false},
    };
    for (Case& c : cases) {
        Na3DViewNurbsCurve f(c.curve, nullptr);
        // Copied by value before apply, because the figure's own curve is what gets restructured.
        const Na3DNurbsCurve original = *f.curve();
        // Selected up front so that the final check proves that restructuring drops the selection;
        // without this it would pass trivially.
        f.setBreakPointSelected(1, true);
        NaNurbsCurveProperties p = NaNurbsCurvePropertyRules::gather({&f});
        p.degree = c.degree;
        p.closed = c.closed;
        NaCommandComposite composite;
        NaNurbsCurvePropertyRules::apply(&composite, {&f}, p, nullptr);
        EXPECT_EQ(f.curve()->getDegree(), c.degreeAfter) << c.what;
        EXPECT_EQ(f.curve()->isClosed(), c.closedAfter) << c.what;
        if (c.pointsAfter >= 0) {
            EXPECT_EQ(f.curve()->getControlPointCount(), c.pointsAfter) << c.what;
        }
        if (c.sameShape) {
            // The gap is measured at matching fractions of both parameter ranges, so a shifted or
            // scaled range is tolerated. A failed evaluation yields 1e300 and fails here too.
            EXPECT_LT(curveGap(original, *f.curve()), 1e-9) << c.what;
        }
        EXPECT_FALSE(f.hasPartSelection()) << c.what;
    }
}

TEST(CurveProperties, ChosenColourMaterialIsMadeOnApplyAndUndoneWithIt) {
    CTalvixDoc doc;
    Na3DViewNurbsCurve f(waveCurve(3, clamped(5, 3)), doc.m_materials[0]);
    const size_t materials = doc.m_materials.size();
    NaNurbsCurveProperties p = NaNurbsCurvePropertyRules::gather({&f});
    // In 0x00BBGGRR order this is red 255, green 128, blue 0.
    p.color = 0x000080FF;
    p.materialFromColor = true;
    p.material = nullptr;
    EXPECT_EQ(doc.m_materials.size(), materials) << "choosing a colour makes nothing yet";
    // Allocated with new, unlike the composites in the other tests, because it is handed to the
    // document, which then runs its undo and redo.
    auto* composite = new NaCommandComposite(L"図形の属性変更");
    NaNurbsCurvePropertyRules::apply(composite, {&f}, p, &doc);
    ASSERT_EQ(doc.m_materials.size(), materials + 1);
    EXPECT_EQ(f.getMaterial(), doc.m_materials.back());
    EXPECT_EQ(f.getMaterial()->m_diffuseColor, 0x000080FFu);
    // The new material and its assignment are already in place at this point; adding the command
    // makes them undoable together.
    doc.AddCommand(composite);
    doc.OnUndo();
    EXPECT_EQ(doc.m_materials.size(), materials);
    EXPECT_EQ(f.getMaterial(), doc.m_materials[0]);
    doc.OnRedo();
    EXPECT_EQ(f.getMaterial()->m_diffuseColor, 0x000080FFu);
}

TEST(SurfaceProperties, SummaryTexts) {
    // Degrees 3 and 2 and point counts 4 and 5 differ by direction, so swapping the two directions
    // in the text would be noticed.
    Na3DViewNurbsSurface one(gridSurface(clamped(4, 3), clamped(5, 2), 3, 2), nullptr);
    EXPECT_EQ(NaNurbsSurfacePropertyRules::summaryText({&one}),
              L"横:開いています。横次数:3\r\n横制御点数:4\r\n"
              L"縦:開いています。縦次数:2\r\n縦制御点数:5\r\n");

    Na3DViewNurbsSurface two(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3), nullptr);
    addRectangleTrim(&two, 0, 0, 1, 1, false);
    NaOpenGLTexture wood, stone;
    wood.m_name = L"wood";
    stone.m_name = L"stone";
    // Slot 0 is listed under the standard heading and slot 6 under the emission one; slots without
    // a texture get no heading. Stone is expected before wood although the first figure carries
    // wood, so names do not follow figure order.
    one.setTexture(new NaSurfaceTexMapping{0, 0, 1, 1, &wood}, 0);
    two.setTexture(new NaSurfaceTexMapping{0, 0, 1, 1, &stone}, 0);
    two.setTexture(new NaSurfaceTexMapping{0, 0, 1, 1, &wood}, 6);
    EXPECT_EQ(NaNurbsSurfacePropertyRules::summaryText({&one, &two}),
              L"曲面数：2\r\n面上線の数:4\r\n"
              L"\r\n標準テクスチャ:\r\nstone\r\nwood\r\n"
              L"\r\n発光テクスチャ:\r\nwood\r\n");
}

TEST(SurfaceProperties, MixedFieldsSpinsAndTheLastDisplayMode) {
    Na3DViewNurbsSurface a(gridSurface(clamped(5, 2), clamped(4, 3), 2, 3), nullptr);
    Na3DViewNurbsSurface b(gridSurface(clamped(5, 3), clamped(4, 3), 3, 3), nullptr);
    NaNurbsSurfaceProperties p = NaNurbsSurfacePropertyRules::gather({&a, &b});
    EXPECT_TRUE(p.degreeUMixed);
    EXPECT_FALSE(p.degreeVMixed);
    NaCommandComposite composite;
    // Nothing was edited, so each surface must keep its own u degree, not the held 2.
    NaNurbsSurfacePropertyRules::apply(&composite, {&a, &b}, p, nullptr);
    EXPECT_EQ(a.surface()->getDegree(1), 2);
    EXPECT_EQ(b.surface()->getDegree(1), 3);

    EXPECT_EQ(NaNurbsSurfacePropertyRules::stepDivisions(20, 1), 20);
    EXPECT_EQ(NaNurbsSurfacePropertyRules::stepDivisions(1, -1), 1);
    // A value of 0, below the spin range, goes to the top value 20 when stepped down, whereas 1
    // stays at 1.
    EXPECT_EQ(NaNurbsSurfacePropertyRules::stepDivisions(0, -1), 20);
    EXPECT_EQ(NaNurbsSurfacePropertyRules::stepDegree(1, -1), 1);

    // Whichever box is cleared last, another comes back on.
    for (int cleared = 0; cleared < 3; ++cleared) {
        NaNurbsSurfaceProperties q;
        // All three off is the state right after the last box was cleared. Exactly one comes back,
        // chosen by the index: 0 gives the control polygon, 1 the wireframe, 2 the surface.
        q.wireframe = q.surface = q.controlPolygon = false;
        NaNurbsSurfacePropertyRules::keepOneDisplay(q, cleared);
        EXPECT_EQ(q.wireframe, cleared == 1) << cleared;
        EXPECT_EQ(q.surface, cleared == 2) << cleared;
        EXPECT_EQ(q.controlPolygon, cleared == 0) << cleared;
    }

    // A degree typed as 0 is applied as 1; divisions beyond the spin range are accepted when
    // typed, up to the field's limit.
    NaNurbsSurfaceProperties t;
    t.degreeU = 0;
    t.divisions = 30;
    EXPECT_TRUE(NaNurbsSurfacePropertyRules::validate(t).empty());
    EXPECT_EQ(t.degreeU, 1);
    EXPECT_EQ(t.divisions, 30);
    t.divisions = 1000;
    EXPECT_EQ(NaNurbsSurfacePropertyRules::validate(t), L"整数 0以上 100以下の値");
}

TEST(SurfaceProperties, ApplyRaisesClosesAndIsOneUndoStep) {
    Na3DViewNurbsSurface f(gridSurface(clamped(5, 2), clamped(4, 3), 2, 3), nullptr);
    const Na3DNurbsSurface original = *f.surface();
    // This selection must vanish with the degree change and return on undo.
    f.setBreakLineSelected(1, true);
    NaNurbsSurfaceProperties p = NaNurbsSurfacePropertyRules::gather({&f});
    p.degreeU = 3;
    p.wireframe = false;
    p.divisions = 4;
    NaCommandComposite composite;
    NaNurbsSurfacePropertyRules::apply(&composite, {&f}, p, nullptr);
    EXPECT_EQ(f.surface()->getDegree(1), 3);
    EXPECT_FALSE(f.m_wireframeDisplay);
    EXPECT_EQ(f.m_divisions, 4);
    EXPECT_FALSE(f.hasPartSelection());
    // Elevation repeats every knot, so the u spans (zero-length ones included) are #K - 7.
    EXPECT_EQ(f.getTriangleCount(), 2 * (4 * (f.surface()->getKnotCount(1) - 7)) * (4 * 1));
    // One undo must bring back the surface, the display flag and the selection together.
    composite.undo();
    EXPECT_TRUE(sameSurface(original, *f.surface()));
    EXPECT_TRUE(f.m_wireframeDisplay);
    EXPECT_TRUE(f.isBreakLineSelected(1));
    composite.redo();
    EXPECT_EQ(f.surface()->getDegree(1), 3);

    // A trimmed figure keeps its degrees and closed flags.
    Na3DViewNurbsSurface trimmed(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3), nullptr);
    addRectangleTrim(&trimmed, 0, 0, 1, 1, false);
    NaNurbsSurfaceProperties q = NaNurbsSurfacePropertyRules::gather({&trimmed});
    EXPECT_FALSE(q.structureEditable);
    // Set despite structureEditable being false, to show that apply itself ignores the degree, not
    // just the dialog's disabled fields.
    q.degreeU = 2;
    NaCommandComposite c2;
    NaNurbsSurfacePropertyRules::apply(&c2, {&trimmed}, q, nullptr);
    EXPECT_EQ(trimmed.surface()->getDegree(1), 3);
}
