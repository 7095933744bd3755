// The mesh's draw object on a real frame (Mesa under Xvfb): what each drawing method, pass and
// option puts on the pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "MeshTestUtil.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/NaTPMAddErasePartCommand.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "support/NaFramePixels.h"
#include "view/NaOpenGLFrame.h"

using namespace mesh_test;

namespace {

using namespace NaFramePixels;

constexpr uint32_t kClear = 0x00003300;  // the frame's background

bool near(uint32_t a, uint32_t b, int tol = 3) {
    return colorNear(a, b, tol);
}

struct Scene {
    std::unique_ptr<NaOpenGLFrame> frame;
    NaBmp bmp;
    explicit Scene(double half = 1.2) : frame(topFrame(half)) {}
    void show(Na3DViewTPolyMesh& mesh, bool textures = true) {
        NaOpenGLFrame_DrawObject* d = mesh.getDrawObjectWithMode(0, textures);
        frame->clearFigureObjects();
        frame->addFigureObjects({d});
        std::vector<NaOpenGLFrame::FigureEntry> entries;
        for (int e = 0; e < d->getElementCount(); ++e) entries.emplace_back(0, e);
        frame->setFigureEntries(entries);
        EXPECT_TRUE(frame->renderToBitmap(&bmp));
    }
    uint32_t at(const Na3DPoint& p) {
        double x, y;
        frame->worldToScreen(x, y, p);
        return pixelAt(bmp, static_cast<int>(x), static_cast<int>(y));
    }
    bool anyAround(const Na3DPoint& p, uint32_t colour, int r = 1) {
        return anyNear(bmp, *frame, p, colour, r, 3);
    }
};

// Draws its elements one by one, as the drawing thread and the highlight pass do.
class ElementByElement : public Na3DVTPMDrawObject {
public:
    using Na3DVTPMDrawObject::Na3DVTPMDrawObject;
    void drawElementList(const std::vector<int>& indices, bool wireframe, bool selected,
                         bool secondPass, NaOpenGLFrame* frame) override {
        NaOpenGLFrame_DrawObject::drawElementList(indices, wireframe, selected, secondPass, frame);
    }
};

}  // namespace

TEST(MeshDraw, WireframeEdgesAndPartOutlines) {
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x0000C0FF);
    auto f = meshOf(gridTris(2, 2, 0.5, 0), &m);
    f->m_drawingMethod = 1;
    f->selectPart(0, true);
    Scene s;
    s.frame->m_partSelectionColor = 0x00FF0000;
    s.show(*f);
    const uint32_t edge = drawn(0x0000C0FF), part = drawn(0x00FF0000);
    EXPECT_TRUE(s.anyAround({0.5, 0, 0}, edge)) << "the bottom edge";
    EXPECT_TRUE(s.anyAround({0.5, 0.5, 0}, edge)) << "a diagonal";
    EXPECT_TRUE(near(s.at({0.2, 0.85, 0}), kClear)) << "faces are not filled";
    // Triangle 0 = (0,0), (0.5,0), (0.5,0.5): its outline is pulled in to 94% around its centroid.
    const Na3DPoint c(1.0 / 3, 1.0 / 6, 0);
    const Na3DPoint corner(0.5, 0, 0);
    EXPECT_TRUE(s.anyAround(c + (corner - c) * 0.94, part));
    s.frame->m_showSelection = false;
    s.show(*f);
    EXPECT_FALSE(s.anyAround(c + (corner - c) * 0.94, part)) << "no outlines without DrawSelection";
}

TEST(MeshDraw, BoxFrameIsOneElement) {
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x0000FF00);
    auto f = meshOf(cubeTris(-0.5, -0.5, -0.5), &m);
    f->m_drawingMethod = 2;
    EXPECT_EQ(f->getDrawObject()->getElementCount(), 1);
    EXPECT_EQ(f->getDisplayedTexture(0), nullptr);
    Scene s;
    s.show(*f);
    EXPECT_TRUE(s.anyAround({0.5, 0, 0}, drawn(0x0000FF00))) << "a side of the box";
    EXPECT_TRUE(near(s.at({0, 0, 0}), kClear)) << "the inside stays empty";
    f->m_drawingMethod = 0;
    EXPECT_EQ(f->getDrawObject()->getElementCount(), 12);
}

TEST(MeshDraw, OpaqueAndTransparentFacesAndTheirPasses) {
    Na3DViewMaterial opaque(L"o"), glass(L"g"), nearly(L"n");
    opaque.setBaseColor(0x00FFFFFF);
    glass.setBaseColor(0x00FFFFFF);
    glass.m_opacity = 0.5f;
    nearly.setBaseColor(0x00FFFFFF);
    nearly.m_opacity = 0.999f;  // held in single precision just above 0.999
    auto f = meshOf(gridTris(1, 1, 1.0, 0), &opaque);
    Scene s;
    s.frame->setDrawTransparency(true);
    s.show(*f);
    const uint32_t solid = s.at({0.3, 0.6, 0});
    EXPECT_FALSE(near(solid, kClear));
    f->setMaterial(&nearly);
    s.show(*f);
    EXPECT_TRUE(near(s.at({0.3, 0.6, 0}), solid)) << "0.999 counts as opaque";
    f->setMaterial(&glass);
    s.show(*f);
    const uint32_t blended = s.at({0.3, 0.6, 0});
    EXPECT_FALSE(near(blended, solid));
    EXPECT_FALSE(near(blended, kClear));
    // The batch follows the figure material: an opaque figure draws its transparent
    // sub-materials in the first pass, without blending.
    f->setMaterial(&opaque);
    f->setSubMaterial(1, &glass);
    s.show(*f);
    EXPECT_TRUE(near(s.at({0.3, 0.6, 0}), solid));
}

TEST(MeshDraw, TexturesShowOnlyWhenAskedFor) {
    NaBmp image(2, 2);
    image.fillRect(255, 0, 0, 0, 2, 0, 2);
    NaOpenGLTexture red(image);
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x00FF0000);  // blue
    auto f = meshOf(gridTris(1, 1, 1.0, 0), &m);
    f->setTexCoords(channel(&red, 2), 0);
    EXPECT_EQ(f->getDisplayedTexture(1), &red);
    Scene s;
    s.show(*f, true);
    uint32_t c = s.at({0.7, 0.3, 0});
    EXPECT_GT(c & 0xFF, 0x60u) << "red from the texture";
    EXPECT_LT((c >> 16) & 0xFF, 0x20u);
    s.show(*f, false);
    c = s.at({0.7, 0.3, 0});
    EXPECT_LT(c & 0xFF, 0x20u) << "the material's blue";
    EXPECT_GT((c >> 16) & 0xFF, 0x60u);
    // Another channel displayed: no texture.
    Na3DViewTPolyMesh::setDisplayedChannelSource([] { return 3; });
    EXPECT_EQ(f->getDisplayedTexture(1), nullptr);
    Na3DViewTPolyMesh::setDisplayedChannelSource({});
}

TEST(MeshDraw, SmoothShadingHidesTheFacets) {
    // A shallow cap of a sphere seen from above: flat facets change colour in steps, smooth
    // normals far less.
    Tris cap;
    const int n = 12;
    auto at = [&](int i, int j) {
        const double x = -0.9 + 1.8 * i / n, y = -0.9 + 1.8 * j / n;
        return Na3DPoint(x, y, std::sqrt(4 - x * x - y * y));
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            cap.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            cap.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x00E0E0E0);
    auto f = meshOf(cap, &m);
    Scene s;
    auto jump = [&] {
        int worst = 0;
        double x0, y0, x1, y1;
        s.frame->worldToScreen(x0, y0, {-0.8, 0.05, 2});
        s.frame->worldToScreen(x1, y1, {0.8, 0.05, 2});
        uint32_t prev = pixelAt(s.bmp, int(x0), int(y0));
        for (int x = int(x0) + 1; x < int(x1); ++x) {
            const uint32_t c = pixelAt(s.bmp, x, int(y0));
            worst = std::max(worst, std::abs(int(c & 0xFF) - int(prev & 0xFF)));
            prev = c;
        }
        return worst;
    };
    s.show(*f);
    const int flat = jump();
    f->setSmoothDrawing(true);
    s.show(*f);
    const int smooth = jump();
    EXPECT_GT(flat, 2);
    EXPECT_LT(smooth, flat);
}

TEST(MeshDraw, ElementByElementDrawsTheSameAsTheBatch) {
    Na3DViewMaterial m(L"m"), sub(L"s");
    m.setBaseColor(0x0080C0FF);
    sub.setBaseColor(0x00FF8040);
    for (int method : {0, 3}) {
        auto f = meshOf(gridTris(3, 3, 0.6, 0), &m);
        f->m_drawingMethod = method;
        f->setSubMaterial(4, &sub);
        f->selectPart(7, true);
        f->setSelected(true);
        Scene batch(1.0), single(1.0);
        batch.show(*f);
        auto* one = new ElementByElement(0, f.get(), true);
        delete f->m_drawObject;
        f->m_drawObject = one;
        single.show(*f);
        int differing = 0;
        for (uint32_t y = 0; y < batch.bmp.height; ++y)
            for (uint32_t x = 0; x < batch.bmp.width; ++x)
                differing += !near(pixelAt(batch.bmp, x, y), pixelAt(single.bmp, x, y), 8);
        EXPECT_LT(differing, 60) << "method " << method;
    }
}

TEST(MeshDraw, ADegenerateTriangleHasNoNormal) {
    // Collinear corners: the face normal is the zero vector, and nothing shows.
    auto f = meshOf({{{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}}});
    ASSERT_EQ(f->getTriangleCount(), 1);
    f->setSmoothDrawing(true);
    const float* n = nullptr;
    ASSERT_TRUE(f->meshDrawObject()->getCornerNormals(0, n));
    EXPECT_EQ(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 0.0f);
    Scene s;
    s.show(*f);
    EXPECT_TRUE(near(s.at({0.5, 0.3, 0}), kClear));
}

namespace {

bool sameImage(const NaBmp& a, const NaBmp& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            if (pixelAt(a, x, y) != pixelAt(b, x, y)) return false;
    return true;
}

// The pixels of an image that show something other than the frame's background.
int shownPixels(const NaBmp& image) {
    int shown = 0;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) shown += pixelAt(image, x, y) != kClear;
    return shown;
}

// Whether the image last shown equals the mesh drawn again one batch after another (a figure
// being changed is drawn without the frame's kept buffers and blocks); s.bmp holds the latter
// afterwards.
bool sameAsBatches(Scene& s, Na3DViewTPolyMesh& mesh) {
    const NaBmp shown = s.bmp;
    mesh.m_changeInProgress = true;
    s.show(mesh);
    mesh.m_changeInProgress = false;
    return sameImage(shown, s.bmp);
}

Na3DPoint centroidOf(const NaTPolyMesh& s, int triangle) {
    const auto* t = s.getTriangleTag(triangle);
    return (*t->getCorner(0) + *t->getCorner(1) + *t->getCorner(2)) * (1.0 / 3);
}

}  // namespace

// The plain faces are drawn from buffers the frame keeps between passes: they give the pixels
// of the batches drawn without them, and an edit, its undo and a move show at the next pass.
TEST(MeshDraw, KeptBuffersFollowEditsAndUndo) {
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x0080C0FF);
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "flat");
        auto f = meshOf(gridTris(2, 2, 0.5, 0.2), &m);
        f->setSmoothDrawing(smooth);
        Scene s(1.0);
        s.show(*f);
        const NaBmp before = s.bmp;
        // Without the buffers (a figure being changed draws in batches): the very same pixels.
        EXPECT_TRUE(sameAsBatches(s, *f));

        const Na3DPoint erased = centroidOf(*f->getSolid(), 0);
        ASSERT_FALSE(near(s.at(erased), kClear));
        NaTPMAddErasePartCommand c(false, f.get());
        std::vector<bool> bits(static_cast<size_t>(f->getTriangleCount()), false);
        bits[0] = true;
        ASSERT_TRUE(c.erasePart(bits, true));
        s.show(*f);
        EXPECT_TRUE(near(s.at(erased), kClear)) << "the erased triangle is gone";
        ASSERT_TRUE(c.undo());
        s.show(*f);
        EXPECT_TRUE(sameImage(s.bmp, before)) << "undo shows the old shape";

        f->translate({-1.0, 0, 0});
        s.show(*f);
        EXPECT_TRUE(near(s.at({0.75, 0.5, 0.2}), kClear)) << "moved away";
        EXPECT_FALSE(near(s.at({-0.25, 0.5, 0.2}), kClear)) << "moved here";
        f->translate({1.0, 0, 0});
        s.show(*f);
        EXPECT_TRUE(sameImage(s.bmp, before));
    }
}

// Flat faces of a folded surface, where neighbouring faces differ in colour, come from the
// buffers (which light one corner a face) with the very pixels of the batches (which light all
// three); so do smooth ones.
TEST(MeshDraw, BufferedFacesOfAFoldedSurfaceMatchTheBatches) {
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x00406080);
    auto height = [](int i, int j) { return 0.05 * ((i * 7 + j * 3) % 5); };
    Tris folded;
    const int n = 6;
    const double size = 0.3;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            auto at = [&](int x, int y) {
                return Na3DPoint(x * size - 0.9, y * size - 0.9, height(x, y));
            };
            folded.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            folded.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "flat");
        auto f = meshOf(folded, &m);
        f->setSmoothDrawing(smooth);
        Scene s(1.2);
        s.show(*f);
        EXPECT_TRUE(sameAsBatches(s, *f));
        // The folds show: the faces are not all of one colour.
        std::set<uint32_t> colours;
        for (int t = 0; t < f->getTriangleCount(); ++t)
            colours.insert(s.at(centroidOf(*f->getSolid(), t)));
        EXPECT_GT(colours.size(), 1u);
    }
}

namespace {

// A torus around the z axis through `centre` of nu x nv squares, its faces turned outward, or
// inward.
Tris torusTris(int nu, int nv, double major, double minor, const Na3DPoint& centre, bool inward) {
    const double pi = 3.14159265358979323846;
    auto at = [&](int i, int j) {
        const double u = 2 * pi * (i % nu) / nu, v = 2 * pi * (j % nv) / nv;
        const double r = major + minor * std::cos(v);
        return centre + Na3DPoint(r * std::cos(u), r * std::sin(u), minor * std::sin(v));
    };
    Tris out;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const Na3DPoint a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (inward) {
                out.emplace_back(a, c, b);
                out.emplace_back(a, d, c);
            } else {
                out.emplace_back(a, b, c);
                out.emplace_back(a, c, d);
            }
        }
    return out;
}

Tris turned(Tris t) {
    for (Na3DTriangle& x : t) x = Na3DTriangle(x.getPoint0(), x.getPoint2(), x.getPoint1());
    return t;
}

Tris joined(Tris a, const Tris& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where the camera stands: a parallel view from view angles, or a perspective eye at a point
// looking at another.
struct Viewpoint {
    const char* name;
    bool perspective;
    double angles[3];
    Na3DPoint eye, at;
};

void look(NaOpenGLFrame& f, const Viewpoint& v) {
    f.setAutoFit(false);
    f.setPerspective(v.perspective, 40);
    f.setViewAngles(v.angles[0], v.angles[1], v.angles[2]);
    const double box[6] = {1.6, -1.6, 1.6, -1.6, 1.6, -1.6};
    f.fitToBox(box);
    if (!v.perspective) return;
    Na3DPoint dir = v.at - v.eye;
    dir.setLength(f.getCamera()->getEyeDistance());
    ASSERT_TRUE(f.setEyeAndDirection(v.eye, dir));
    Na3DPoint eye, d, up;
    ASSERT_TRUE(f.getEye(eye, d, up));
    ASSERT_LT((eye - v.eye).length(), 1e-9) << v.name;
}

}  // namespace

// Back faces drawn: where nothing can show a back face (closed surfaces turned outward, every
// face drawn, the whole surface before the eye) they are culled, with the very pixels of the
// faces drawn without culling (the batches); anything that might show one is drawn whole.
TEST(MeshDraw, HiddenBackFacesOfClosedSurfacesAreCulledWithoutChangingAPixel) {
    const Na3DPoint o(0, 0, 0);
    const Tris torus = torusTris(96, 48, 1.0, 0.4, o, false);
    Tris open = torus;
    open.erase(open.begin() + 700);
    struct Shape {
        const char* name;
        Tris tris;
        bool closedOutward;
    };
    const std::vector<Shape> shapes = {
        {"torus", torus, true},
        // Two pieces, the box through the tube: back faces of each lie inside the other.
        {"torus and box", joined(torus, cubeTris(0.7, -0.3, -0.3, 0.6)), true},
        {"inward torus", torusTris(96, 48, 1.0, 0.4, o, true), false},
        {"open torus", open, false},
        {"torus and inward box", joined(torus, turned(cubeTris(-0.3, -0.3, 0.6, 0.6))), false},
    };
    const std::vector<Viewpoint> outside = {
        {"parallel front", false, {0, 0, 0}, {}, {}},
        {"parallel slanted", false, {30, 20, 0}, {}, {}},
        {"parallel steep", false, {-60, 45, 10}, {}, {}},
        {"perspective near", true, {0, 0, 0}, {2.2, 1.4, 0.9}, o},
        {"perspective low", true, {0, 0, 0}, {-0.5, -2.6, -0.3}, {0.2, 0, 0}},
    };
    // Outside the solid but inside its box (in the hole), and inside the tube.
    const std::vector<Viewpoint> inside = {
        {"eye in the hole", true, {0, 0, 0}, {0, 0, 0.1}, {1, 0.3, 0}},
        {"eye in the tube", true, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
    };
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x00406080);
    for (const Shape& shape : shapes)
        for (bool smooth : {false, true})
            for (const auto* views : {&outside, &inside})
                for (const Viewpoint& v : *views) {
                    SCOPED_TRACE(std::string(shape.name) + (smooth ? ", smooth, " : ", flat, ") +
                                 v.name);
                    auto f = meshOf(shape.tris, &m);
                    f->setSmoothDrawing(smooth);
                    Scene s;
                    s.frame->resize(160, 120);
                    s.frame->setDrawBackFaces(true);
                    look(*s.frame, v);
                    const int before = s.frame->hiddenBackFaceCullCount();
                    s.show(*f);
                    const bool culled = s.frame->hiddenBackFaceCullCount() > before;
                    EXPECT_EQ(culled, shape.closedOutward && views == &outside);
                    EXPECT_GT(shownPixels(s.bmp), 1000) << "the view shows the surface";
                    EXPECT_TRUE(sameAsBatches(s, *f));
                }
}

namespace {

// A waved open sheet of nu x nv squares across -1..1 in x and y, its faces turned to +z.
Tris wavedSheet(int nu, int nv) {
    auto at = [&](int i, int j) {
        const double x = -1 + 2.0 * i / nu, y = -1 + 2.0 * j / nv;
        return Na3DPoint(x, y, 0.15 * std::sin(3 * x) * std::cos(2 * y));
    };
    Tris out;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            out.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            out.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return out;
}

}  // namespace

namespace {

// A view of a mesh in which a whole-mesh pass may leave out blocks, and whether it must.
struct LeaveOutCase {
    const char* name;
    Tris tris;
    bool drawBackFaces;
    Viewpoint view;
    bool leavesOut;
};

// Shows each case flat and smooth in a 320 x 240 view and expects the pixels of the faces drawn
// one batch after another; check(case, triangles) is told how far the frame's `counter` of
// triangles left out rose in the first drawing.
template <class Check>
void showLeavingOut(const std::vector<LeaveOutCase>& cases,
                    long long (NaOpenGLFrame::*counter)() const, Check check) {
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x00406080);
    for (const LeaveOutCase& c : cases)
        for (bool smooth : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (smooth ? ", smooth" : ", flat"));
            auto f = meshOf(c.tris, &m);
            f->setSmoothDrawing(smooth);
            Scene s;
            s.frame->resize(320, 240);
            s.frame->setDrawBackFaces(c.drawBackFaces);
            look(*s.frame, c.view);
            const long long before = ((*s.frame).*counter)();
            s.show(*f);
            check(c, ((*s.frame).*counter)() - before);
            EXPECT_TRUE(sameAsBatches(s, *f));
        }
}

}  // namespace

// Whole-mesh passes that cull back faces leave out the blocks of faces turned away from the view
// without changing a pixel against the faces drawn one batch after another; where back faces
// are drawn (an open sheet, or a closed one seen from inside), nothing is left out.
TEST(MeshDraw, BlocksFacingAwayAreLeftOutWithoutChangingAPixel) {
    const Na3DPoint o(0, 0, 0);
    const Tris torus = torusTris(96, 48, 1.0, 0.4, o, false);
    const Tris sheet = wavedSheet(60, 40);
    const std::vector<LeaveOutCase> cases = {
        {"torus, parallel", torus, true, {"", false, {30, 20, 0}, {}, {}}, true},
        {"torus, steep", torus, true, {"", false, {-60, 45, 10}, {}, {}}, true},
        {"torus, perspective", torus, true, {"", true, {}, {2.2, 1.4, 0.9}, o}, true},
        {"torus, eye in the tube", torus, true, {"", true, {}, {1, 0, 0}, {1, 1, 0}}, false},
        {"torus culled, eye in the tube", torus, false, {"", true, {}, {1, 0, 0}, {1, 1, 0}}, true},
        {"sheet culled, from the front", sheet, false, {"", true, {}, {0.3, -0.5, 2.5}, o}, false},
        {"sheet culled, from behind", sheet, false, {"", true, {}, {0.3, -0.5, -2.5}, o}, true},
        {"sheet, from the front", sheet, true, {"", true, {}, {0.3, -0.5, 2.5}, o}, false},
        {"sheet, from behind", sheet, true, {"", true, {}, {0.3, -0.5, -2.5}, o}, false},
        {"sheet, grazing", sheet, true, {"", true, {}, {2.5, 0.2, 0.05}, o}, false},
    };
    showLeavingOut(cases, &NaOpenGLFrame::skippedBackFacingTriangles,
                   [](const LeaveOutCase& c, long long skipped) {
                       if (c.leavesOut) {
                           EXPECT_GT(skipped, 0);
                       } else if (c.drawBackFaces) {
                           EXPECT_EQ(skipped, 0);
                       }
                   });
}

// A view close up on part of a mesh leaves out the blocks wholly beyond its sides, with or
// without back faces drawn, and the pixels are those of the faces drawn one batch after another.
TEST(MeshDraw, BlocksOutsideTheViewAreLeftOutWithoutChangingAPixel) {
    const Na3DPoint o(0, 0, 0);
    struct Case {
        const char* name;
        Tris tris;
        Viewpoint view;
    };
    const std::vector<Case> cases = {
        {"torus", torusTris(96, 48, 1.0, 0.4, o, false),
         {"", true, {}, {1.3, -1.1, 0.6}, {1.1, 0.1, 0}}},
        {"sheet", wavedSheet(60, 40), {"", true, {}, {0.4, 0.1, 0.7}, {0.5, 0.3, 0}}},
    };
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x00406080);
    for (const Case& c : cases)
        for (bool backFaces : {false, true})
            for (bool smooth : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (backFaces ? ", back faces" : ", culled") +
                             (smooth ? ", smooth" : ", flat"));
                auto f = meshOf(c.tris, &m);
                f->setSmoothDrawing(smooth);
                Scene s;
                s.frame->resize(320, 240);
                s.frame->setDrawBackFaces(backFaces);
                look(*s.frame, c.view);
                const long long before = s.frame->skippedOutsideViewTriangles();
                s.show(*f);
                EXPECT_GT(s.frame->skippedOutsideViewTriangles() - before, 0);
                EXPECT_GT(shownPixels(s.bmp), 20000) << "the view is full of the mesh";
                EXPECT_TRUE(sameAsBatches(s, *f));
            }
}

// With many blocks on view the nearest are drawn first and the others only where a box in front
// of them could still show: blocks hidden behind nearer parts of the same mesh are left out, and
// the pixels are those of the faces drawn one batch after another. Blocks whose box reaches the
// eye (an eye inside the tube) or the near plane are drawn without asking.
TEST(MeshDraw, BlocksHiddenBehindNearerOnesAreLeftOutWithoutChangingAPixel) {
    const Na3DPoint o(0, 0, 0);
    const Tris torus = torusTris(192, 96, 1.0, 0.4, o, false);
    const Tris sheet = wavedSheet(120, 80);
    Tris sheets = sheet;
    for (const Na3DTriangle& t : sheet)
        sheets.emplace_back(t.getPoint0() - Na3DPoint(0, 0, 0.5),
                            t.getPoint1() - Na3DPoint(0, 0, 0.5),
                            t.getPoint2() - Na3DPoint(0, 0, 0.5));
    const std::vector<LeaveOutCase> cases = {
        {"torus, low slant", torus, false, {"", true, {}, {0.3, -3.0, 0.35}, o}, true},
        {"torus, parallel", torus, true, {"", false, {30, 20, 0}, {}, {}}, true},
        {"two sheets, from the front", sheets, true, {"", true, {}, {0.3, -0.5, 2.5}, o}, true},
        {"two sheets, from behind", sheets, true, {"", true, {}, {0.3, -0.5, -2.5}, o}, true},
        {"one sheet", sheet, true, {"", true, {}, {0.3, -0.5, 2.5}, o}, false},
        {"torus, eye in the tube", torus, false, {"", true, {}, {1, 0, 0}, {1, 1, 0}}, false},
        {"torus, eye in the hole", torus, false, {"", true, {}, {0, 0, 0.1}, {1, 0.3, 0}}, false},
    };
    showLeavingOut(cases, &NaOpenGLFrame::skippedHiddenTriangles,
                   [&](const LeaveOutCase& c, long long skipped) {
                       if (c.leavesOut) {
                           EXPECT_GT(skipped, 0);
                       } else if (c.tris.size() == sheet.size()) {
                           EXPECT_EQ(skipped, 0)
                               << "nothing of a sheet seen from the front is hidden";
                       }
                   });
}

// A whole-mesh pass of more faces than the frame hands the GL between two flushes goes in
// groups, a run of blocks cut where a group ends: every face still shows, as when the faces are
// drawn one batch after another.
TEST(MeshDraw, AWholeMeshPassOfSeveralFlushGroupsDrawsEveryFace) {
    const Na3DPoint o(0, 0, 0);
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x00406080);
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "flat");
        auto f = meshOf(wavedSheet(250, 110), &m);  // 55,000 faces, none hidden or turned away
        f->setSmoothDrawing(smooth);
        Scene s;
        s.frame->resize(320, 240);
        s.frame->setDrawBackFaces(true);
        look(*s.frame, {"", true, {}, {0.3, -0.5, 2.5}, o});
        s.show(*f);
        EXPECT_GT(shownPixels(s.bmp), 10000) << "the view shows the sheet";
        EXPECT_TRUE(sameAsBatches(s, *f));
    }
}

// The culling needs every face of the surface drawn: a view drawing part of it sees into it.
TEST(MeshDraw, BackFacesOfAPartlyDrawnClosedSurfaceAreDrawn) {
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x00406080);
    auto f = meshOf(torusTris(48, 24, 1.0, 0.4, {0, 0, 0}, false), &m);
    Scene s;
    s.frame->setDrawBackFaces(true);
    look(*s.frame, {"slanted", false, {30, 20, 0}, {}, {}});
    NaOpenGLFrame_DrawObject* d = f->getDrawObjectWithMode(0, true);
    s.frame->clearFigureObjects();
    s.frame->addFigureObjects({d});
    // The first half of the faces twice over, instead of every face once.
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    const int n = d->getElementCount();
    for (int e = 0; e < n; ++e) entries.emplace_back(0, e % (n / 2));
    ASSERT_TRUE(s.frame->setFigureEntries(entries));
    s.frame->drawNow();
    EXPECT_EQ(s.frame->hiddenBackFaceCullCount(), 0);
    for (int e = 0; e < n; ++e) entries[static_cast<size_t>(e)].second = e;
    ASSERT_TRUE(s.frame->setFigureEntries(entries));
    s.frame->drawNow();
    EXPECT_GT(s.frame->hiddenBackFaceCullCount(), 0);
}

namespace {

// Counts how often a pass asks for the arrays (each ask after a change builds them anew).
class CountingArrays : public Na3DVTPMDrawObject {
public:
    using Na3DVTPMDrawObject::Na3DVTPMDrawObject;
    const NaDrawArrays* getDrawArrays() override {
        ++asked;
        return Na3DVTPMDrawObject::getDrawArrays();
    }
    int asked = 0;
};

}  // namespace

// Only passes that draw the arrays ask for them: a selected, wireframe or outlined mesh is drawn
// element by element, and building the arrays for it would copy the whole mesh on every edit.
TEST(MeshDraw, OnlyPassesDrawingTheArraysBuildThem) {
    struct Case {
        const char* name;
        std::function<void(Na3DViewTPolyMesh&, NaOpenGLFrame&)> set;
        bool usesArrays;
    };
    const std::vector<Case> cases = {
        {"plain", [](Na3DViewTPolyMesh&, NaOpenGLFrame&) {}, true},
        {"selected", [](Na3DViewTPolyMesh& f, NaOpenGLFrame&) { f.setSelected(true); }, false},
        {"frame wireframe", [](Na3DViewTPolyMesh&, NaOpenGLFrame& v) { v.setWireframe(true); },
         false},
        {"wire method", [](Na3DViewTPolyMesh& f, NaOpenGLFrame&) { f.m_drawingMethod = 1; },
         false},
        {"faces with edges", [](Na3DViewTPolyMesh& f, NaOpenGLFrame&) { f.m_drawingMethod = 3; },
         false},
        {"part outline", [](Na3DViewTPolyMesh& f, NaOpenGLFrame&) { f.selectPart(1, true); },
         false},
        {"normal lines",
         [](Na3DViewTPolyMesh&, NaOpenGLFrame& v) { v.m_drawFigureDirection = true; }, false},
    };
    Na3DViewMaterial m(L"m");
    m.setBaseColor(0x0080C0FF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = meshOf(gridTris(2, 2, 0.5, 0.2), &m);
        auto* counting = new CountingArrays(0, f.get(), true);
        delete f->m_drawObject;
        f->m_drawObject = counting;
        Scene s(1.0);
        c.set(*f, *s.frame);
        s.show(*f);
        s.show(*f);
        if (c.usesArrays)
            EXPECT_GT(counting->asked, 0);
        else
            EXPECT_EQ(counting->asked, 0);
    }
}
