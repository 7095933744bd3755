/*
 * Runs the document's attribute edit without a window, by putting a scripted function in the
 * dialog's place. Each test hands edit a callback that reads or changes the form. The result then
 * passes through NaMetaProperties::finish, and the test looks at the figures, the history and the
 * undo. The callback travels through the global g_user and the runner is shared as well, so the
 * fixture installs the runner before a test and removes it afterwards. The last test needs no
 * document and calls finish directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaCommandComposite.h"
#include "figures/metaball/MetaballFixtures.h"
#include "figures/metaball/NaMetaPropertyForm.h"
#include "implicit/Na3DVImplicitWarp.h"

using namespace metaball_test;

namespace {
// The dialog's stand-in: what the user does to the form, or a cancel.
std::function<bool(NaMetaPropertyForm&)> g_user;

// False means cancel. A form that finish refuses with a message ends the same way, so an edit with
// invalid values leaves the figures as they were instead of showing the message.
bool scripted(NaMetaPropertyForm& form, const std::vector<Na3DViewFigureBase*>&, CTalvixDoc*) {
    if (!g_user(form)) return false;
    return NaMetaProperties::finish(form).empty();
}

// Runs the document's attribute edit on the figures with the scripted user.
class PropertyEdit : public ::testing::Test {
protected:
    void SetUp() override {
        NaMetaProperties::setRunner(&scripted);
        doc.m_voxelSize = 2.0f;
    }
    // The runner outlives the fixture, so it is taken out here to keep later tests in the same
    // process from getting the scripted one.
    void TearDown() override { NaMetaProperties::setRunner(nullptr); }

    void edit(const std::vector<Na3DViewFigureBase*>& figures,
              std::function<bool(NaMetaPropertyForm&)> user) {
        // Has to be set before the edit starts, since the runner calls it from inside
        // editFigureAttributes. Callbacks capture locals of the test by reference, so they may run
        // only while that test is active.
        g_user = std::move(user);
        doc.editFigureAttributes(figures);
    }

    CTalvixDoc doc;
};

// Acts like typing into a field. Clearing keep matters as much as the value, because a field still
// marked keep leaves each figure its own value.
void type(NaMetaField& f, float v) {
    f.value = v;
    f.keep = false;
}
}  // namespace

TEST_F(PropertyEdit, KeptFieldsLeaveEachFigureItsOwnValue) {
    auto* a = add(doc, ball(Na3DPoint(0, 0, 0), 1));
    auto* b = add(doc, ball(Na3DPoint(30, 0, 0), 2));
    bool shownBlank = false;
    edit({a, b}, [&](NaMetaPropertyForm& f) {
        // The radii 1 and 2 and the x values 0 and 30 differ, so those fields are blank, while y
        // is 0 for both and is shown. The warp counts as kept although neither ball has one.
        shownBlank = f.radius.keep && f.keepWarp && f.centre[0].keep && !f.centre[1].keep;
        return true;
    });
    EXPECT_TRUE(shownBlank);
    EXPECT_NEAR(a->getVisibleRadius(), 1, 1e-6);
    EXPECT_NEAR(b->getVisibleRadius(), 2, 1e-6);
    EXPECT_NEAR(b->getCenter().x, 30, 1e-5);
    ASSERT_EQ(doc.m_history.size(), 3u);  // two adds and the attribute step

    edit({a, b}, [](NaMetaPropertyForm& f) {
        type(f.radius, 1);
        return true;
    });
    EXPECT_NEAR(a->getVisibleRadius(), 1, 1e-6);
    EXPECT_NEAR(b->getVisibleRadius(), 1, 1e-6);

    // Factor radii 0.00001 apart count as one value, 0.0001 apart as two; a cancel records
    // nothing.
    auto* c = add(doc, ball(Na3DPoint(0, 30, 0), 2));
    // The builder divides by h, so the extra 0.00001 * h arrives as exactly 0.00001 on the factor
    // radius: about 4.40333 against 4.40334.
    auto* near = add(doc, ball(Na3DPoint(0, 60, 0), 2 + 0.00001 * h));
    auto* apart = add(doc, ball(Na3DPoint(0, 90, 0), 2 + 0.0001 * h));
    // Counted after the three adds, so that only the two cancelled edits could change it.
    const size_t steps = doc.m_history.size();
    bool nearShown = false, apartBlank = false;
    edit({c, near}, [&](NaMetaPropertyForm& f) {
        nearShown = !f.radius.keep;
        return false;
    });
    edit({c, apart}, [&](NaMetaPropertyForm& f) {
        apartBlank = f.radius.keep;
        return false;
    });
    EXPECT_TRUE(nearShown);
    EXPECT_TRUE(apartBlank);
    EXPECT_EQ(doc.m_history.size(), steps);
}

TEST_F(PropertyEdit, WeightAloneLeavesDifferentShapesAlone) {
    auto* c1 = add(doc, cone(Na3DPoint(0, 0, 0), 5, 10, 1));
    auto* c2 = add(doc, cone(Na3DPoint(30, 0, 0), 5, 10, 2));
    // Both cones look 5 wide and 10 high, but their roundings 1 and 2 give factor radii of about
    // 6.20 and 7.40. Writing one common radius back to both would change at least one of them,
    // which comparing with these earlier values reveals.
    const double r1 = c1->getRadius(), h1 = c1->getHeight(), r2 = c2->getRadius();
    auto* l1 = add(doc, line(Na3DPoint(0, 30, 0), Na3DPoint(10, 30, 0), 2, 3));
    auto* l2 = add(doc, line(Na3DPoint(0, 50, 0), Na3DPoint(10, 50, 0), 4, 1));
    edit({c1, c2, l1, l2}, [](NaMetaPropertyForm& f) {
        type(f.weight, 2);
        return true;
    });
    EXPECT_EQ(c1->factor()->m_weight, 2.0);
    EXPECT_NEAR(c1->getRadius(), r1, 1e-9);
    EXPECT_NEAR(c1->getHeight(), h1, 1e-9);
    EXPECT_NEAR(c2->getRadius(), r2, 1e-9);
    EXPECT_EQ(l1->factor()->m_weight, 2.0);
    EXPECT_NEAR(l1->getStartRadius(), 2, 1e-9);
    EXPECT_NEAR(l1->getEndRadius(), 3, 1e-9);
    EXPECT_NEAR(l2->getStartRadius(), 4, 1e-9);
    EXPECT_NEAR(l2->getEndRadius(), 1, 1e-9);
}

TEST_F(PropertyEdit, MaterialAndWarpFollowTheirKeepRules) {
    auto* red = new Na3DViewMaterial(L"赤");
    // Red is in the lowest byte, which is why the factor's r is expected to be 255 further down.
    red->setBaseColor(0x0000FF);
    doc.m_materials.push_back(red);
    auto* a = add(doc, ball(Na3DPoint(0, 0, 0), 3));
    auto* b = add(doc, ball(Na3DPoint(30, 0, 0), 3), red);
    // Only the radius: every ball keeps its own material.
    edit({a, b}, [](NaMetaPropertyForm& f) {
        type(f.radius, 4);
        return f.keepMaterial;
    });
    EXPECT_EQ(a->getMaterial(), doc.m_materials[0]);
    EXPECT_EQ(b->getMaterial(), red);
    // Choosing a material gives it and its colour to every ball.
    edit({a, b}, [&](NaMetaPropertyForm& f) {
        f.material = red;
        f.colour = red->m_diffuseColor;
        f.keepMaterial = false;
        return true;
    });
    EXPECT_EQ(a->getMaterial(), red);
    EXPECT_EQ(a->factor()->m_colour.r, 255);

    // Several figures: the chain is never touched. One figure: it gets a fresh copy of the
    // dialog's chain even when untouched.
    auto* chain = new Na3DVImplicitWarp;
    chain->setExtent(8, 8, 8);
    chain->setScale(1.5f, 1, 1);
    a->setWarp(chain);
    edit({a, b}, [](NaMetaPropertyForm& f) { return f.keepWarp && f.warp != nullptr; });
    EXPECT_EQ(a->getWarp(), chain);
    EXPECT_EQ(b->getWarp(), nullptr);
    edit({a}, [](NaMetaPropertyForm&) { return true; });
    ASSERT_NE(a->getWarp(), nullptr);
    // Only the addresses are compared, so the replaced chain is not read again.
    EXPECT_NE(a->getWarp(), chain);
    // Figure and factor must share the new chain; a factor still holding the old one would be
    // shaped by a warp the figure no longer has.
    EXPECT_EQ(a->factor()->getWarp(), a->getWarp());
}

TEST_F(PropertyEdit, UndoRestoresEverythingInOneStep) {
    auto* bx = add(doc, box(Na3DPoint(1, 2, 3), 10, 12, 14, 2));
    auto* tor = add(doc, torus(Na3DPoint(40, 0, 0), 10, 4));
    // add left the box selected; clearing that gives the undo a selection state to restore that
    // differs from the one after adding.
    bx->setSelected(false);
    const auto box0 = bx->shapeState();
    const auto torus0 = tor->shapeState();
    // Stands for the polygonised surface: the count has to change with the edit and come back to
    // exactly this value on undo, so the surface must follow the figures both ways.
    const int polygons0 = doc.GetImplicitPolygonCount();
    edit({bx, tor}, [](NaMetaPropertyForm& f) {
        type(f.centre[2], 10);
        type(f.tilt[0], 30);
        type(f.weight, 1.5f);
        type(f.softness, 0);
        // A form has a single kind, so the callback is run for the box and for the torus
        // separately. The fields above go to both, and these two lines keep each size with its own
        // shape.
        if (f.kind == kFigBoxMetaBall) type(f.size[0], 20);
        if (f.kind == kFigTorusMetaBall) type(f.radius, 12);
        return true;
    });
    EXPECT_NEAR(bx->getVisibleSizeX(), 20, 1e-5);
    EXPECT_NEAR(tor->getVisibleOuterRadius(), 12, 1e-5);
    EXPECT_NEAR(bx->getCenter().z, 10, 1e-5);
    // The 0 typed for the softness does not reach the factor as 0 but as 0.4.
    EXPECT_EQ(bx->factor()->m_softness, 0.4);
    EXPECT_NE(doc.GetImplicitPolygonCount(), polygons0);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"図形の属性変更");

    // A single undo has to bring back both figures, although each kind had its own form.
    doc.OnUndo();
    EXPECT_NEAR(bx->getCenter().z, 3, 1e-9);
    EXPECT_NEAR(bx->getSize(0), box0.size[0], 1e-9);
    double tx, ty, tz;
    bx->getTiltAngles(tx, ty, tz);
    EXPECT_NEAR(tx, 0, 1e-9);
    EXPECT_EQ(bx->factor()->m_weight, 1.0);
    EXPECT_EQ(bx->factor()->m_softness, 1.0);
    EXPECT_FALSE(bx->isSelected());
    EXPECT_NEAR(tor->getOuterRadius(), torus0.outer, 1e-9);
    EXPECT_EQ(doc.GetImplicitPolygonCount(), polygons0);
    doc.OnRedo();
    EXPECT_NEAR(bx->getVisibleSizeX(), 20, 1e-5);
    EXPECT_NEAR(tor->getVisibleOuterRadius(), 12, 1e-5);
}

TEST_F(PropertyEdit, CentreAndTiltAreShownInTheUserCoordinateSystem) {
    // A system moved by (100, 0, 0) and turned 90 degrees about z.
    Na3DTMatrix t, r;
    setTranslateMatrix(t, 100, 0, 0);
    setRotateXYZMatrix(r, 0, 0, 3.14159265358979 / 2);
    // The product turns first and then moves, which puts the system's origin at (100, 0, 0). The
    // other order would turn the shift as well and put it at (0, 100, 0).
    doc.m_userCoordSystems.push_back(new Na3DViewUserCoordSystemData(L"u", t * r, nullptr));
    doc.SetCurrentUserCoordSystem(1, false);
    auto* c = add(doc, cylinder(Na3DPoint(100, 5, 0), 3, 6, 1));
    Na3DPoint shown;
    edit({c}, [&](NaMetaPropertyForm& f) {
        // Read before the x field is overwritten. The centre (100, 5, 0) lies 5 along world y from
        // the origin, and that is the system's x axis after the quarter turn, so the form shows
        // (5, 0, 0). Typing 10 there moves the centre to (100, 10, 0) in the world.
        shown = Na3DPoint(f.centre[0].value, f.centre[1].value, f.centre[2].value);
        type(f.centre[0], 10);
        return true;
    });
    EXPECT_NEAR(shown.x, 5, 1e-5);
    EXPECT_NEAR(shown.y, 0, 1e-5);
    EXPECT_NEAR(c->getCenter().x, 100, 1e-5);
    EXPECT_NEAR(c->getCenter().y, 10, 1e-5);
}

TEST(MetaballPropertyChecks, OkRefusesAndCorrects) {
    // One form and its outcome: a message means refused, an empty one accepted. expect is null
    // where there is no correction to look at.
    struct Case {
        int kind;
        std::function<void(NaMetaPropertyForm&)> set;
        std::wstring message;
        std::function<void(const NaMetaPropertyForm&)> expect;
    } cases[] = {
        {kFigMetaBall, [](NaMetaPropertyForm& f) { f.radius.value = 0; },
         L"半径は０より大きな値を入力してください。", nullptr},
        {kFigTorusMetaBall,
         [](NaMetaPropertyForm& f) {
             f.radius.value = 2;
             f.radius2.value = 3;
         },
         L"外半径は、内半径より大きな値を指定してください。", nullptr},
        // Equal radii would make a tube of no thickness.
        {kFigTorusMetaBall, [](NaMetaPropertyForm& f) { f.radius.value = f.radius2.value = 2; },
         L"外半径は、内半径より大きな値を指定してください。", nullptr},
        {kFigBoxMetaBall,
         [](NaMetaPropertyForm& f) {
             // The rounding may not exceed half the smallest size: 2 / 2 = 1 replaces the 3.
             f.size[0].value = 2;
             f.size[1].value = f.size[2].value = 4;
             f.roundness.value = 3;
         },
         L"", [](const NaMetaPropertyForm& f) { EXPECT_EQ(f.roundness.value, 1.0f); }},
        {kFigConeMetaBall,
         [](NaMetaPropertyForm& f) {
             f.radius.value = 3;
             // Here half the height is the limit, 2 / 2 = 1, although the radius would allow 3.
             f.height.value = 2;
             f.roundness.value = 3;
         },
         L"", [](const NaMetaPropertyForm& f) { EXPECT_EQ(f.roundness.value, 1.0f); }},
        {kFigCylinderMetaBall,
         [](NaMetaPropertyForm& f) {
             f.radius.value = 1;
             f.height.value = 1;
             // Half the height, 0.5, is again the smaller limit, below the radius of 1.
             f.roundness.value = 0.8f;
         },
         L"", [](const NaMetaPropertyForm& f) { EXPECT_EQ(f.roundness.value, 0.5f); }},
    };
    for (Case& c : cases) {
        NaMetaPropertyForm form;
        form.kind = c.kind;
        c.set(form);
        EXPECT_EQ(NaMetaProperties::finish(form), c.message) << c.kind;
        // finish corrects the form in place, so this has to come after it.
        if (c.expect) c.expect(form);
    }

    // One figure: OK gives the warp copy the new sizes as its extent.
    NaMetaPropertyForm box;
    box.kind = kFigBoxMetaBall;
    for (auto& s : box.size) s.value = 6;
    box.roundness.value = 1;
    box.warp = new Na3DVImplicitWarp;
    // Starts different from the size of 6, so that a 6 read back can only come from finish. It is
    // the visible size that is written, not the factor's, which would be about 8.4 with this
    // rounding.
    box.warp->setExtent(2, 2, 2);
    box.warp->setTaper(0.5f, 0, 0);
    EXPECT_EQ(NaMetaProperties::finish(box), L"");
    float ex, ey, ez;
    box.warp->getExtent(ex, ey, ez);
    EXPECT_EQ(ex, 6.0f);
}
