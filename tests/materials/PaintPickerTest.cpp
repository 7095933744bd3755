#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHField.h"
#include "figures/basic/NaHFieldTexMapping.h"
#include "figures/mesh/MeshTestUtil.h"
#include "figures/nurbs/NurbsFigureFixtures.h"
#include "figures/subdiv/SubdivFigureFixtures.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaTriangleTexCoords.h"
#include "materials/paint/Na3DPaintPicker.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"

using namespace mesh_test;
using namespace nurbsfig;

namespace {

NaOpenGLTexture textureOf(uint32_t w, uint32_t h) {
    return NaOpenGLTexture(NaBmp(w, h));
}

// A vertical ray down onto the plane z = 0 at (x, y).
bool pickDown(const Na3DPaintPicker& p, double x, double y, Na3DPaintPicker::Hit& hit,
              int channel = 0) {
    return p.pick(hit, Na3DPoint(x, y, 10), Na3DPoint(x, y, -10), channel);
}

// A flat height field of cols x rows grid points (unit cells) at z = height.
std::unique_ptr<Na3DViewHField> flatField(uint32_t cols, uint32_t rows, float height = 0) {
    auto f = std::make_unique<Na3DViewHField>();
    auto* h = new NaHField;
    float** g = naNewHeights(cols, rows);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c) g[r][c] = height;
    h->setHeights(g, cols, rows);
    f->setGeometry(h);
    return f;
}

void place(Na3DViewHField& f, int channel, NaOpenGLTexture* t, float ou, float ov, float su,
           float sv) {
    auto* m = new NaHFieldTexMapping{ou, ov, su, sv, t};
    delete f.getTexture(channel);
    f.setTexture(m, channel);
}

void place(Na3DViewNurbsSurface& f, int channel, NaOpenGLTexture* t, float ou, float ov, float su,
           float sv) {
    auto* m = new NaSurfaceTexMapping{ou, ov, su, sv, t};
    delete f.getTexture(channel);
    f.setTexture(m, channel);
}

// One mesh triangle with its coordinates in channel 0.
std::unique_ptr<Na3DViewTPolyMesh> texturedTriangle(const Na3DPoint& a, const Na3DPoint& b,
                                                    const Na3DPoint& c, NaOpenGLTexture* t,
                                                    const float u[3], const float v[3]) {
    auto mesh = meshOf({Na3DTriangle(a, b, c)});
    auto* list = new Na3DViewTPolyMesh::TexList;
    auto* r = new NaTriangleTexCoords();
    for (int k = 0; k < 3; ++k) r->u[k] = u[k], r->v[k] = v[k];
    r->texture = t;
    list->push_back(r);
    mesh->setTexCoords(list, 0);
    mesh->setSelected(true);
    return mesh;
}

}  // namespace

TEST(PaintPicker, TextureSpaceBoxesSplitAtTheEdgesOfTheTile) {
    struct Case {
        double minU, maxU, minV, maxV;
        std::vector<NaTextureSpaceBox> boxes;  // maxU, maxV, minU, minV
    };
    const Case cases[] = {
        {0.2, 0.4, 0.5, 0.6, {{0.4f, 0.6f, 0.2f, 0.5f}}},
        // Shifted into the first tile by the floor of the minimum.
        {2.2, 2.4, -0.5, -0.4, {{0.4f, 0.6f, 0.2f, 0.5f}}},
        // 0.8 .. 1.3 in u splits at 1.
        {0.8, 1.3, 0.1, 0.2, {{1.0f, 0.2f, 0.8f, 0.1f}, {0.3f, 0.2f, 0.0f, 0.1f}}},
        // Both axes split: four boxes.
        {-0.25, 0.5, 0.75, 1.25,
         {{1.0f, 1.0f, 0.75f, 0.75f},
          {1.0f, 0.25f, 0.75f, 0.0f},
          {0.5f, 1.0f, 0.0f, 0.75f},
          {0.5f, 0.25f, 0.0f, 0.0f}}},
        // More than one tile wide covers the tile; both such axes give the tile alone.
        {0.5, 2.6, 0.1, 0.2, {{1.0f, 0.2f, 0.0f, 0.1f}}},
        {0.5, 2.6, -3.0, 4.0, {{1.0f, 1.0f, 0.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        NaTextureSpaceBox out[4];
        const int n = naTextureSpaceBoxes(c.minU, c.maxU, c.minV, c.maxV, out);
        ASSERT_EQ(n, int(c.boxes.size())) << c.minU << ".." << c.maxU;
        for (int i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(out[i].maxU, c.boxes[size_t(i)].maxU) << c.minU << " box " << i;
            EXPECT_FLOAT_EQ(out[i].maxV, c.boxes[size_t(i)].maxV) << c.minU << " box " << i;
            EXPECT_FLOAT_EQ(out[i].minU, c.boxes[size_t(i)].minU) << c.minU << " box " << i;
            EXPECT_FLOAT_EQ(out[i].minV, c.boxes[size_t(i)].minV) << c.minU << " box " << i;
        }
    }
}

// A NURBS surface: the placement's starts and counts over the surface parameters, on the grid
// tessellation and on a trimmed one (whose hole paints nothing).
TEST(PaintPicker, NurbsSurfaceGivesItsPlacementCoordinates) {
    NaOpenGLTexture texture = textureOf(64, 64);
    // A flat cubic patch over [0, 3]^2 whose parameters run linearly with x and y.
    Na3DViewNurbsSurface plain(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3, 0, 0, true), nullptr);
    plain.updateDisplayData();
    place(plain, 2, &texture, 0.25f, -1.0f, 2.0f, 0.5f);
    Na3DViewNurbsSurface trimmed(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3, 10, 0, true),
                                 nullptr);
    addRectangleTrim(&trimmed, 0, 0, 1, 1, false);
    addRectangleTrim(&trimmed, 0.3, 0.3, 0.7, 0.7, true);
    trimmed.updateDisplayData();
    place(trimmed, 2, &texture, 0, 0, 1, 1);

    Na3DPaintPicker picker;
    picker.build({&plain, &trimmed});
    EXPECT_EQ(picker.elementCount(), plain.getTriangleCount() + trimmed.getTriangleCount());
    Na3DPaintPicker::Hit hit;
    ASSERT_TRUE(pickDown(picker, 1.2, 2.1, hit, 2));
    EXPECT_EQ(hit.texture, &texture);
    EXPECT_NEAR(hit.u, 0.25 + 2.0 * 0.4, 1e-5);
    EXPECT_NEAR(hit.v, -1.0 + 0.5 * 0.7, 1e-5);
    EXPECT_NEAR(hit.distance, 10, 1e-9);
    EXPECT_FALSE(pickDown(picker, 1.2, 2.1, hit, 0)) << "no placement in channel 0";

    ASSERT_TRUE(pickDown(picker, 10 + 0.6, 0.45, hit, 2));
    EXPECT_NEAR(hit.u, 0.2, 1e-4);
    EXPECT_NEAR(hit.v, 0.15, 1e-4);
    EXPECT_FALSE(pickDown(picker, 10 + 1.5, 1.5, hit, 2)) << "the trimmed hole";
}

// A subdivision surface: the display triangles carry the face's corner coordinates
// bilinearly; the middle of a face symmetric in its cage is the middle of its texture.
TEST(PaintPicker, SubdivisionSurfacePaintsThroughItsFaceCoordinates) {
    NaOpenGLTexture texture = textureOf(32, 32);
    std::unique_ptr<Na3DViewSDivSurf> f(sdivfig::figureOf(sdivfig::grid(3), 2));
    NaSDivSurfFigure* c = f->controlMesh();
    // The middle face (1, 1)-(2, 2) in its corner order (1,1), (2,1), (2,2), (1,2).
    NaSubdivTexArray t(7);
    t[1] = std::make_unique<Na3DSubdivSurface_TexData>(Na3DViewSDivSurf::referenceOf(&texture),
                                                       std::vector<float>{0, 1, 1, 0},
                                                       std::vector<float>{0, 0, 1, 1});
    c->setFaceTexData(std::move(t), 4);
    f->updateSubdivision();
    f->setSelected(true);

    Na3DPaintPicker picker;
    picker.build({f.get()});
    EXPECT_EQ(picker.elementCount(), f->getTriangleCount());
    Na3DPaintPicker::Hit hit;
    ASSERT_TRUE(pickDown(picker, 1.5, 1.5, hit, 1));
    EXPECT_EQ(hit.texture, &texture);
    EXPECT_NEAR(hit.u, 0.5, 1e-4);
    EXPECT_NEAR(hit.v, 0.5, 1e-4);
    Na3DPaintPicker::Hit left, right;
    ASSERT_TRUE(pickDown(picker, 1.3, 1.5, left, 1));
    ASSERT_TRUE(pickDown(picker, 1.7, 1.5, right, 1));
    EXPECT_LT(left.u, 0.45);
    EXPECT_GT(right.u, 0.55);
    EXPECT_NEAR(left.v, 0.5, 1e-3);
    EXPECT_FALSE(pickDown(picker, 0.5, 0.5, hit, 1)) << "a face without coordinates";
    // The display faces are what the views redraw: pixels of the middle of the texture lie on
    // the display faces of control face 4 only.
    const auto elements = picker.collectElementsForTexels(&texture, 15, 15, 16, 16);
    ASSERT_FALSE(elements.empty());
    for (const auto& [figure, element] : elements) {
        EXPECT_EQ(figure, f.get());
        const NaSubdivTexArray& tex = f->displayMesh()->displayFace(element)->texData;
        EXPECT_TRUE(tex.size() > 1 && tex[1]) << "display face " << element;
    }
}

// A height field is met by the ray tracer's grid walk, and its rows are the draw elements that
// show a band of the texture.
TEST(PaintPicker, HeightFieldWalkAndRowBands) {
    NaOpenGLTexture texture = textureOf(40, 40);
    auto field = flatField(6, 5, 1.0f);  // x 0..5, y 0..4, z = 1
    place(*field, 0, &texture, 0.5f, 0.0f, 2.0f, 1.0f);
    Na3DPaintPicker picker;
    picker.build({field.get()});
    EXPECT_EQ(picker.elementCount(), 4) << "one element per row strip";
    Na3DPaintPicker::Hit hit;
    ASSERT_TRUE(pickDown(picker, 2.5, 3.0, hit));
    EXPECT_NEAR(hit.u, 0.5 + 2.0 * 2.5 / 5, 1e-6);
    EXPECT_NEAR(hit.v, 3.0 / 4, 1e-6);
    EXPECT_NEAR(hit.distance, 9, 1e-6);
    EXPECT_FALSE(pickDown(picker, 6.5, 3.0, hit)) << "beside the field";

    // Rows of the texture around v = 0.6 lie on strip 2 (v 0.5 .. 0.75) alone.
    const auto elements = picker.collectElementsForTexels(&texture, 10, 23, 12, 25);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].first, field.get());
    EXPECT_EQ(elements[0].second, 2);
}

// The texture-space index finds a triangle whose coordinates run from 0.8 to 1.3 in u by pixels
// near u = 0.9 and near u = 0.1 (the box splits at 1), but not in between.
TEST(PaintPicker, ChangedPixelsFindTheTrianglesThatShowThem) {
    NaOpenGLTexture texture = textureOf(100, 100);
    const float u[3] = {0.8f, 1.3f, 0.8f}, v[3] = {0.2f, 0.2f, 0.4f};
    auto mesh = texturedTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &texture, u, v);
    Na3DPaintPicker picker;
    picker.build({mesh.get()});
    const auto near09 = picker.collectElementsForTexels(&texture, 89, 29, 91, 31);
    ASSERT_EQ(near09.size(), 1u);
    EXPECT_EQ(near09[0], Na3DPaintPicker::DrawElement(mesh.get(), 0));
    EXPECT_EQ(picker.collectElementsForTexels(&texture, 9, 29, 11, 31).size(), 1u);
    EXPECT_TRUE(picker.collectElementsForTexels(&texture, 49, 29, 51, 31).empty());
    // Unreduced pixel coordinates of the next tile find the same triangle.
    EXPECT_EQ(picker.collectElementsForTexels(&texture, 189, 29, 191, 31).size(), 1u);
    NaOpenGLTexture other = textureOf(100, 100);
    EXPECT_TRUE(picker.collectElementsForTexels(&other, 0, 0, 99, 99).empty());
}

// Of two surfaces under the same point the nearer one is painted, whatever their kinds; the
// indexed pick agrees with testing every element for rays all over the scene.
TEST(PaintPicker, NearestSurfaceWinsAndTheIndexMissesNothing) {
    NaOpenGLTexture low = textureOf(16, 16), high = textureOf(16, 16);
    auto field = flatField(5, 5, 0.0f);
    place(*field, 0, &low, 0, 0, 1, 1);
    Na3DViewNurbsSurface surface(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3, 0.5, 0.5, false),
                                 nullptr);
    surface.transform([] {
        Na3DTMatrix m;
        setTranslateMatrix(m, 0, 0, 2);
        return m;
    }());
    surface.updateDisplayData();
    place(surface, 0, &high, 0, 0, 1, 1);
    Na3DPaintPicker picker;
    picker.build({field.get(), &surface});
    Na3DPaintPicker::Hit hit;
    ASSERT_TRUE(pickDown(picker, 2, 2, hit));
    EXPECT_EQ(hit.texture, &high) << "the raised surface is nearer to the eye";
    ASSERT_TRUE(picker.pick(hit, Na3DPoint(2, 2, -10), Na3DPoint(2, 2, 10), 0));
    EXPECT_EQ(hit.texture, &low) << "seen from below the field is nearer";

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(-0.5, 4.5), tilt(-0.3, 0.3);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        const Na3DPoint top(at(rng), at(rng), 10), bottom(top.x + tilt(rng), top.y + tilt(rng), -10);
        Na3DPaintPicker::Hit a, b;
        const bool fa = picker.pick(a, top, bottom, 0), fb = picker.pickEveryElement(b, top, bottom, 0);
        ASSERT_EQ(fa, fb) << i;
        if (!fa) continue;
        ++hits;
        EXPECT_EQ(a.texture, b.texture) << i;
        EXPECT_NEAR(a.u, b.u, 1e-9) << i;
        EXPECT_NEAR(a.v, b.v, 1e-9) << i;
    }
    EXPECT_GT(hits, 150);
}
