// The part-reference add dialog: sizes turned into scale factors (flat axes and the part's own
// size), the refusal of a zero size, the part list replacing the sizes, what is remembered after
// Cancel, world placement under a user coordinate system, the command without parts, and a
// reference refused for what its part expands to.
#include <gtest/gtest.h>

#include <QListWidget>
#include <cmath>

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaCommandBase.h"
#include "document/NaPartNesting.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/PartTreeFiles.h"
#include "foundation/NaConstants.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/add/NaBlockRefAdd.h"
#include "tools/add/ui/NaAddBlockRefDlg.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

using namespace tools_test;

namespace {

// Parts made of one segment each: "板" 2 wide and 4 deep, flat in Z; "棒" 1 x 1 x 6.
class AddBlockRef : public ::testing::Test {
protected:
    void SetUp() override {
        NaAddBlockRefDlg::rememberedFields() = NaBlockRefAddFields{};
        addPart(L"板", Na3DPoint(0, 0, 0), Na3DPoint(2, 4, 0));
        addPart(L"棒", Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 6));
    }
    void addPart(const wchar_t* name, const Na3DPoint& a, const Na3DPoint& b) {
        auto* part = new Na3DViewFigureBlock;
        part->m_name = name;
        part->setFigures({new Na3DViewSegment(Na3DSegment(a, b), nullptr)}, false);
        doc.m_parts.push_back(part);
    }
    Na3DViewBlockRef* last() {
        return doc.m_figures.empty() ? nullptr
                                     : dynamic_cast<Na3DViewBlockRef*>(doc.m_figures.back());
    }
    CTalvixDoc doc;
    MessageCatcher messages;
};

}  // namespace

TEST_F(AddBlockRef, SizesBecomeScaleFactorsAndAFlatAxisTakesAnySize) {
    NaAddBlockRefDlg dlg(doc, nullptr);
    dlg.show();
    EXPECT_EQ(dlg.partList()->count(), 2);
    EXPECT_EQ(dlg.partList()->item(1)->text(), QStringLiteral("棒"));
    // Without the cursor the sizes start at the part's extents.
    EXPECT_EQ(textOf(&dlg, 1158), QStringLiteral("2"));
    EXPECT_EQ(textOf(&dlg, 1160), QStringLiteral("4"));
    type(&dlg, 1158, QStringLiteral("5"));
    type(&dlg, 1162, QStringLiteral("0"));
    type(&dlg, 1740, QStringLiteral("10"));
    type(&dlg, 1184, QStringLiteral("90"));
    click(&dlg, 1);
    EXPECT_FALSE(dlg.isVisible());
    Na3DViewBlockRef* r = last();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getBlock(), doc.m_parts[0]);
    double p[9];
    r->blockRef()->getTransformParams(p);
    EXPECT_DOUBLE_EQ(p[0], 10);
    EXPECT_NEAR(p[5], NaHalfPi, 1e-7);
    EXPECT_DOUBLE_EQ(p[6], 2.5);
    EXPECT_DOUBLE_EQ(p[7], 1);
    EXPECT_DOUBLE_EQ(p[8], 1);  // flat in Z
    EXPECT_FALSE(r->isSelected());
    EXPECT_EQ(r->getMaterial(), nullptr);
    ASSERT_EQ(doc.m_history.size(), 1u);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"パーツ図形の追加");
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(AddBlockRef, ZeroSizeOnARealAxisIsRefusedAndOwnSizeIgnoresTheFields) {
    {
        NaAddBlockRefDlg dlg(doc, nullptr);
        dlg.show();
        dlg.partList()->setCurrentRow(1);
        EXPECT_EQ(textOf(&dlg, 1162), QStringLiteral("6"));
        type(&dlg, 1160, QStringLiteral("0"));
        click(&dlg, 1);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.texts[0], QStringLiteral("大きさは、0より大きな値を指定して下さい。"));
        EXPECT_EQ(textOf(&dlg, 1160), QStringLiteral("0"));
        EXPECT_TRUE(doc.m_figures.empty());

        // The own size puts the part's extents back, greys the sizes and scales by 1.
        click(&dlg, 1927);
        EXPECT_EQ(textOf(&dlg, 1160), QStringLiteral("1"));
        EXPECT_FALSE(dlg.control(1160)->isEnabled());
        click(&dlg, 1);
    }
    Na3DViewBlockRef* r = last();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getBlock(), doc.m_parts[1]);
    double p[9];
    r->blockRef()->getTransformParams(p);
    for (int k = 6; k < 9; ++k) EXPECT_DOUBLE_EQ(p[k], 1);

    NaBlockRefAddFields f;
    f.size[0] = 3, f.size[1] = 0.000005f, f.size[2] = 7;
    EXPECT_FALSE(naCheckBlockRefAdd(f, *doc.m_parts[1]).empty());
    EXPECT_FALSE(naCheckBlockRefAdd(f, *doc.m_parts[0]).empty());  // Y is 4 deep
    f.size[1] = 1;
    f.size[2] = 0;
    EXPECT_TRUE(naCheckBlockRefAdd(f, *doc.m_parts[0]).empty());
}

TEST_F(AddBlockRef, CancelRemembersThePartAndTheCheckBoxAndTheListReplacesCursorSizes) {
    Na3DViewManager manager;
    manager.setDocument(&doc);
    manager.setDraw3DCursor(true);
    Na3DCursorDObject* cursor = manager.get3DCursor();
    cursor->m_center = Na3DPoint(1, 2, 3);
    cursor->m_sizeX = 7, cursor->m_sizeY = 8, cursor->m_sizeZ = 9;
    {
        NaAddBlockRefDlg dlg(doc, &manager);
        dlg.show();
        EXPECT_EQ(textOf(&dlg, 1740), QStringLiteral("1"));
        EXPECT_EQ(textOf(&dlg, 1158), QStringLiteral("7"));
        dlg.partList()->setCurrentRow(1);
        EXPECT_EQ(textOf(&dlg, 1158), QStringLiteral("1"));
        EXPECT_EQ(textOf(&dlg, 1162), QStringLiteral("6"));
        click(&dlg, 1927);
        click(&dlg, 2);
    }
    EXPECT_TRUE(doc.m_figures.empty());
    NaAddBlockRefDlg again(doc, nullptr);
    EXPECT_EQ(again.partList()->currentRow(), 1);
    EXPECT_FALSE(again.control(1158)->isEnabled());
    // A remembered index beyond the document's parts starts at the first part.
    NaAddBlockRefDlg::rememberedFields().part = 5;
    NaAddBlockRefDlg third(doc, nullptr);
    EXPECT_EQ(third.partList()->currentRow(), 0);
}

TEST_F(AddBlockRef, PlacedInWorldCoordinatesWhateverSystemIsCurrent) {
    Na3DTMatrix ucs;
    setTranslateMatrix(ucs, 50, 0, 0);
    ASSERT_TRUE(doc.AddUserCoordSystem(new Na3DViewUserCoordSystemData(L"UCS1", ucs, nullptr)));
    ASSERT_TRUE(doc.SetCurrentUserCoordSystem(1, false));
    NaAddBlockRefDlg dlg(doc, nullptr);
    dlg.show();
    type(&dlg, 1741, QStringLiteral("3"));
    click(&dlg, 1);
    ASSERT_NE(last(), nullptr);
    double p[9];
    last()->blockRef()->getTransformParams(p);
    EXPECT_DOUBLE_EQ(p[0], 0);
    EXPECT_DOUBLE_EQ(p[1], 3);
}

TEST_F(AddBlockRef, TheCommandDoesNothingWithoutParts) {
    CTalvixDoc empty;
    NaExtensionContext context{empty, nullptr};
    ASSERT_TRUE(NaExtensions::hasDocumentCommand(33245));
    EXPECT_TRUE(NaExtensions::runDocumentCommand(33245, context));
    EXPECT_TRUE(empty.m_figures.empty());
    EXPECT_TRUE(empty.m_history.empty());
}

// A part expanding to 7,111,110 triangle figures: a first reference to it is added, a second
// would take the document past the bound on what parts expand to and keeps the dialog open.
TEST_F(AddBlockRef, AReferenceThatWouldPassTheBoundOnPartsIsRefused) {
    part_tree::addParts(doc, 6, 10, 6, part_tree::triangleLeaf);
    const int row = static_cast<int>(doc.m_parts.size()) - 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        NaAddBlockRefDlg dlg(doc, nullptr);
        dlg.show();
        dlg.partList()->setCurrentRow(row);
        click(&dlg, 1);
        if (attempt == 0) {
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_TRUE(messages.texts.isEmpty());
            continue;
        }
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.texts[0], QString::fromStdWString(naEditExpandsTooMuchMessage()));
    }
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.m_history.size(), 1u);
}
