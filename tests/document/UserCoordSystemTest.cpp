/*
 * Exercises user coordinate systems, the eye positions tied to them by index, and a few numeric
 * helpers. World sits at index 0 and further systems follow it, so erasing one shifts the later
 * indices, and both the current index and the eye positions have to follow. The tests mostly fill
 * the document's lists directly, run a switch or a command, then undo and redo it, comparing
 * pointers to see that the same objects return. RecordingViewHooks plays the view where a test
 * needs its scale or cursor.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RecordingViewHooks.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaAddEraseUserCoordSystemCommand.h"
#include "document/NaAddEyePositionCommand.h"
#include "foundation/Na3DTMatrix.h"

namespace {
constexpr double kHalfPi = 1.570796326794895;

// A system rotated a quarter turn about Z with its origin at (10, 0, 0).
Na3DViewUserCoordSystemData* turnedSystem(const wchar_t* name = L"turned") {
    Na3DTMatrix r, t;
    setRotateXYZMatrix(r, 0, 0, kHalfPi);
    setTranslateMatrix(t, 10, 0, 0);
    // The product turns first and moves second: local (1, 0, 0) becomes (0, 1, 0) and then (10, 1,
    // 0). In the other order the origin itself would be turned to (0, 10, 0).
    return new Na3DViewUserCoordSystemData(name, t * r, nullptr);
}

Na3DViewEyePosition* eyeFor(int ucs, const wchar_t* name) {
    auto* e = new Na3DViewEyePosition(name);
    // The link is a plain index into the document's system list, which is why erasing a system has
    // to renumber it.
    e->coordSystemIndex = ucs;
    return e;
}
}  // namespace

TEST(UserCoordSystems, ANewDocumentHasWorldAndTheDefaultMaterial) {
    CTalvixDoc doc;
    ASSERT_EQ(doc.m_userCoordSystems.size(), 1u);
    EXPECT_EQ(doc.m_userCoordSystems[0]->name, L"World");
    ASSERT_EQ(doc.m_materials.size(), 1u);
    EXPECT_EQ(doc.m_materials[0]->m_name, L"デフォルト");
    EXPECT_EQ(doc.m_materials[0]->m_diffuseColor, 0xFFFFFFu);
    EXPECT_EQ(doc.m_materialNames.count(L"デフォルト"), 1u);
    // The list has World alone, so index 1 is past the end and gives null.
    EXPECT_EQ(doc.GetUserCoordSystem(1), nullptr);
}

TEST(UserCoordSystems, ConversionsSnapOnlyOutsideWorld) {
    CTalvixDoc doc;
    Na3DPoint p(1e-7, 2, 3);
    doc.PointWorldToUCS(p);
    EXPECT_EQ(p.x, 1e-7) << "World returns the input unchanged";

    doc.m_userCoordSystems.push_back(turnedSystem());
    ASSERT_TRUE(doc.SetCurrentUserCoordSystem(1, false));
    // Less the origin this is (0, 1, 0), and turning it back a quarter gives (1, 0, 0). The exact
    // comparison of y works only because the rounding residue is snapped away.
    Na3DPoint q(10, 1, 0);
    doc.PointWorldToUCS(q);
    EXPECT_EQ(q.x, 1.0);
    EXPECT_EQ(q.y, 0.0) << "tiny components snap to exactly zero";
    EXPECT_EQ(q.z, 0.0);
    // A vector is turned but not moved: (0, 1, 0) becomes (1, 0, 0) with no part of the origin's
    // 10 in it.
    Na3DPoint v(0, 1, 0);
    doc.VectorWorldToUCS(v);
    EXPECT_NEAR(v.x, 1, 1e-12);
    EXPECT_EQ(v.y, 0.0);
    Na3DPoint back(1, 0, 0);
    doc.PointUCSToWorld(back);
    EXPECT_NEAR(back.x, 10, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);

    Na3DPoint o, x, y, z;
    doc.GetCurrentUCSFrame(o, x, y, z);
    EXPECT_EQ(o, Na3DPoint(10, 0, 0));
    EXPECT_EQ(x, Na3DPoint(0, 1, 0));

    double ax = 0.3, ay = -0.2, az = 0.1;
    // A round trip through both conversions, so the test needs no expected world angles, only the
    // starting values again.
    doc.AnglesUCSToWorld(ax, ay, az);
    doc.AnglesWorldToUCS(ax, ay, az);
    EXPECT_NEAR(ax, 0.3, 1e-6);
    EXPECT_NEAR(ay, -0.2, 1e-6);
    EXPECT_NEAR(az, 0.1, 1e-6);
    double cx, cy, cz;
    doc.GetCurrentUCSAngles(cx, cy, cz);
    // The absolute value leaves the sign of the angle open and checks only that it is a quarter
    // turn.
    EXPECT_NEAR(std::fabs(cz), kHalfPi, 1e-9);
}

TEST(UserCoordSystems, SwitchingKeepsEachSystemsViewAndResetsTheCursor) {
    RecordingViewHooks hooks;
    CTalvixDoc doc;
    doc.setViewHooks(&hooks);
    doc.m_userCoordSystems.push_back(turnedSystem(L"A"));
    doc.m_userCoordSystems.push_back(turnedSystem(L"B"));
    ASSERT_TRUE(doc.SetCurrentUserCoordSystem(1, true));
    hooks.mainViewScale = 7;  // the user zooms while A is current
    // Leaving A stores the scale 7 in it. The 3 set next belongs to B, so the later return to A
    // must bring back 7 and not 3.
    ASSERT_TRUE(doc.SetCurrentUserCoordSystem(2, true));
    hooks.mainViewScale = 3;
    const int resets = hooks.cursorResets;
    // Asking for the current system counts as success, but the cursor must not be reset again.
    EXPECT_TRUE(doc.SetCurrentUserCoordSystem(2, true));
    EXPECT_EQ(hooks.cursorResets, resets) << "switching to the current system changes nothing";
    ASSERT_TRUE(doc.SetCurrentUserCoordSystem(1, true));
    EXPECT_EQ(hooks.mainViewScale, 7) << "A's view as it was when it was left";
    // The hooks offer (0, 0, 0) as the initial centre. Read in A, that is A's origin, which lies
    // at (10, 0, 0) in the world.
    EXPECT_EQ(hooks.cursorCentre, Na3DPoint(10, 0, 0)) << "cursor centre read in the system";
    EXPECT_EQ(hooks.paneUcs, 1);
    // World, A and B take indices 0 to 2, so 3 is refused.
    EXPECT_FALSE(doc.SetCurrentUserCoordSystem(3, true));
}

TEST(UserCoordSystems, UndoingAnAddWhileCurrentReturnsToWorld) {
    CTalvixDoc doc;
    ASSERT_TRUE(doc.AddUserCoordSystem(turnedSystem()));
    EXPECT_FALSE(doc.AddUserCoordSystem(nullptr));
    auto* added = doc.m_userCoordSystems[1];
    doc.SetCurrentUserCoordSystem(1, true);
    std::wstring name;
    // The last record is still the addition, which shows that making the system current added no
    // history entry after it.
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"ユーザー座標系の追加");
    // The system being removed is the current one, so the document has to fall back to World, or
    // its current index would point past the list.
    doc.OnUndo();
    EXPECT_EQ(doc.m_currentUCS, 0);
    EXPECT_EQ(doc.m_userCoordSystems.size(), 1u);
    EXPECT_EQ(doc.m_ucsOrigin, Na3DPoint(0, 0, 0));
    doc.OnRedo();
    // The same pointer returns, so the record kept the object while it was undone. Redo does not
    // make it current again.
    EXPECT_EQ(doc.m_userCoordSystems[1], added);
    EXPECT_EQ(doc.m_currentUCS, 0);
}

TEST(UserCoordSystems, ErasingASystemRenumbersTheEyePositionsOfLaterSystems) {
    CTalvixDoc doc;
    doc.m_userCoordSystems.push_back(turnedSystem(L"A"));
    doc.m_userCoordSystems.push_back(turnedSystem(L"B"));
    doc.m_userCoordSystems.push_back(turnedSystem(L"C"));
    doc.m_eyePositions = {eyeFor(0, L"w"), eyeFor(1, L"a1"), eyeFor(1, L"a2"), eyeFor(3, L"c")};
    // Copies the pointers, not the objects, so the comparison after undo checks identity and
    // order.
    const auto before = doc.m_eyePositions;
    doc.SetCurrentUserCoordSystem(3, false);
    Na3DViewUserCoordSystemData* systemC = doc.m_userCoordSystems[3];

    auto* erase = new NaAddEraseUserCoordSystemCommand(&doc);
    // A refused index must not use up the record, as the next call on it has to succeed.
    EXPECT_FALSE(erase->eraseUserCoordSystem(4));
    ASSERT_TRUE(erase->eraseUserCoordSystem(1));
    // Index 1 is valid again, since B has moved into it, so the refusal can only come from the
    // record's state.
    EXPECT_FALSE(erase->eraseUserCoordSystem(1)) << "a used record refuses";
    doc.AddCommand(erase);

    // Both positions of A go with it, w stays with World, and c drops from index 3 to 2 along with
    // its system.
    ASSERT_EQ(doc.m_eyePositions.size(), 2u);
    EXPECT_EQ(doc.m_eyePositions[1]->name, L"c");
    EXPECT_EQ(doc.m_eyePositions[1]->coordSystemIndex, 2) << "still names system C";
    EXPECT_EQ(doc.m_userCoordSystems[doc.m_eyePositions[1]->coordSystemIndex], systemC);
    EXPECT_EQ(doc.m_userCoordSystems[doc.m_currentUCS], systemC) << "C stays current";

    doc.OnUndo();
    EXPECT_EQ(doc.m_eyePositions, before);
    EXPECT_EQ(doc.m_eyePositions[1]->coordSystemIndex, 1);
    EXPECT_EQ(doc.m_eyePositions[3]->coordSystemIndex, 3);
    EXPECT_EQ(doc.m_currentUCS, 3);
    doc.OnRedo();
    EXPECT_EQ(doc.m_eyePositions[1]->coordSystemIndex, 2);

    NaAddEraseUserCoordSystemCommand world(&doc);
    EXPECT_FALSE(world.eraseUserCoordSystem(0)) << "World is never erased";
}

TEST(EyePositionCommand, UndoRemovesExactlyTheRecordedPositions) {
    CTalvixDoc doc;
    doc.m_eyePositions = {eyeFor(0, L"0"), eyeFor(0, L"1"), eyeFor(0, L"2")};
    auto* record = new NaAddEyePositionCommand(&doc);
    doc.m_eyePositions.push_back(eyeFor(0, L"3"));
    // The record stores indices into the full list. Removing 3 first would shift the next one from
    // 4 to 3, so undo has to allow for that shift to take out just these two.
    record->addIndex(3);
    doc.m_eyePositions.push_back(eyeFor(0, L"4"));
    record->addIndex(4);
    const auto full = doc.m_eyePositions;
    doc.AddCommand(record);
    doc.OnUndo();
    ASSERT_EQ(doc.m_eyePositions.size(), 3u);
    EXPECT_EQ(doc.m_eyePositions[2]->name, L"2");
    doc.OnRedo();
    EXPECT_EQ(doc.m_eyePositions, full);
}

TEST(UserCoordSystems, ClearingMakesWorldCurrentAndDropsTheOthers) {
    CTalvixDoc doc;
    doc.m_userCoordSystems.push_back(turnedSystem());
    doc.SetCurrentUserCoordSystem(1, true);
    doc.m_eyePositions.push_back(eyeFor(1, L"e"));
    // World must survive the clearing, and the cached axes must return to it as well, not only the
    // index.
    doc.ClearContents();
    EXPECT_EQ(doc.m_currentUCS, 0);
    EXPECT_EQ(doc.m_userCoordSystems.size(), 1u);
    EXPECT_TRUE(doc.m_eyePositions.empty());
    EXPECT_EQ(doc.m_ucsXAxis, Na3DPoint(1, 0, 0));
}

TEST(DocumentHelpers, RayBoxEntryAndSnapping) {
    double t = 0;
    // The ray runs along x at y = 5 and misses a box reaching from -1 to 1 on each axis.
    EXPECT_FALSE(RayBoxEntry(t, Na3DPoint(0, 5, 0), Na3DPoint(1, 0, 0), 1, 1, 1, -1, -1, -1));
    EXPECT_TRUE(RayBoxEntry(t, Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), 1, 1, 1, -1, -1, -1));
    // From inside the box the entry face lies behind the start, so the hit is reported with a
    // negative t.
    EXPECT_LT(t, 0);
    EXPECT_TRUE(RayBoxEntry(t, Na3DPoint(-5, 0, 0), Na3DPoint(1, 0, 0), 1, 1, 1, -1, -1, -1));
    // From x = -5 the entry face at x = -1 is 4 units ahead.
    EXPECT_DOUBLE_EQ(t, 4);
    double v = 9e-7;
    SnapToZero(v);
    EXPECT_EQ(v, 0);
    v = 2e-6;
    SnapToZero(v);
    EXPECT_EQ(v, 2e-6);
    v = 9e-7;
    // The fine variant keeps the 9e-7 that SnapToZero turned into 0, so its tolerance is smaller.
    SnapToZeroFine(v);
    EXPECT_EQ(v, 9e-7);
}
