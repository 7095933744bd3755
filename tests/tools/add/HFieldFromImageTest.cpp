// The height map made from an image: heights from the pixels' brightness, the grid spanning the
// typed extents, the order of the refusals, a real image file read through the dialog, an
// unreadable one, and the path that carries over.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaCommandBase.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHField.h"
#include "foundation/NaBmp.h"
#include "foundation/NaImageFile.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/add/NaHFieldFromImage.h"
#include "tools/add/ui/NaMakeHFieldFromBitmapDlg.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

using namespace tools_test;

namespace {

// Follows an image on its way to a height field, first with bitmaps made in memory and passed
// straight to naMakeHFieldFromImage, then with files read by the dialog. Pixels become grid
// points, their brightness becomes height, and the typed extents are divided among the cells
// between the points. The field check covers sizes and path, while the builder itself refuses
// images that are too small. Between dialogs only the path is carried over, through
// rememberedFields, so the dialog test resets that first. Arrays from copyHeights belong to the
// caller and go back through naDeleteHeights with their row count.
NaBmp image(uint32_t w, uint32_t h, int grey = 0) {
    NaBmp bmp(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) bmp.setPixel(grey, grey, grey, x, y);
    return bmp;
}

// The path is filled in only so that it is not empty; tests that pass a bitmap directly never need
// a file of that name.
NaHFieldImageFields sized(float sx, float sy, float sz) {
    NaHFieldImageFields f;
    f.path = L"x.bmp";
    f.size[0] = sx, f.size[1] = sy, f.size[2] = sz;
    return f;
}

}  // namespace

TEST(HFieldFromImage, PixelsBecomeHeightsOverTheTypedExtents) {
    NaBmp bmp = image(3, 2);
    bmp.setPixel(128, 128, 128, 1, 0);
    bmp.setPixel(255, 255, 255, 2, 1);
    NaHFieldImageFields f = sized(10, 4, 10);
    f.position[0] = 5;
    std::wstring message;
    std::unique_ptr<Na3DViewHField> h(naMakeHFieldFromImage(f, bmp, nullptr, message));
    ASSERT_NE(h, nullptr) << std::string(message.begin(), message.end());
    NaHField& field = h->field();
    uint32_t columns = 0, rows = 0;
    field.getGridSize(columns, rows);
    EXPECT_EQ(columns, 3u);
    EXPECT_EQ(rows, 2u);
    float** heights = field.copyHeights();
    // Brightness is the sum of the three channels: 3 * 128 = 384 of at most 765, so about 5.02 of
    // the height 10.
    EXPECT_FLOAT_EQ(heights[0][1], 384 * (10.0f / 765.0f));
    EXPECT_FLOAT_EQ(heights[1][2], 10);  // white is the full height
    EXPECT_FLOAT_EQ(heights[0][0], 0);
    naDeleteHeights(heights, rows);
    float w = 0, d = 0;
    field.getSize(w, d);
    EXPECT_FLOAT_EQ(w, 5);  // 10 over two cells
    // Two rows leave one cell, which takes the whole depth of 4.
    EXPECT_FLOAT_EQ(d, 4);
    // The typed position is the field's corner and is not shifted by half the extent.
    EXPECT_DOUBLE_EQ(field.getPosition().x, 5);
    EXPECT_TRUE(h->isSmoothShading());
    EXPECT_FALSE(h->isSelected());

    // Images without two pixels each way, and the refusals in their order.
    const struct {
        // A single row or column has points but no cell, so 2 by 2 is the smallest image accepted.
        uint32_t w, h;
        bool accepted;
    } shapes[] = {{2, 2, true}, {1, 5, false}, {5, 1, false}};
    for (const auto& s : shapes) {
        // Cleared so that the text of an earlier shape cannot stand in for one that was never set.
        message.clear();
        std::unique_ptr<Na3DViewHField> g(
            naMakeHFieldFromImage(f, image(s.w, s.h), nullptr, message));
        EXPECT_EQ(g != nullptr, s.accepted) << s.w << "x" << s.h;
        if (!s.accepted) {
            EXPECT_EQ(message, L"幅と高さが2以上の大きさの画像を指定して下さい。");
        }
    }
    // Both the height and the path are wrong here; the size message shows that sizes are checked
    // before the path.
    NaHFieldImageFields flat = sized(1, 1, 0);
    flat.path.clear();
    EXPECT_EQ(naCheckHFieldImageFields(flat), L"大きさは、0より大きな値を指定して下さい。");
    NaHFieldImageFields unnamed = sized(1, 1, 1);
    unnamed.path.clear();
    EXPECT_EQ(naCheckHFieldImageFields(unnamed), L"画像の名前を指定して下さい。");
}

TEST(HFieldFromImage, TheDialogReadsTheFileAndRemembersOnlyThePath) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("mountain.bmp"));
    writeImageFile(image(4, 3, 255), good.toStdWString(), false);
    const QString broken = dir.filePath(QStringLiteral("broken.bmp"));
    {
        // The inner scope closes the file, so its bytes are written out before the dialog opens
        // it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first two bytes are those of a bitmap, but no valid header follows, so the reader
        // has to fail on the content.
        f.write("BM not really an image");
    }
    CTalvixDoc doc;
    MessageCatcher messages;
    NaMakeHFieldFromBitmapDlg::rememberedFields() = NaHFieldImageFields{};
    {
        NaMakeHFieldFromBitmapDlg dlg(doc, nullptr);
        dlg.show();
        EXPECT_EQ(dlg.material(), doc.m_materials.front());
        type(&dlg, 1744, broken);
        // Valid sizes, so that the unreadable file is the only reason left to refuse.
        for (int id : {1158, 1160, 1162}) type(&dlg, id, QStringLiteral("6"));
        click(&dlg, 1);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_FALSE(messages.texts[0].isEmpty());
        EXPECT_TRUE(doc.m_figures.empty());

        type(&dlg, 1744, good);
        type(&dlg, 1742, QStringLiteral("-1"));
        click(&dlg, 1);
        EXPECT_FALSE(dlg.isVisible());
    }
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* h = dynamic_cast<Na3DViewHField*>(doc.m_figures[0]);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getMaterial(), doc.m_materials.front());
    EXPECT_DOUBLE_EQ(h->field().getPosition().z, -1);
    float** heights = h->field().copyHeights();
    // The image is 4 by 3, so [2][3] is its last pixel; white gives the full typed height of 6.
    EXPECT_FLOAT_EQ(heights[2][3], 6);
    naDeleteHeights(heights, 3);
    // One undo entry for two presses of OK: the refused attempt recorded nothing.
    ASSERT_EQ(doc.m_history.size(), 1u);
    std::wstring name;
    doc.m_history[0]->getName(name);
    EXPECT_EQ(name, L"高さマップ作成");

    // The path comes back, the numbers do not; Cancel keeps the last exchanged path.
    {
        NaMakeHFieldFromBitmapDlg dlg(doc, nullptr);
        EXPECT_EQ(textOf(&dlg, 1744), good);
        EXPECT_EQ(textOf(&dlg, 1158), QStringLiteral("0"));
        EXPECT_EQ(textOf(&dlg, 1742), QStringLiteral("0"));
        dlg.show();
        type(&dlg, 1744, broken);
        click(&dlg, 1);  // refused for its sizes, after the exchange
        click(&dlg, 2);
    }
    EXPECT_EQ(NaMakeHFieldFromBitmapDlg::rememberedFields().path, broken.toStdWString());
}

TEST(HFieldFromImage, TheCursorsBoxIsFilled) {
    CTalvixDoc doc;
    Na3DViewManager manager;
    manager.setDocument(&doc);
    manager.setDraw3DCursor(true);
    Na3DCursorDObject* cursor = manager.get3DCursor();
    cursor->m_center = Na3DPoint(10, 0, 0);
    // Half of these sizes gives the box corner (-2, -3, -1) relative to the centre.
    cursor->m_sizeX = 4, cursor->m_sizeY = 6, cursor->m_sizeZ = 2;
    cursor->m_angleZ = 1.5707963267948966;  // the cursor's X along world Y
    // The edits are read without show(), so the constructor must already have filled them from the
    // cursor.
    NaMakeHFieldFromBitmapDlg dlg(doc, &manager);
    EXPECT_EQ(textOf(&dlg, 1158), QStringLiteral("4"));
    // The cursor holds its angle in radians, the dialog shows degrees.
    EXPECT_EQ(textOf(&dlg, 1184), QStringLiteral("90"));
    // The corner (-2, -3, -1) of the box turned by 90 degrees about Z: (3, -2, -1) from the centre.
    EXPECT_EQ(textOf(&dlg, 1740), QStringLiteral("13"));
    EXPECT_EQ(textOf(&dlg, 1741), QStringLiteral("-2"));
    EXPECT_EQ(textOf(&dlg, 1742), QStringLiteral("-1"));
}
