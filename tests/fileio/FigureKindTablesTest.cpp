// The tables every figure kind fills in at start-up: the native record its figures are saved
// with, and the property dialog the attribute command opens for them. Nothing refuses a kind left
// out of one at run time (its figures would silently not be saved, its dialog silently not come
// up), so every kind is checked here, with the registrations the program makes.
#include <gtest/gtest.h>

#include <iterator>

#include "document/CTalvixDoc.h"
#include "document/NaFigureType.h"
#include "fileio/native/NaFigureRecords.h"

TEST(FigureKindTables, EveryKindHasItsNativeRecordAndItsPropertyDialog) {
    struct Kind {
        NaFigureType type;
        bool record;         // saved as a figure record of its own
        const char* reason;  // why not, where it is not
    };
    // In kind order, every kind once. Every kind has a property dialog.
    const Kind kinds[] = {
        {kFigPoint, true, ""},
        {kFigSegment, true, ""},
        {kFigTriangle, true, ""},
        {kFigTriangleMesh, true, ""},
        {kFigPolyline, true, ""},
        {kFigLight, true, ""},
        {kFigMetaBall, true, ""},
        {kFigEllipsoidMetaBall, true, ""},
        {kFigLineMetaBall, true, ""},
        {kFigCameraPath, true, ""},
        {kFigBoxMetaBall, true, ""},
        {kFigTorusMetaBall, true, ""},
        {kFigNurbsCurve, true, ""},
        {kFigNurbsSurface, true, ""},
        {kFigCylinderMetaBall, true, ""},
        {kFigSubdivisionSurface, true, ""},
        {kFigHeightField, true, ""},
        {kFigJoint, false, "the groups section carries the joints with their groups"},
        {kFigPyramidMetaBall, true, ""},
        {kFigConeMetaBall, true, ""},
        {kFigPartReference, true, ""},
        {kFigArc, true, ""},
        {kFigText, true, ""},
    };
    ASSERT_EQ(std::size(kinds), static_cast<size_t>(NaFigureTypeCount));
    for (int t = 0; t < NaFigureTypeCount; ++t) {
        const Kind& k = kinds[t];
        ASSERT_EQ(k.type, t) << "the table lists the kinds in their order";
        SCOPED_TRACE(t);
        EXPECT_TRUE(CTalvixDoc::HasPropertyEditor(t)) << "no property dialog";
        const NaFigureRecordKind* record = NaFigureRecords::byType(t);
        EXPECT_EQ(record != nullptr, k.record) << k.reason;
        if (!record) continue;
        EXPECT_EQ(record->type, t);
        // Its tag names it alone: a reader finds this record by the tag.
        EXPECT_EQ(NaFigureRecords::byTag(record->tag), record);
        EXPECT_TRUE(record->writeFields && record->read);
    }
}
