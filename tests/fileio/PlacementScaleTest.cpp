// Figures read or pasted into the 3D cursor at the sizes users draw at, from a part in metres to a
// site in millimetres: fitted to the cursor alike, and a flat sheet kept flat.
#include <gtest/gtest.h>

#include "common/NaScaleFixtures.h"
#include "fileio/NaImportPlacement.h"
#include "fileio/native/NaPastePlacement.h"
#include "foundation/Na3DTMatrix.h"

namespace placement_scale_test_file {

Na3DPoint moved(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint q = p;
    q.transform(m);
    return q;
}

}  // namespace placement_scale_test_file

using namespace placement_scale_test_file;

TEST(PlacementScale, AModelOfAnySizeIsFittedToTheCursor) {
    // The sensor housing's box, and a sheet of its size with no thickness; the cursor 8 units
    // across in every direction.
    struct Case {
        const char* name;
        double thickness;
        double fitted;  // the height the model gets
    };
    const Case cases[] = {{"housing", 1.6e-3, 8}, {"sheet", 0, 0}};
    const NaPointBounds housing = na_scale::boundsOf(na_scale::smallPart());
    for (const Case& c : cases) {
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE(testing::Message() << c.name << ", scale " << s);
            const Na3DPoint lo = housing.lo() * s;
            const Na3DPoint hi =
                Na3DPoint(housing.hi().x, housing.hi().y, housing.lo().z + c.thickness) * s;
            NaImportCursor cursor;
            cursor.size[0] = cursor.size[1] = cursor.size[2] = 8;
            const double max[3] = {hi.x, hi.y, hi.z}, min[3] = {lo.x, lo.y, lo.z};
            const Na3DTMatrix read = naImportPlacementMatrix(max, min, cursor, 0);
            NaFigureBox box;
            box.widen(hi.x, hi.y, hi.z, lo.x, lo.y, lo.z);
            const double angles[3] = {0, 0, 0}, sizes[3] = {8, 8, 8};
            const Na3DTMatrix pasted = naPasteTransform(box, Na3DPoint(), angles, sizes, 0);
            for (const Na3DTMatrix* m : {&read, &pasted}) {
                const Na3DPoint a = moved(*m, lo), b = moved(*m, hi);
                EXPECT_NEAR(b.x - a.x, 8, 1e-9);
                EXPECT_NEAR(b.y - a.y, 8, 1e-9);
                EXPECT_NEAR(b.z - a.z, c.fitted, 1e-9);
            }
        }
    }
}
