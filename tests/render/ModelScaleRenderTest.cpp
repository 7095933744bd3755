// The ray tracer renders a model alike whatever units it is drawn in: the small sensor housing
// (4.7 mm drawn in metres) with a ball, a rod and a faceted ball beside it on a mirroring floor,
// under a point light and a parallel light, from a camera placed with the model, at 1/1000 to
// 10^6 times its size. Every picture is the picture at unit size: the rays' starts, the parts'
// own tests, the normals and the boxes of the acceleration structures judge lengths against the
// model, not against a fixed length. Global illumination lights a room alike wherever it lies:
// at the origin, far out and at survey coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "NaRenderTestSupport.h"
#include "common/NaScaleFixtures.h"
#include "figures/basic/NaLightFigure.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"

namespace {

const Na3DPoint kCentre(0.0213, -0.0117, 0.0045);  // the housing's base, in metres

// A ball of 320 facets (an icosahedron divided twice), built at 100 times its size (where any
// mesh locks) and brought to `scale` by the figure's own transform.
Na3DViewTPolyMesh* facetedBall(Na3DViewMaterial* material, const Na3DPoint& centre, double radius,
                               double scale) {
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<Na3DPoint> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<Na3DPoint, 3>> faces;
    const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                          {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                          {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                          {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (const auto& i : f) faces.push_back({v[size_t(i[0])], v[size_t(i[1])], v[size_t(i[2])]});
    for (int level = 0; level < 2; ++level) {
        std::vector<std::array<Na3DPoint, 3>> finer;
        for (const auto& a : faces) {
            const Na3DPoint m01 = (a[0] + a[1]) * 0.5, m12 = (a[1] + a[2]) * 0.5,
                            m20 = (a[2] + a[0]) * 0.5;
            finer.push_back({a[0], m01, m20});
            finer.push_back({a[1], m12, m01});
            finer.push_back({a[2], m20, m12});
            finer.push_back({m01, m12, m20});
        }
        faces.swap(finer);
    }
    const double built = 100;
    auto* solid = new NaTPolyMesh;
    for (const auto& a : faces) {
        Na3DPoint p[3];
        for (int k = 0; k < 3; ++k) p[k] = (centre + a[size_t(k)].normalized() * radius) * built;
        solid->addTriangle(Na3DTriangle(p[0], p[1], p[2]), 0);
    }
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setGeometry(solid);
    mesh->setMaterial(material);
    Na3DTMatrix m;
    setScaleMatrix(m, scale / built, scale / built, scale / built);
    mesh->transform(m);
    return mesh;
}

// The scene at `scale` times its size in metres, rendered 96 x 72.
std::vector<double> renderAt(double scale) {
    natest::Scene s;
    auto* grey = s.material(0xB0B0B0, 0x202020, 0x404040);
    auto* red = s.material(0x3030D0, 0x100040, 0xFFFFFF);
    auto* blue = s.material(0xD03030, 0x401010);
    auto* floor = s.material(0x80A080, 0x102010);
    floor->m_reflectivity = 0.3;
    for (const Na3DTriangle& t : na_scale::scaled(na_scale::smallPart(), scale))
        s.add(new Na3DViewTriangle(t, grey));
    const double z = kCentre.z - 0.0004;
    const double r = 0.012;
    s.quad((kCentre + Na3DPoint(-r, -r, 0)) * scale, (kCentre + Na3DPoint(r, -r, 0)) * scale,
           (kCentre + Na3DPoint(r, r, 0)) * scale, (kCentre + Na3DPoint(-r, r, 0)) * scale, floor);
    for (auto& f : s.figures)
        if (auto* tri = dynamic_cast<Na3DViewTriangle*>(f.get());
            tri && tri->getMaterial() == floor)
            tri->transform([&] {
                Na3DTMatrix m;
                setTranslateMatrix(m, 0, 0, (z - kCentre.z) * scale);
                return m;
            }());
    auto* ball =
        s.add(new Na3DViewPoint((kCentre + Na3DPoint(-0.0045, 0.002, 0.0011)) * scale, red));
    ball->setRadius(float(0.0015 * scale));
    auto* rod =
        s.add(new Na3DViewSegment(Na3DSegment((kCentre + Na3DPoint(0.003, 0.0045, 0.0002)) * scale,
                                              (kCentre + Na3DPoint(0.005, -0.004, 0.0002)) * scale),
                                  blue));
    rod->setRadius(float(0.0005 * scale));
    s.add(facetedBall(red, kCentre + Na3DPoint(0.0005, 0.0055, 0.0012), 0.0016, scale));
    Na3DViewLight* lamp = s.light(
        NaLightFigure::kPoint, (kCentre + Na3DPoint(0.006, -0.009, 0.014)) * scale, 0xFFFFFF, 0.8);
    lamp->light().m_attenuate = false;
    Na3DViewLight* sun = s.light(NaLightFigure::kParallel, Na3DPoint(), 0xFFFFFF, 0.5);
    sun->light().m_direction = Na3DPoint(-0.4, 0.7, -1);
    natest::PinholeCamera cam;
    cam.eye = (kCentre + Na3DPoint(0.004, -0.015, 0.011)) * scale;
    cam.forward = kCentre * scale + Na3DPoint(0, 0, 0.0008 * scale) - cam.eye;
    cam.up = Na3DPoint(0, 0, 1);
    cam.fovY = 45;
    cam.width = 96;
    cam.height = 72;
    cam.nearDistance = 0.001 * scale;
    cam.farDistance = 0.1 * scale;
    NaRayTrace& rt = s.build(cam, [](NaRayTrace& t) { t.maxDepth = 2; });
    return natest::render(rt, cam.width, cam.height);
}

// The large site (10 km drawn in millimetres, at survey coordinates) at `scale` times, with a
// mirroring ball and a rod on it, under the sun and a lamp, seen from above one corner, 96 x 72.
std::vector<double> renderSiteAt(double scale) {
    natest::Scene s;
    auto* ground = s.material(0x70A090, 0x102018, 0x202020);
    auto* red = s.material(0x3030D0, 0x100040, 0xFFFFFF);
    red->m_reflectivity = 0.4;
    auto* blue = s.material(0xD03030, 0x401010);
    const std::vector<Na3DTriangle> site = na_scale::scaled(na_scale::largeSite(), scale);
    for (const Na3DTriangle& t : site) s.add(new Na3DViewTriangle(t, ground));
    const Na3DPoint centre(3.24e7 + 5e6, 1.13e7 + 5e6, 1.4e5);  // above the middle, in mm
    auto* ball = s.add(new Na3DViewPoint((centre + Na3DPoint(-5e5, 2e5, 4e5)) * scale, red));
    ball->setRadius(float(5e5 * scale));
    auto* rod = s.add(new Na3DViewSegment(Na3DSegment((centre + Na3DPoint(1e6, -2e6, 1e5)) * scale,
                                                      (centre + Na3DPoint(2e6, 2e6, 3e5)) * scale),
                                          blue));
    rod->setRadius(float(1.5e5 * scale));
    Na3DViewLight* lamp =
        s.light(NaLightFigure::kPoint, (centre + Na3DPoint(3e6, -4e6, 6e6)) * scale, 0xFFFFFF, 0.7);
    lamp->light().m_attenuate = false;
    Na3DViewLight* sun = s.light(NaLightFigure::kParallel, Na3DPoint(), 0xFFFFFF, 0.5);
    sun->light().m_direction = Na3DPoint(0.5, 0.6, -1);
    natest::PinholeCamera cam;
    cam.eye = (centre + Na3DPoint(-6e6, -9e6, 7e6)) * scale;
    cam.forward = centre * scale - cam.eye;
    cam.up = Na3DPoint(0, 0, 1);
    cam.fovY = 50;
    cam.width = 96;
    cam.height = 72;
    cam.nearDistance = 1e5 * scale;
    cam.farDistance = 1e8 * scale;
    NaRayTrace& rt = s.build(cam, [](NaRayTrace& t) { t.maxDepth = 2; });
    return natest::render(rt, cam.width, cam.height);
}

// Pixels whose channels differ by more than 3 levels of 255.
int differingPixels(const std::vector<double>& a, const std::vector<double>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        bool differs = false;
        for (size_t k = 0; k < 3; ++k)
            differs = differs || std::abs(natest::toByte(a[i + k]) - natest::toByte(b[i + k])) > 3;
        n += differs;
    }
    return n;
}

// The test room with photon maps and the irradiance cache, moved by `place` with its camera,
// rendered 64 x 48 on one thread.
std::vector<double> litRoomAt(const Na3DPoint& place) {
    natest::Scene s;
    natest::cornellRoom(s, 4, 2);
    Na3DTMatrix move;
    setTranslateMatrix(move, place.x, place.y, place.z);
    for (auto& f : s.figures) f->transform(move);
    natest::PinholeCamera cam = natest::roomCamera(64, 48);
    cam.eye = cam.eye + place;
    NaRayTrace& rt = s.build(cam, [](NaRayTrace& r) {
        r.globalIllumination = true;
        r.setPhotonCount(40000);
        r.gatherDivisions = 6;
        r.setIrradianceCacheSize(4000);
    });
    natest::photonPass(rt, 1);
    return natest::render(rt, cam.width, cam.height);
}

// The mean of the channels over the rows top .. bottom - 1 (all of them: the whole picture).
double meanOfRows(const std::vector<double>& image, int width, int top, int bottom) {
    double sum = 0;
    for (size_t i = size_t(top) * size_t(width) * 3; i < size_t(bottom) * size_t(width) * 3; ++i)
        sum += image[i];
    return sum / (double(bottom - top) * width * 3);
}

}  // namespace

// The photons and the cache's values keep their positions in floats taken from the scene, not
// from the origin: a room far out, where a float of its coordinates is coarser than the room's
// details, is lit as it is at the origin. The pictures differ in their noise only (the random
// numbers of a cache value are keyed by its point, which moves): in this room it moves the whole
// picture's brightness by 0.5 % at most and that of the top rows (the ceiling, which only
// indirect light reaches) by 4 % at most, whether the room is moved far or by a few units.
// Positions in floats of the world's coordinates left the room at 5e6 half as bright, its ceiling
// black.
TEST(ModelScaleRender, IndirectLightIsAlikeFarFromTheOrigin) {
    const std::vector<double> home = litRoomAt(Na3DPoint());
    natest::saveArtifact(home, 64, 48, "far_lit_room_origin");
    const double whole = meanOfRows(home, 64, 0, 48), ceiling = meanOfRows(home, 64, 0, 6);
    ASSERT_GT(ceiling, 0.02);  // lit, and by indirect light alone
    for (const na_scale::ModelPlace& place : na_scale::kModelPlaces) {
        const std::vector<double> far = litRoomAt(place.offset);
        std::string name = place.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        natest::saveArtifact(far, 64, 48, "far_lit_room_" + name);
        EXPECT_NEAR(meanOfRows(far, 64, 0, 48), whole, 0.02 * whole) << name;
        EXPECT_NEAR(meanOfRows(far, 64, 0, 6), ceiling, 0.08 * ceiling) << name;
    }
}

TEST(ModelScaleRender, TheSmallPartRendersAlikeAtEverySize) {
    const std::vector<double> unit = renderAt(1);
    // The picture shows the scene: lit pixels of the housing, the ball and the floor.
    int lit = 0;
    for (size_t i = 0; i < unit.size(); i += 3) lit += unit[i] + unit[i + 1] + unit[i + 2] > 0.3;
    ASSERT_GT(lit, 96 * 72 / 2);
    natest::saveArtifact(unit, 96, 72, "model_scale_1");
    for (const double scale : na_scale::kModelScales) {
        if (scale == 1) continue;
        const std::vector<double> picture = renderAt(scale);
        natest::saveArtifact(picture, 96, 72, "model_scale_" + std::to_string(scale));
        // Silhouettes may fall a rounding apart.
        EXPECT_LE(differingPixels(picture, unit), 96 * 72 / 200) << "at " << scale << " times";
    }
}

TEST(ModelScaleRender, TheLargeSiteRendersAlikeAtEverySize) {
    const std::vector<double> unit = renderSiteAt(1);
    natest::saveArtifact(unit, 96, 72, "site_scale_1");
    int lit = 0;
    for (size_t i = 0; i < unit.size(); i += 3) lit += unit[i] + unit[i + 1] + unit[i + 2] > 0.3;
    ASSERT_GT(lit, 96 * 72 / 3);
    for (const double scale : na_scale::kModelScales) {
        if (scale == 1) continue;
        const std::vector<double> picture = renderSiteAt(scale);
        natest::saveArtifact(picture, 96, 72, "site_scale_" + std::to_string(scale));
        EXPECT_LE(differingPixels(picture, unit), 96 * 72 / 200) << "at " << scale << " times";
    }
}
