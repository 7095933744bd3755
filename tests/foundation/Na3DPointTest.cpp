#include "foundation/Na3DPoint.h"

#include <gtest/gtest.h>

#include "foundation/Na3DTMatrix.h"

TEST(Na3DPoint, EqualityIsStrictPerCoordinateAt1e7) {
    struct Case {
        Na3DPoint b;
        bool equal;
    };
    const Case cases[] = {
        {{9e-8, -9e-8, 0}, true},
        {{1e-7, 0, 0}, false},
        {{0, 0, -1e-7}, false},
        {{0, 9.99e-8, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Na3DPoint() == c.b, c.equal) << c.b.x << " " << c.b.y << " " << c.b.z;
        EXPECT_EQ(Na3DPoint() != c.b, !c.equal);
    }
}

TEST(Na3DPoint, TransformByTranslation) {
    Na3DTMatrix m;
    setTranslateMatrix(m, 1, 2, 3);
    Na3DPoint p(1, 1, 1);
    EXPECT_TRUE(p.transform(m));
    EXPECT_EQ(p, Na3DPoint(2, 3, 4));
}
