// The fractal mountain: the gradient noise it sums, the grid sizes and octaves, the floor, the
// order of the random draws, the two builders, and the limit on the divisions.
#include <gtest/gtest.h>

#include <cmath>

#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHField.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "materials/NaNoise.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaFractalMountain.h"
#include "tools/add/ui/NaAddFractalMountainDlg.h"

using namespace tools_test;

// Tests the terrain from the bottom up: the lattice noise, the square grid of heights summed from
// it, the mesh built on that grid, and the dialog that adds a figure. The grid comes with a window
// offset (ox, oy), and the figure uses nx by ny cells from there. Results depend only on the
// fields and the seed, so a second random source with the same seed can reproduce the draws or the
// heights for comparison. The dialog keeps its remembered fields and its seed source outside any
// instance, which is why the last test sets both first.
TEST(GradientNoise, VanishesOnTheLatticeRepeatsEvery256AndUsesTheFloor) {
    for (int i = -3; i <= 3; ++i) EXPECT_EQ(signedNoise3D(i, 2 * i, -i), 0.0f);
    // The corner (0, 0, 0) hashes to the first gradient.
    EXPECT_FLOAT_EQ(latticeGradientDot(0, 0, 0, 1, 0, 0), -0.33350739f);
    float lo = 1, hi = -1;
    for (int k = 0; k < 2000; ++k) {
        // x runs from -50 to about 296, so the samples cover negative cells as well as the wrap at
        // 256. Adding 256 rounds x as a float, hence the tolerance of 1e-4 below.
        const float x = k * 0.173f - 50, y = k * 0.071f, z = -k * 0.037f;
        const float v = signedNoise3D(x, y, z);
        lo = std::min(lo, v), hi = std::max(hi, v);
        EXPECT_NEAR(v, signedNoise3D(x + 256, y, z), 1e-4);
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    // These two bounds keep a noise that is nearly zero everywhere from passing the range check
    // above.
    EXPECT_LT(lo, -0.2f);
    EXPECT_GT(hi, 0.2f);
    // -0.25 lies in cell -1 at fraction 0.75: the value differs from the one at +0.25.
    EXPECT_NE(signedNoise3D(-0.25f, 0.5f, 0.5f), signedNoise3D(0.25f, 0.5f, 0.5f));
}

TEST(FractalMountain, GridSizeOctavesFloorAndWindow) {
    struct Case {
        int nx, ny, octaves, size;
    };
    // The grid has the smallest power of two cells that holds the longer side, and one point more
    // than cells: 5 divisions need 8 cells, so 3 octaves and 9 points; 20 need 32, so 5 octaves
    // and 33 points.
    for (const Case c : {Case{1, 1, 0, 2}, Case{2, 1, 1, 3}, Case{4, 4, 2, 5}, Case{5, 1, 3, 9},
                         Case{9, 3, 4, 17}, Case{20, 20, 5, 33}}) {
        SCOPED_TRACE(c.nx);
        NaFractalMountainFields f;
        f.nx = c.nx, f.ny = c.ny;
        NaRandom15 random(7);
        const NaFractalGrid g = naFractalMountainGrid(f, random);
        EXPECT_EQ(g.octaves, c.octaves);
        EXPECT_EQ(g.size, c.size);
        EXPECT_EQ(g.heights.size(), size_t(c.size) * c.size);
        // The window lies inside the grid.
        EXPECT_GE(g.ox, 0);
        // ox + nx is the last point used, not one past it, so it may equal the last index, size -
        // 1.
        EXPECT_LE(g.ox + c.nx, c.size - 1);
        EXPECT_LE(g.oy + c.ny, c.size - 1);
        // B = 8, H = 20: nothing lies below the floor at -2.
        for (float h : g.heights) EXPECT_GE(h, -2.0f);
    }
    // Without octaves every height is 0, or the floor when it lies above 0.
    NaFractalMountainFields flat;
    // The floor is the bottom less half the height, here 15 - 10 = 5, which lifts all four zero
    // heights.
    flat.nx = flat.ny = 1, flat.bottom = 15;
    NaRandom15 random(1);
    for (float h : naFractalMountainGrid(flat, random).heights) EXPECT_EQ(h, 5.0f);
}

TEST(FractalMountain, FiveDrawsInTheOrderOffsetsThenWindow) {
    NaFractalMountainFields f;
    f.nx = 9, f.ny = 3;  // 16 cells a side
    NaRandom15 random(12345), replay(12345);
    const NaFractalGrid g = naFractalMountainGrid(f, random);
    // The first three draws are the noise offsets; skipping them brings the replay to the two
    // window draws.
    for (int i = 0; i < 3; ++i) replay.next();
    // Nine of 16 cells leave 7 to shift by, so a draw of 32767 gives 7 and smaller ones round
    // down.
    EXPECT_EQ(g.ox, static_cast<int>(replay.next() * (16 - 9) / 32767.0));
    EXPECT_EQ(g.oy, static_cast<int>(replay.next() * (16 - 3) / 32767.0));
    // An equal sixth draw shows that the grid consumed exactly five.
    EXPECT_EQ(random.next(), replay.next());
}

TEST(FractalMountain, MeshCellsRunAlongYWithinAColumn) {
    NaFractalMountainFields f;
    f.nx = 3, f.ny = 2, f.sizeX = 30, f.sizeY = 20;
    NaRandom15 random(3);
    const NaFractalGrid g = naFractalMountainGrid(f, random);
    NaTriangleList list;
    naGenerateFractalMesh(f, g, naIdentityPlacement(), list);
    ASSERT_EQ(list.triangles.size(), 12u);
    // The mesh is centred, so 30 by 20 starts at (-15, -10) with cells of 10. A column holds two
    // cells of two triangles, which makes triangle 4 the first of the next column.
    EXPECT_TRUE(near(list.triangles[0].getPoint0(), {-15, -10, g.at(0, 0)}));
    EXPECT_TRUE(near(list.triangles[2].getPoint0(), {-15, 0, g.at(0, 1)}));
    EXPECT_TRUE(near(list.triangles[4].getPoint0(), {-5, -10, g.at(1, 0)}));
}

TEST(FractalMountain, LimitsAndRefusals) {
    NaFractalMountainFields f;
    f.nx = kNaFractalMaxDivisions;
    EXPECT_EQ(naCheckFractalMountain(f), L"");
    f.nx = kNaFractalMaxDivisions + 1;
    EXPECT_EQ(naCheckFractalMountain(f), L"分割数には、1024以下の値を指定して下さい。");
    f.nx = 20, f.sizeY = 0;
    EXPECT_EQ(naCheckFractalMountain(f), L"大きさは、0より大きな値を指定して下さい。");
}

TEST(FractalMountain, DialogBuildsAHeightFieldOrAMeshAtTheTypedPlace) {
    MessageCatcher messages;
    NaAddFractalMountainDlg::rememberedFields() = NaFractalMountainFields{};
    // A fixed seed lets the test rebuild the dialog's heights further down.
    NaAddFractalMountainDlg::seedSource() = [] { return 99u; };
    CTalvixDoc doc;
    {
        NaAddFractalMountainDlg dlg(doc, nullptr);
        dlg.show();
        type(&dlg, 1140, QStringLiteral("5"));
        type(&dlg, 1338, QStringLiteral("4"));
        type(&dlg, 1339, QStringLiteral("2"));
        click(&dlg, 1);
    }
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* hf = dynamic_cast<Na3DViewHField*>(doc.m_figures[0]);
    ASSERT_NE(hf, nullptr);
    EXPECT_TRUE(hf->isSmoothShading() && hf->isSelected());
    uint32_t columns = 0, rows = 0;
    hf->field().getGridSize(columns, rows);
    EXPECT_EQ(columns, 5u);
    EXPECT_EQ(rows, 3u);
    float w, d;
    hf->field().getSize(w, d);
    // The size is that of one cell: 20 over 4 columns and 20 over 2 rows. The position is the
    // corner, 5 - 10 = -5 in x.
    EXPECT_FLOAT_EQ(w, 5);
    EXPECT_FLOAT_EQ(d, 10);
    EXPECT_TRUE(near(hf->field().getPosition(), {-5, -10, 0}));
    // The heights are the window the same seed gives.
    NaFractalMountainFields f;
    f.place.x = 5, f.nx = 4, f.ny = 2;
    NaRandom15 random(99);
    const NaFractalGrid g = naFractalMountainGrid(f, random);
    EXPECT_EQ(hf->field().getRow(2)[3], g.at(3, 2));

    NaAddFractalMountainDlg mesh(doc, nullptr);
    mesh.show();
    child<QCheckBox>(&mesh, 1743)->setChecked(true);
    click(&mesh, 1);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* m = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[1]);
    ASSERT_NE(m, nullptr);
    // The second dialog starts from the remembered 4 by 2 divisions, which give 8 cells and 16
    // triangles.
    EXPECT_EQ(m->getTriangleCount(), 16);
    EXPECT_FALSE(m->isSmoothDrawing());
    EXPECT_TRUE(messages.texts.isEmpty());
    NaAddFractalMountainDlg::seedSource() = [] {
        return static_cast<uint32_t>(std::time(nullptr));
    };
}
