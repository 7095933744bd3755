// 3D paint: a paint pick on a NURBS surface, a subdivision surface and a height field of about
// 200,000 triangles each, through the space index and by testing every element; and one pen
// step's trip to the view on a 1024 x 1024 texture, with the changed rectangle sent against the
// whole texture uploaded again.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHField.h"
#include "figures/basic/NaHFieldTexMapping.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/NaBmp.h"
#include "foundation/NaConstants.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaRayIntersect.h"
#include "materials/paint/Na3DPaintKernels.h"
#include "materials/paint/Na3DPaintPicker.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

namespace {

// The picks go down through a point inside every kind's extent 0..40 x 0..40.
const Na3DPoint kTop(23.37, 17.61, 100), kBottom(23.37, 17.61, -100);

// A cubic surface of 43 x 43 control points over 0..42: 40 x 40 spans, 8 x 8 cells each,
// 204,800 triangles.
struct NurbsFixture {
    // Members are destroyed in reverse order, so the picker goes first, then the surface it was
    // built over, and last the texture whose address the surface's mapping holds. Keep this order
    // when adding members.
    NaOpenGLTexture texture;
    std::unique_ptr<Na3DViewNurbsSurface> surface;
    Na3DPaintPicker picker;
    NurbsFixture() {
        const int n = 43, p = 3;
        // Clamped uniform knots, n + p + 1 = 47 of them: i = 0..3 give 0, i = 4..42 give 1..39 and
        // i = 43..46 give 40, which leaves 40 spans each way.
        std::vector<double> knots;
        for (int i = 0; i < n + p + 1; ++i)
            knots.push_back(i <= p ? 0 : i >= n ? n - p : i - p);
        std::vector<Na3DHPoint> net;
        // The first index runs fastest. The height changes with i only and stays within 0.3 of
        // zero, far inside the pick's z range of 100 to -100.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) net.emplace_back(i, j, 0.3 * std::sin(i * 0.5), 1.0);
        surface = std::make_unique<Na3DViewNurbsSurface>(
            new Na3DNurbsSurface(knots, knots, n, n, net, p, p, false, false), nullptr);
        surface->updateDisplayData();
        surface->setTexture(new NaSurfaceTexMapping{0, 0, 1, 1, &texture}, 0);
        picker.build({surface.get()});
    }
};

// A cage of 40 x 40 unit quads shown at level 3: 204,800 display triangles.
struct SubdivFixture {
    NaOpenGLTexture texture;
    std::unique_ptr<Na3DViewSDivSurf> surface;
    Na3DPaintPicker picker;
    SubdivFixture() {
        const int n = 40;
        std::vector<Na3DPoint> points;
        std::vector<std::vector<int>> faces;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) points.emplace_back(i, j, 0.3 * std::sin(i * 0.5));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Each row has n + 1 = 41 points, so the quad at i = 2, j = 1 starts at a = 43 and
                // has corners 43, 44, 85, 84, counter-clockwise seen from +z.
                const int a = j * (n + 1) + i;
                faces.push_back({a, a + 1, a + n + 2, a + n + 1});
            }
        auto* c = new NaSDivSurfFigure(7);
        c->setFaceData(points, faces, {}, {});
        // Has to come before the loop below, which takes its bound from the table's face count.
        c->rebuildIndexTables();
        for (int f = 0; f < c->tableFaceCount(); ++f) {
            // Each face gets an array of its own, as the call below moves it into the cage. Only
            // entry 0 is filled, with the corners (0,0), (1,0), (1,1), (0,1) in the order of the
            // face's points, so every quad carries the whole texture.
            NaSubdivTexArray t(7);
            t[0] = std::make_unique<Na3DSubdivSurface_TexData>(
                Na3DViewSDivSurf::referenceOf(&texture), std::vector<float>{0, 1, 1, 0},
                std::vector<float>{0, 0, 1, 1});
            c->setFaceTexData(std::move(t), f);
        }
        surface = std::make_unique<Na3DViewSDivSurf>();
        // Each level divides a quad in four: 1,600 cage quads become 1,600 x 64 = 102,400 at level
        // 3, two triangles each.
        surface->setLevel(3);
        surface->setGeometry(c);
        surface->setSelected(true);
        picker.build({surface.get()});
    }
};

// A field of 317 x 317 grid points over 0..40: 199,712 triangles.
struct FieldFixture {
    NaOpenGLTexture texture;
    std::unique_ptr<Na3DViewHField> field;
    Na3DPaintPicker picker;
    FieldFixture() {
        const uint32_t n = 317;
        float** g = naNewHeights(n, n);
        for (uint32_t r = 0; r < n; ++r)
            for (uint32_t c = 0; c < n; ++c) g[r][c] = 0.3f * std::sin(c * 0.05f);
        auto* h = new NaHField;
        h->setHeights(g, n, n);
        // 317 points a side leave 316 cells, so the spacing is 40 / 316, about 0.127, and the last
        // point falls on 40. Dividing by n instead would end the field short of the extent the
        // picks assume.
        h->setSize(40.0f / (n - 1), 40.0f / (n - 1));
        field = std::make_unique<Na3DViewHField>();
        field->setGeometry(h);
        field->setTexture(new NaHFieldTexMapping{0, 0, 1, 1, &texture}, 0);
        picker.build({field.get()});
    }
};

// One fixture per type, built at the first call and kept until the program ends. The indexed and
// the exhaustive run of a kind therefore pick on the same surface, and a benchmark function called
// again with more iterations does not build it anew. Callers fetch it before their timed loop, so
// the build is not in the time.
template <class Fixture>
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Times one fixed pick through the index. The inputs never change, so the last result speaks for
// every pass: if it missed, the run is reported as an error, since the time of a miss would say
// nothing about finding a surface.
template <class Fixture>
void pickIndexed(benchmark::State& state) {
    Fixture& f = fixture<Fixture>();
    Na3DPaintPicker::Hit hit;
    bool found = false;
    for (auto _ : state) {
        found = f.picker.pick(hit, kTop, kBottom, 0);
        benchmark::DoNotOptimize(found);
    }
    if (!found) state.SkipWithError("the pick missed the surface");
    state.counters["elements"] = f.picker.elementCount();
}

// Uses the same fixture, end points and last argument as pickIndexed, so the two times differ by
// the search alone.
template <class Fixture>
void pickEveryElement(benchmark::State& state) {
    Fixture& f = fixture<Fixture>();
    Na3DPaintPicker::Hit hit;
    for (auto _ : state) {
        const bool found = f.picker.pickEveryElement(hit, kTop, kBottom, 0);
        benchmark::DoNotOptimize(found);
    }
}

// Each kind has a plain function of its own because the name given to BENCHMARK is the one printed
// and the one --benchmark_filter matches.
void BM_PaintPickNurbs200kIndexed(benchmark::State& s) {
    pickIndexed<NurbsFixture>(s);
}
void BM_PaintPickNurbs200kEveryElement(benchmark::State& s) {
    pickEveryElement<NurbsFixture>(s);
}
void BM_PaintPickSubdiv200kIndexed(benchmark::State& s) {
    pickIndexed<SubdivFixture>(s);
}
void BM_PaintPickSubdiv200kEveryElement(benchmark::State& s) {
    pickEveryElement<SubdivFixture>(s);
}
void BM_PaintPickHeightField200kIndexed(benchmark::State& s) {
    pickIndexed<FieldFixture>(s);
}
// What the walk saves: the nearest of the field's two triangles per grid cell, every one tested.
void BM_PaintPickHeightField200kEveryTriangle(benchmark::State& state) {
    FieldFixture& f = fixture<FieldFixture>();
    const NaHField& h = f.field->field();
    uint32_t cols = 0, rows = 0;
    h.getGridSize(cols, rows);
    // World positions are computed once, row by row, ahead of the timed loop, which then measures
    // triangle tests and not the conversion of heights. Point (c, r) is at r * cols + c.
    std::vector<Na3DPoint> points;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c) points.push_back(h.toWorld(c, r, h.getRow(r)[c]));
    const Na3DPoint direction = kBottom - kTop;
    for (auto _ : state) {
        double best = NaHugeValue;
        // Written as r + 1 < rows because the counts are unsigned: rows - 1 would wrap round to a
        // huge bound for an empty grid.
        for (uint32_t r = 0; r + 1 < rows; ++r)
            for (uint32_t c = 0; c + 1 < cols; ++c) {
                const Na3DPoint& p00 = points[r * cols + c];
                const Na3DPoint& p10 = points[r * cols + c + 1];
                const Na3DPoint& p01 = points[(r + 1) * cols + c];
                const Na3DPoint& p11 = points[(r + 1) * cols + c + 1];
                // Both triangles of a cell share the diagonal p10-p01, so only the third corner
                // changes: p00 for one, p11 for the other.
                for (const Na3DPoint* t : {&p00, &p11}) {
                    double tt, a, b;
                    // The bounds on a and b are tested here and include the edges, so a ray
                    // through the diagonal can hit both triangles; the strict comparison then
                    // keeps the first. With no hit at all best stays at NaHugeValue.
                    if (intersectRayTriangle(tt, a, b, kTop, direction, *t, p10, p01) &&
                        a >= 0 && b >= 0 && a + b <= 1 && tt < best)
                        best = tt;
                }
            }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PaintPickNurbs200kIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPickNurbs200kEveryElement)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPickSubdiv200kIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPickSubdiv200kEveryElement)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPickHeightField200kIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPickHeightField200kEveryTriangle)->Unit(benchmark::kMicrosecond);

// The whole build of the indexes at the tool's start.
void BM_PaintIndexBuildNurbs200k(benchmark::State& state) {
    NurbsFixture& f = fixture<NurbsFixture>();
    for (auto _ : state) {
        // A new picker each pass makes every build start from nothing; the shared fixture lends
        // only its surface. Destroying the picker falls inside the timed loop too.
        Na3DPaintPicker picker;
        picker.build({f.surface.get()});
        benchmark::DoNotOptimize(picker.elementCount());
    }
}
BENCHMARK(BM_PaintIndexBuildNurbs200k)->Unit(benchmark::kMillisecond);

// A square showing a 1024 x 1024 texture in a 512 x 512 frame.
class TexturedSquare : public NaOpenGLFrame_DrawObject {
public:
    explicit TexturedSquare(NaOpenGLTexture* t) : texture(t) {}
    void drawElement(int*, int, bool, bool, bool secondPass, NaOpenGLFrame* frame) override {
        // All drawing is done in the first pass; without this return the square would be drawn
        // twice a frame.
        if (secondPass) return;
        // With lighting off and white as the colour, a texture modulated by the current colour
        // shows its own texels unchanged. Lighting is switched on again at the end for whatever is
        // drawn next.
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        frame->bindTexture(texture);
        frame->setColor(0x00FFFFFF);
        glBegin(GL_QUADS);
        glTexCoord2d(0, 0);
        glVertex3d(0, -1, -1);
        glTexCoord2d(1, 0);
        glVertex3d(0, 1, -1);
        glTexCoord2d(1, 1);
        glVertex3d(0, 1, 1);
        glTexCoord2d(0, 1);
        glVertex3d(0, -1, 1);
        glEnd();
        frame->bindTexture(nullptr);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
    }
    // The square lies in the plane x = 0, so its box has no thickness in x. The maxima come before
    // the minima in the argument list.
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        *maxX = *minX = 0;
        *maxY = *maxZ = 1;
        *minY = *minZ = -1;
    }
    // Not owned: it points at the texture in paintStep, which is declared before the square and so
    // outlives it.
    NaOpenGLTexture* texture;
};

// One pen step: a dab of width 10 painted, its 13 x 13 rectangle sent to the frame (or the
// texture marked for a whole upload) and the frame drawn.
void paintStep(benchmark::State& state, bool rectangle) {
    NaBmp image(1024, 1024);
    image.fillRect(255, 255, 255, 0, 1023, 0, 1023);
    NaOpenGLTexture texture(image);
    TexturedSquare square(&texture);
    std::unique_ptr<NaOpenGLFrame> frame = benchFrameShowing(&square);
    if (!frame) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    frame->setMaterialTextures({&texture});
    // One frame is drawn before the loop so that the work of a first draw is not charged to the
    // first step.
    frame->drawNow();
    Na3DPaintKernels k;
    k.penWidth = 10;
    std::vector<uint8_t> bgr(13 * 13 * 3);
    int x = 20;
    for (auto _ : state) {
        // The dab moves 3 texels a step, from 23 up to 1001, and then starts again at 20. The
        // rectangle x - 6 .. x + 6 thus covers 14 to 1007 at the extremes and never leaves the
        // 1024 texels.
        x = x >= 1000 ? 20 : x + 3;
        k.paintDab(x, 512, &texture, 1);
        if (rectangle) {
            uint8_t* out = bgr.data();
            // Reads the painted texels back from the texture's own image, rows 506 to 518 being
            // 512 - 6 to 512 + 6. Blue is stored first, hence the reversed out indexes. This copy
            // belongs to the cost of the rectangle way and is timed with it.
            for (int yy = 506; yy <= 518; ++yy)
                for (int xx = x - 6; xx <= x + 6; ++xx, out += 3)
                    texture.image()->getPixel(out[2], out[1], out[0], uint32_t(xx), uint32_t(yy));
            frame->updateTextureRect(&texture, x - 6, 506, 13, 13, bgr.data());
        } else {
            // Here the next draw has 1,048,576 texels to send, against 169 for the rectangle. The
            // dab itself is the same in both ways.
            frame->invalidateTexture(&texture);
        }
        frame->drawNow();
    }
}

void BM_PaintStep1024TextureRectangle(benchmark::State& s) {
    paintStep(s, true);
}
void BM_PaintStep1024TextureWholeUpload(benchmark::State& s) {
    paintStep(s, false);
}
BENCHMARK(BM_PaintStep1024TextureRectangle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintStep1024TextureWholeUpload)->Unit(benchmark::kMillisecond);

}  // namespace

