#include <gtest/gtest.h>

#include "fileio/NaExchangeRead.h"
#include "fileio/NaImportPlacement.h"
#include "foundation/Na3DTMatrix.h"

namespace {

Na3DPoint apply(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint q = p;
    q.transform(m);
    return q;
}

}  // namespace

TEST(ImportPlacement, SizeModesTable) {
    // A box 10 × 2 × 4 from (0, 0, 0) into a cursor of 5 × 5 × 5 at (1, 2, 3).
    const double max[3] = {10, 2, 4}, min[3] = {0, 0, 0};
    NaImportCursor cursor;
    cursor.centre = Na3DPoint(1, 2, 3);
    cursor.size[0] = cursor.size[1] = cursor.size[2] = 5;
    struct Case {
        int mode;
        Na3DPoint scale;
    };
    const Case cases[] = {{0, {0.5, 2.5, 1.25}}, {1, {1, 1, 1}}, {2, {0.5, 0.5, 0.5}}};
    for (const Case& c : cases) {
        const Na3DTMatrix m = naImportPlacementMatrix(max, min, cursor, c.mode);
        const Na3DPoint lo = apply(m, {0, 0, 0});
        const Na3DPoint hi = apply(m, {10, 2, 4});
        // Centred on the cursor in x and y, resting on the bottom face of its box.
        EXPECT_NEAR((lo.x + hi.x) / 2, 1, 1e-12) << c.mode;
        EXPECT_NEAR((lo.y + hi.y) / 2, 2, 1e-12) << c.mode;
        EXPECT_NEAR(lo.z, 3 - 2.5, 1e-12) << c.mode;
        EXPECT_NEAR(hi.x - lo.x, 10 * c.scale.x, 1e-12) << c.mode;
        EXPECT_NEAR(hi.y - lo.y, 2 * c.scale.y, 1e-12) << c.mode;
        EXPECT_NEAR(hi.z - lo.z, 4 * c.scale.z, 1e-12) << c.mode;
    }
}

TEST(ImportPlacement, FlatImportKeepsItsFlatAxisAndIsStillFitted) {
    const double max[3] = {2, 1, 0}, min[3] = {0, 0, 0};
    NaImportCursor cursor;
    cursor.size[0] = cursor.size[1] = cursor.size[2] = 8;
    // Keeping proportions takes the smallest scale of the axes that have an extent (4 here), not
    // the flat axis' 1, so a flat drawing grows into a larger cursor.
    const Na3DTMatrix m = naImportPlacementMatrix(max, min, cursor, 2);
    const Na3DPoint lo = apply(m, {0, 0, 0}), hi = apply(m, {2, 1, 0});
    EXPECT_NEAR(hi.x - lo.x, 8, 1e-12);
    EXPECT_NEAR(hi.y - lo.y, 4, 1e-12);
    EXPECT_NEAR(lo.z, -4, 1e-12);
    EXPECT_NEAR(hi.z, -4, 1e-12);
}

TEST(ImportPlacement, TurnsWithTheCursor) {
    const double max[3] = {2, 0.5, 1}, min[3] = {0, -0.5, 0};
    NaImportCursor cursor;
    cursor.size[0] = cursor.size[1] = 2;
    cursor.size[2] = 1;
    cursor.angle[2] = 3.14159265358979323846 / 2;  // a quarter turn about z
    const Na3DTMatrix m = naImportPlacementMatrix(max, min, cursor, 1);
    const Na3DPoint p = apply(m, {2, 0, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
}

TEST(ExchangeKind, ExtensionOfTheFileNameDecides) {
    const struct {
        const char* path;
        NaExchangeKind kind;
    } cases[] = {
        {"/a/MODEL.DXF", NaExchangeKind::Dxf},    {"/a/model.Dxf", NaExchangeKind::Dxf},
        {"/a/p.iges", NaExchangeKind::Iges},      {"/a/p.IGS", NaExchangeKind::Iges},
        {"/a/b.stl", NaExchangeKind::Stl},        {"/a/b.csv", NaExchangeKind::Csv},
        {"/a/b.3ds", NaExchangeKind::Tds},        {"/a/b.vlm", NaExchangeKind::Native},
        {"/v1.2/model", NaExchangeKind::Unknown}, {"/a/b.stl.txt", NaExchangeKind::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(naExchangeKindOf(c.path), c.kind) << c.path;
}
