#pragma once
// Helpers of the deformation tests: the control points of a figure, and their comparison bit for
// bit (the deformations undo exactly).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaCommandBase.h"
#include "support/NaSessionSteps.h"

namespace deform_test {

inline std::vector<Na3DPoint> pointsOf(Na3DViewFigureBase* f) {
    std::vector<Na3DPoint> v;
    f->getVertices(v);
    return v;
}

inline void expectSame(const std::vector<Na3DPoint>& a, const std::vector<Na3DPoint>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].y, b[i].y) << i;
        EXPECT_EQ(a[i].z, b[i].z) << i;
    }
}

inline std::wstring stepName(const CTalvixDoc& doc) {
    return NaSessionSteps::currentStepName(doc);
}

}  // namespace deform_test
