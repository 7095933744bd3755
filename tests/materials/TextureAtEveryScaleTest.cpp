// Texture placements on a part drawn at every size users draw at (na_scale::kModelScales): the
// parallel, cylinder and sphere mappings give the same coordinates on the part drawn in metres
// as on the same part drawn a million times larger.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "common/NaScaleFixtures.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaTriangleTexCoords.h"
#include "materials/texture/NaTextureCoordinates.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace texture_at_every_scale_test_file {

// The side wall of a housing 4.7 mm across and 1.2 mm high in metres, at an assembly position,
// as 96 triangle figures; mapped around its own axis.
TEST(TexturePlacementAtEveryScale, PartsGetTheSameCoordinatesAtEverySize) {
    const Na3DPoint centre(0.0213, -0.0117, 0.0045);
    const int sectors = 48;
    for (int method : {0, 1, 2}) {
        std::vector<float> atOne;
        for (double s : na_scale::kModelScales) {
            SCOPED_TRACE("method " + std::to_string(method) + " at " + std::to_string(s));
            CTalvixDoc doc;
            NaOpenGLTexture texture;
            std::vector<std::unique_ptr<Na3DViewTriangle>> wall;
            NaTextureTargets targets;
            // Half a sector off the seam of the cylinder and the sphere.
            auto at = [&](int k, double z) {
                const double a = 2 * M_PI * (k + 0.5) / sectors;
                return (centre + Na3DPoint(2.35e-3 * std::cos(a), 2.35e-3 * std::sin(a), z)) * s;
            };
            for (int k = 0; k < sectors; ++k) {
                // Each sector's two triangles.
                wall.push_back(std::make_unique<Na3DViewTriangle>(
                    Na3DTriangle(at(k, 0), at(k + 1, 0), at(k + 1, 1.2e-3)), nullptr));
                wall.push_back(std::make_unique<Na3DViewTriangle>(
                    Na3DTriangle(at(k, 0), at(k + 1, 1.2e-3), at(k, 1.2e-3)), nullptr));
            }
            for (auto& t : wall) {
                targets.figures.push_back(t.get());
                targets.parts.emplace_back();
            }
            NaTexturePlacementSettings settings;
            settings.method = method;
            const Na3DPoint reference = (centre + Na3DPoint(0, 0, 0.6e-3)) * s;
            settings.referenceX = static_cast<float>(reference.x);
            settings.referenceY = static_cast<float>(reference.y);
            settings.referenceZ = static_cast<float>(reference.z);
            Na3DTMatrix identity;
            setIdentityMatrix(identity);
            const NaTextureFrame frame =
                naTextureFrame(L"Ｚ軸正から", 0, identity, identity, identity, identity);
            ASSERT_TRUE(naApplyTexturePlacement(doc, targets, settings, &texture, frame));
            std::vector<float> uv;
            for (auto& t : wall) {
                const NaTriangleTexCoords* r = t->ownMapping();
                ASSERT_NE(r, nullptr);
                for (int c = 0; c < 3; ++c) {
                    uv.push_back(r->u[c]);
                    uv.push_back(r->v[c]);
                }
            }
            if (atOne.empty()) atOne = uv;
            ASSERT_EQ(uv.size(), atOne.size());
            // The reference point is held in single precision: a shift of the box by its
            // rounding, a few millionths of the part, is all that may differ.
            float worst = 0;
            for (size_t k = 0; k < uv.size(); ++k)
                worst = std::max(worst, std::fabs(uv[k] - atOne[k]));
            EXPECT_LT(worst, 1e-3f);
        }
    }
}

}  // namespace texture_at_every_scale_test_file
