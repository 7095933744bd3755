// A mesh sphere of the add dialog (a triangle mesh of 12 by 12 facets) given the sphere's own
// normals at its corners renders as smoothly as the analytic sphere of a point figure: over the
// lit part of the sphere the luminance changes without steps from facet to facet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/NaAppSettings.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaBmp.h"
#include "render/NaRenderDriver.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/NaAddPlacement.h"
#include "tools/add/NaMeshPrimitiveFields.h"
#include "tools/add/NaMeshPrimitives.h"

namespace {

// The sphere of the fields as the add dialog makes it, its corners then given the sphere's own
// normals (the generator's, exact): these tests look at how the renderer shades along exact
// corner normals. (The dialog itself keeps the normals the mesh computes from its triangles, as
// opening a saved document does.)
void addMeshSphere(CTalvixDoc& doc, Na3DViewMaterial* material, const NaSphereFields& f,
                   const NaPlacement& place) {
    NaTriangleList exact;
    naGenerateSphere(f, place, exact);
    NaMeshAddOptions options;
    options.undoName = L"球の追加";
    std::wstring message;
    Na3DViewTPolyMesh* mesh = naAddMeshFigure(
        doc, material, options, [&](NaTriangleSink& sink) { naGenerateSphere(f, place, sink); },
        message);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(exact.normals.size(), 3 * static_cast<size_t>(mesh->getTriangleCount()));
    std::vector<float> normals;
    for (const Na3DPoint& n : exact.normals)
        for (double c : {n.x, n.y, n.z}) normals.push_back(static_cast<float>(c));
    mesh->meshDrawObject()->setNormalCache(std::move(normals));
}

// A red sphere of radius 10 at the origin (a mesh as "球の追加" makes it, or a point with that
// radius), a white floor below it and a point light above, rendered at the default settings.
NaBmp renderRedSphere(bool asMesh) {
    CTalvixDoc doc;
    auto* red = doc.GetMaterialByColor(0x0000FF, true, false);
    auto* white = doc.GetMaterialByColor(0xFFFFFF, true, false);
    if (asMesh) {
        NaSphereFields f;
        f.radius = 10;
        addMeshSphere(doc, red, f, naIdentityPlacement());
    } else {
        auto* ball = new Na3DViewPoint(Na3DPoint(0, 0, 0), red);
        ball->setRadius(10);
        doc.m_figures.push_back(ball);
    }
    doc.m_figures.push_back(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(-60, -60, -10), Na3DPoint(60, -60, -10), Na3DPoint(0, 60, -10)),
        white));
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(20, 10, 40), 0xFFFFFF, 1.0, 2));

    NaAppSettings app;
    app.resetToDefaults(2);
    NaRenderSettings settings = app.render;
    NaRenderDriver driver(settings);
    EXPECT_TRUE(driver.setImageSize(160, 120));
    NaRenderViewSetup view;
    view.camera.setViewport(160, 120);
    view.camera.setTarget(Na3DPoint(0, 0, 0), 12, true);
    view.editingLightDirection = Na3DPoint(-1, 0, -1);
    EXPECT_TRUE(driver.renderNow(&doc, view, {0, 0, 160, 120}));
    return driver.image();
}

// How many pixels of the lit sphere (clearly red, and lit: red above 110) have a second
// difference of luminance along their scan line above `limit`, with the scan line's four
// nearest neighbours on the lit sphere too; and how many were looked at.
struct Steps {
    int steep = 0, looked = 0;
};

Steps stepsOverLitSphere(const NaBmp& image, double limit) {
    auto luminance = [&](int x, int y) {
        uint8_t r, g, b;
        image.getPixel(r, g, b, x, y);
        return 0.299 * r + 0.587 * g + 0.114 * b;
    };
    auto lit = [&](int x, int y) {
        uint8_t r, g, b;
        image.getPixel(r, g, b, x, y);
        return r > 110 && r > 2 * g + 20;
    };
    Steps s;
    for (int y = 0; y < int(image.height); ++y)
        for (int x = 2; x + 2 < int(image.width); ++x) {
            bool inside = true;
            for (int k = -2; k <= 2; ++k) inside = inside && lit(x + k, y);
            if (!inside) continue;
            ++s.looked;
            const double d2 = luminance(x - 1, y) - 2 * luminance(x, y) + luminance(x + 1, y);
            if (std::fabs(d2) > limit) ++s.steep;
        }
    return s;
}

// The same sphere, matte (a highlight on 12 x 12 facets shows them by the interpolated normals
// alone, as in any renderer), at 320 x 240, under the point light and the editing light, whose
// lit half ends across the point light's disc.
NaBmp renderMatteSphere(bool asMesh, const Na3DPoint& editingLight, bool globalIllumination) {
    CTalvixDoc doc;
    auto* red = doc.GetMaterialByColor(0x0000FF, true, false);
    red->m_specularColor = 0;
    auto* white = doc.GetMaterialByColor(0xFFFFFF, true, false);
    if (asMesh) {
        NaSphereFields f;
        f.radius = 10;
        addMeshSphere(doc, red, f, naIdentityPlacement());
    } else {
        auto* ball = new Na3DViewPoint(Na3DPoint(0, 0, 0), red);
        ball->setRadius(10);
        doc.m_figures.push_back(ball);
    }
    doc.m_figures.push_back(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(-60, -60, -10), Na3DPoint(60, -60, -10), Na3DPoint(0, 60, -10)),
        white));
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(20, 10, 40), 0xFFFFFF, 1.0, 2));

    NaAppSettings app;
    app.resetToDefaults(2);
    NaRenderSettings settings = app.render;
    EXPECT_TRUE(settings.editingLight);
    settings.globalIllumination = globalIllumination;
    NaRenderDriver driver(settings);
    EXPECT_TRUE(driver.setImageSize(320, 240));
    NaRenderViewSetup view;
    view.camera.setViewport(320, 240);
    view.camera.setTarget(Na3DPoint(0, 0, 0), 12, true);
    view.editingLightDirection = editingLight;
    EXPECT_TRUE(driver.renderNow(&doc, view, {0, 0, 320, 240}));
    return driver.image();
}

// The largest and the mean second difference of luminance along the rows and the columns,
// over the pixels of the lit sphere whose two neighbours on either side, in both directions,
// are on the lit sphere too.
struct Smoothness {
    double largest = 0, mean = 0;
    int looked = 0;
};

Smoothness smoothnessOverLitSphere(const NaBmp& image) {
    auto luminance = [&](int x, int y) {
        uint8_t r, g, b;
        image.getPixel(r, g, b, x, y);
        return 0.299 * r + 0.587 * g + 0.114 * b;
    };
    auto lit = [&](int x, int y) {
        uint8_t r, g, b;
        image.getPixel(r, g, b, x, y);
        return r > 110 && r > 2 * g + 20;
    };
    Smoothness s;
    double sum = 0;
    for (int y = 2; y + 2 < int(image.height); ++y)
        for (int x = 2; x + 2 < int(image.width); ++x) {
            bool inside = true;
            for (int k = -2; k <= 2; ++k) inside = inside && lit(x + k, y) && lit(x, y + k);
            if (!inside) continue;
            ++s.looked;
            for (const double d :
                 {luminance(x - 1, y) - 2 * luminance(x, y) + luminance(x + 1, y),
                  luminance(x, y - 1) - 2 * luminance(x, y) + luminance(x, y + 1)}) {
                s.largest = std::max(s.largest, std::fabs(d));
                sum += std::fabs(d);
            }
        }
    if (s.looked) s.mean = sum / (2.0 * s.looked);
    return s;
}

}  // namespace

// The shadow segments of a smoothly shaded mesh start on the smooth surface its corner normals
// describe: from the flat facets, the points near the edge of the editing light's lit half were
// shadowed by the facets around them, in patches of the facets' shape.
TEST(SmoothShading, AMeshSphereUnderTheEditingLightShowsNoFacetPatches) {
    const Na3DPoint editingLights[] = {
        {0.3, -1, -0.2}, {1, -1, -0.5}, {0.5, 0.5, -0.7}, {-1, -1, -1}};
    for (const Na3DPoint& d : editingLights) {
        SCOPED_TRACE(::testing::Message() << "editing light " << d.x << " " << d.y << " " << d.z);
        const Smoothness analytic = smoothnessOverLitSphere(renderMatteSphere(false, d, false));
        const Smoothness mesh = smoothnessOverLitSphere(renderMatteSphere(true, d, false));
        ASSERT_GT(analytic.looked, 10000);
        ASSERT_GT(mesh.looked, 10000);
        EXPECT_LE(mesh.largest, 1.5 * analytic.largest)
            << mesh.largest << " against " << analytic.largest;
    }
}

// With global illumination the irradiance cache judges its values against the interpolated
// normal: against the facets' own normals, each row of facets took values of its own and the
// indirect light changed in steps from row to row. (The cache's interpolation leaves a little
// noise on either sphere, so the mean is compared here.)
TEST(SmoothShading, AMeshSphereWithGlobalIlluminationShowsNoFacetBands) {
    const Na3DPoint editingLights[] = {{0.3, -1, -0.2}, {0.5, 0.5, -0.7}};
    for (const Na3DPoint& d : editingLights) {
        SCOPED_TRACE(::testing::Message() << "editing light " << d.x << " " << d.y << " " << d.z);
        const Smoothness analytic = smoothnessOverLitSphere(renderMatteSphere(false, d, true));
        const Smoothness mesh = smoothnessOverLitSphere(renderMatteSphere(true, d, true));
        ASSERT_GT(analytic.looked, 10000);
        ASSERT_GT(mesh.looked, 10000);
        EXPECT_LE(mesh.mean, 1.3 * analytic.mean) << mesh.mean << " against " << analytic.mean;
    }
}

TEST(SmoothShading, AMeshSphereShadesAsSmoothlyAsTheAnalyticSphere) {
    const Steps analytic = stepsOverLitSphere(renderRedSphere(false), 2.5);
    const Steps mesh = stepsOverLitSphere(renderRedSphere(true), 2.5);
    // Both show most of the sphere lit; the highlight's own curvature gives the analytic sphere
    // a few steep pixels. Darker or brighter facets would add steps along every facet border.
    ASSERT_GT(analytic.looked, 3000);
    ASSERT_GT(mesh.looked, 3000);
    EXPECT_LE(mesh.steep, 2 * analytic.steep + 10)
        << mesh.steep << " of " << mesh.looked << " pixels against " << analytic.steep << " of "
        << analytic.looked;
}
