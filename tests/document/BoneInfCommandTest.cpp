// The swap record of one member figure's bone influences.
#include <gtest/gtest.h>

#include "common/NaTestFigure.h"
#include "document/NaChangeFigureBoneInfCommand.h"

namespace {

Na3DViewFigureGroup::OneFigData* influences(std::vector<double> w) {
    auto* d = new Na3DViewFigureGroup::OneFigData();
    setRecordWeights(d, std::move(w));
    return d;
}

}  // namespace

TEST(ChangeFigureBoneInf, SwapsTheMembersRecordBothWays) {
    Na3DViewFigureGroup group(L"bone", 2);
    TestFigure f;
    group.addFigure(&f, influences({0.25, 0.5}));
    NaChangeFigureBoneInfCommand c(&f);
    group.replaceFigureData(&f, influences({1.0}));  // the edit rewrites the record
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(c.undo());
        EXPECT_EQ(recordWeights(group.figureData(&f)), (std::vector<double>{0.25, 0.5}));
        ASSERT_TRUE(c.redo());
        EXPECT_EQ(recordWeights(group.figureData(&f)), std::vector<double>{1.0});
    }
    // A member without a record gets none back; a figure without a group has nothing to swap.
    TestFigure g;
    group.addFigure(&g, nullptr);
    NaChangeFigureBoneInfCommand empty(&g);
    group.replaceFigureData(&g, influences({3.0}));
    ASSERT_TRUE(empty.undo());
    EXPECT_EQ(group.figureData(&g), nullptr);
    ASSERT_TRUE(empty.redo());
    EXPECT_EQ(recordWeights(group.figureData(&g)), std::vector<double>{3.0});
    TestFigure loose;
    NaChangeFigureBoneInfCommand none(&loose);
    EXPECT_TRUE(none.undo());
    EXPECT_TRUE(none.redo());
    group.removeFigure(&f);
    group.removeFigure(&g);
}
