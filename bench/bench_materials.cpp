// Materials and textures: a 128 x 128 material preview (one core, without plug-ins and with the
// sample noise effect loaded from the "FunctionalMaterials" folder beside this executable), the
// previews of a list of 200 materials, and the texture coordinates of a 10^6-triangle mesh
// placed in parallel projection and on a sphere.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cstring>
#include <memory>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaTriangleTexCoords.h"
#include "materials/material/NaMaterialPreview.h"
#include "materials/paint/Na3DPaintPicker.h"
#include "materials/plugins/NaFunctionalPluginRegistry.h"
#include "materials/texture/NaTextureCoordinates.h"
#include "mesh/NaTPolyMesh.h"

namespace {

Na3DViewMaterial redMaterial() {
    Na3DViewMaterial m(L"red");
    m.m_diffuseColor = 0x000080;
    m.m_specularColor = 0xFFFFFF;
    m.m_shininess = 40;
    return m;
}

void BM_MaterialPreview128(benchmark::State& state) {
    Na3DViewMaterial::setPreviewRenderer(&naRenderMaterialPreview);
    const Na3DViewMaterial m = redMaterial();
    NaBmp image(128, 128);
    for (auto _ : state) {
        m.renderPreviewImage(image);
        benchmark::DoNotOptimize(image.pixels);
    }
}
BENCHMARK(BM_MaterialPreview128)->Unit(benchmark::kMillisecond);

// The same preview with the sample material effect (noise on the diffuse colour) bound to the
// material: the plug-in is called for every sphere pixel.
void BM_MaterialPreview128NoiseEffect(benchmark::State& state) {
    Na3DViewMaterial::setPreviewRenderer(&naRenderMaterialPreview);
    naInstallFunctionalPluginLibraries();
    Na3DViewMaterial m = redMaterial();
    NaBmp plain(128, 128);
    m.renderPreviewImage(plain);
    auto* effect = new NaBqmManager();
    if (!effect->attachByKey(L"velmora.noise")) {
        delete effect;
        state.SkipWithError("no noise plug-in in FunctionalMaterials beside the executable");
        return;
    }
    m.addFunctionalMaterial(effect);
    NaBmp image(128, 128);
    m.renderPreviewImage(image);
    if (std::memcmp(image.pixels, plain.pixels, size_t(plain.rowBytes) * plain.height) == 0) {
        state.SkipWithError("the preview did not change with the effect");
        return;
    }
    for (auto _ : state) {
        m.renderPreviewImage(image);
        benchmark::DoNotOptimize(image.pixels);
    }
}
BENCHMARK(BM_MaterialPreview128NoiseEffect)->Unit(benchmark::kMillisecond);

// What the material list renders when it fills its rows: 200 previews of its 70 x 70 images.
void BM_MaterialListPreviews200(benchmark::State& state) {
    Na3DViewMaterial::setPreviewRenderer(&naRenderMaterialPreview);
    std::vector<Na3DViewMaterial> materials;
    for (int i = 0; i < 200; ++i) {
        materials.push_back(redMaterial());
        materials.back().m_diffuseColor = static_cast<uint32_t>(i * 0x010305);
    }
    for (auto _ : state) {
        for (const Na3DViewMaterial& m : materials) {
            NaBmp image(70, 70);
            m.renderPreviewImage(image);
            benchmark::DoNotOptimize(image.pixels);
        }
    }
}
BENCHMARK(BM_MaterialListPreviews200)->Unit(benchmark::kMillisecond);

// A 1000 x 500 grid of squares (two triangles each) in the plane z = 0.
NaTPolyMesh* millionTriangles() {
    const int nu = 1000, nv = 500;
    return benchGridMesh(nu, nv, [](int i, int j) {
        return Na3DPoint(-1 + 2.0 * i / nu, -1 + 2.0 * j / nv, 0.1 * ((i + j) % 7));
    });
}

void placeOnMillionTriangles(benchmark::State& state, int method) {
    CTalvixDoc doc;
    Na3DViewTPolyMesh mesh;
    mesh.setGeometry(millionTriangles());
    NaOpenGLTexture texture;
    NaTextureTargets targets{{&mesh}, {{}}};
    NaTexturePlacementSettings s;
    s.method = method;
    Na3DTMatrix identity;
    setIdentityMatrix(identity);
    const NaTextureFrame frame =
        naTextureFrame(s.direction, 0, identity, identity, identity, identity);
    for (auto _ : state) {
        const bool written = naApplyTexturePlacement(doc, targets, s, &texture, frame);
        benchmark::DoNotOptimize(written);
    }
    state.counters["triangles"] = mesh.getTriangleCount();
}

void BM_TextureCoordinatesMillionTrianglesParallel(benchmark::State& state) {
    placeOnMillionTriangles(state, 0);
}
BENCHMARK(BM_TextureCoordinatesMillionTrianglesParallel)->Unit(benchmark::kMillisecond);

void BM_TextureCoordinatesMillionTrianglesSphere(benchmark::State& state) {
    placeOnMillionTriangles(state, 2);
}
BENCHMARK(BM_TextureCoordinatesMillionTrianglesSphere)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A paint pick on a 200,000-triangle textured mesh: the space index against testing every
// triangle, for the same ray through the middle of the mesh.
struct PaintPickFixture {
    Na3DViewTPolyMesh mesh;
    NaOpenGLTexture texture;
    Na3DPaintPicker picker;
    PaintPickFixture() {
        // 2 x 400 x 250 triangles in the plane z = 0
        mesh.setGeometry(benchGridMesh(400, 250, [](int i, int j) { return Na3DPoint(i, j, 0.0); }));
        auto* list = new Na3DViewTPolyMesh::TexList;
        for (int t = 0; t < mesh.getTriangleCount(); ++t) {
            auto* r = new NaTriangleTexCoords();
            r->texture = &texture;
            list->push_back(r);
        }
        mesh.setTexCoords(list, 0);
        mesh.setSelected(true);
        picker.build({&mesh});
    }
};

PaintPickFixture& paintPickFixture() {
    static PaintPickFixture f;
    return f;
}

void BM_PaintPick200kTrianglesIndexed(benchmark::State& state) {
    PaintPickFixture& f = paintPickFixture();
    Na3DPaintPicker::Hit hit;
    for (auto _ : state) {
        const bool found =
            f.picker.pick(hit, Na3DPoint(200.3, 125.6, 100), Na3DPoint(200.3, 125.6, -100), 0);
        benchmark::DoNotOptimize(found);
    }
    state.counters["triangles"] = f.picker.elementCount();
}
BENCHMARK(BM_PaintPick200kTrianglesIndexed)->Unit(benchmark::kMicrosecond);

void BM_PaintPick200kTrianglesEveryTriangle(benchmark::State& state) {
    PaintPickFixture& f = paintPickFixture();
    Na3DPaintPicker::Hit hit;
    for (auto _ : state) {
        const bool found = f.picker.pickEveryElement(hit, Na3DPoint(200.3, 125.6, 100),
                                                     Na3DPoint(200.3, 125.6, -100), 0);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PaintPick200kTrianglesEveryTriangle)->Unit(benchmark::kMicrosecond);

}  // namespace
