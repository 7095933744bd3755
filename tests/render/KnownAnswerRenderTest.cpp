// Renders whose every pixel is known from the scene's geometry and the shading formulas: a
// diffuse sphere under a point light over a floor, a mirror showing an emitting triangle, and a
// glass sphere over an emitting checkerboard. One thread; the pictures go to build/artifacts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NaRenderTestSupport.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/NaLightFigure.h"
#include "foundation/NaRayIntersect.h"
#include "render/NaRTMaterial.h"

using natest::PinholeCamera;
using natest::Scene;

namespace {

// Checks the ray tracer against pictures worked out independently. The first three tests build a
// scene and camera, render the image, then follow every pixel's ray again with the small geometry
// helpers here and compare the colours within kByte, one step of an 8-bit channel. Pixels too
// close to an edge are skipped, because rounding could put them on either side, and counters at
// the end prove that enough pixels were still compared. The last two tests cover limits instead:
// nothing to hit, an image of zero width, and light strengths far beyond float range.
constexpr double kByte = 1.0 / 255.0;

// Channel 0 is the low byte, so 0x3080E0 gives 224/255 for channel 0 and 48/255 for channel 2. The
// product is formed in float and only then widened; the shadowed floor is compared almost bit for
// bit, so computing it in double would change the expected value.
double colorByte(uint32_t packed, int channel) {
    return double(float((packed >> (8 * channel)) & 0xFF) * (1.0f / 255.0f));
}

// The nearest crossing of a ray with a sphere (t > 5e-5), or infinity. margin receives how far
// the ray passes inside the rim (small near a silhouette).
double sphereHit(const Na3DPoint& o, const Na3DPoint& d, const Na3DPoint& c, double r,
                 double* margin = nullptr, bool farRoot = false) {
    // tc is the ray parameter closest to the centre and m the squared distance there. Dividing by
    // d·d lets d have any length, which the shadow test relies on. From (0,0,9) along (0,0,-1) to
    // a ball of radius 1.5 at (0,0,2): tc = 7, m = 0, dt = 1.5, so t = 5.5.
    const double tc = dotProduct(c - o, d) / dotProduct(d, d);
    const double m = (o + d * tc - c).squaredLength();
    // Written before the miss is returned, so a caller also gets a margin for a ray that passes
    // outside; it is negative then.
    if (margin) *margin = r * r - m;
    if (m > r * r) return std::numeric_limits<double>::infinity();
    const double dt = std::sqrt((r * r - m) / dotProduct(d, d));
    // Without farRoot the near crossing wins unless it lies behind or at the start, as it does for
    // a start inside the sphere; then the far one is taken.
    const double t = farRoot ? tc + dt : (tc - dt > 5e-5 ? tc - dt : tc + dt);
    return t > 5e-5 ? t : std::numeric_limits<double>::infinity();
}

// Meets the horizontal plane at height z. A ray almost parallel to it, or one pointing away from
// it, gives infinity, so callers can compare distances without a separate hit flag.
double planeHit(const Na3DPoint& o, const Na3DPoint& d, double z) {
    if (std::fabs(d.z) < 1e-12) return std::numeric_limits<double>::infinity();
    const double t = (z - o.z) / d.z;
    return t > 0 ? t : std::numeric_limits<double>::infinity();
}

void primary(const PinholeCamera& cam, int x, int y, Na3DPoint& o, Na3DPoint& d) {
    // The half offsets aim at the pixel's centre. The start is moved out by nearDistance along the
    // vector before it is normalised; afterwards d has unit length, so the t values of primary
    // rays are true distances.
    const Na3DPoint through = cam.through(x + 0.5, y + 0.5);
    o = cam.eye + through * cam.nearDistance;
    d = through.normalized();
}

}  // namespace

TEST(KnownAnswerRender, DiffuseSphereUnderAPointLight) {
    Scene s;
    const uint32_t sphereDiffuse = 0x3080E0, floorDiffuse = 0xA0A0A0;
    const uint32_t sphereAmbient = 0x806040, floorAmbient = 0x404040;
    auto* sm = s.material(sphereDiffuse, sphereAmbient);
    auto* fm = s.material(floorDiffuse, floorAmbient);
    const Na3DPoint centre(0, 0, 1);
    auto* ball = s.add(new Na3DViewPoint(centre, sm));
    ball->setRadius(1);
    s.quad(Na3DPoint(-30, -30, 0), Na3DPoint(30, -30, 0), Na3DPoint(30, 30, 0),
           Na3DPoint(-30, 30, 0), fm);
    const Na3DPoint lightPos(2.5, -1.5, 5);
    Na3DViewLight* light = s.light(NaLightFigure::kPoint, lightPos, 0xFFFFFF, 1.2);
    NaLightFigure& lf = light->light();
    lf.m_attenuate = true;
    lf.m_constantAttenuation = 1;
    lf.m_linearAttenuation = 0.05;
    lf.m_quadraticAttenuation = 0.01;
    PinholeCamera cam;
    cam.eye = Na3DPoint(0, -7, 3.5);
    cam.forward = Na3DPoint(0, 0, 1) - cam.eye;
    cam.up = Na3DPoint(0, 0, 1);
    cam.width = cam.height = 96;
    const float ambientLight[3] = {0.3f, 0.25f, 0.2f};
    NaRayTrace& rt = s.build(cam, [&](NaRayTrace& r) { r.setAmbient(ambientLight); });
    const std::vector<double> image = natest::render(rt, cam.width, cam.height);
    natest::saveArtifact(image, cam.width, cam.height, "diffuse_sphere_point_light");

    int litSphere = 0, shadowedFloor = 0, litFloor = 0;
    for (int y = 0; y < cam.height; ++y)
        for (int x = 0; x < cam.width; ++x) {
            Na3DPoint o, d;
            primary(cam, x, y, o, d);
            double rim = 0;
            const double ts = sphereHit(o, d, centre, 1, &rim);
            double tf = planeHit(o, d, 0);
            if (!std::isinf(tf)) {
                const Na3DPoint f = o + d * tf;
                // The floor is a finite quad, while planeHit knows only an endless plane; a hit
                // beyond 30 counts as a miss.
                if (std::fabs(f.x) > 30 || std::fabs(f.y) > 30) tf = HUGE_VAL;
            }
            // rim is r² minus the squared passing distance, so only rays that graze the ball are
            // dropped; clear misses have a large negative rim and go on to the floor.
            if (std::fabs(rim) < 1e-4) continue;  // the silhouette itself
            const bool onSphere = ts < tf;
            const double t = std::min(ts, tf);
            if (std::isinf(t)) continue;
            const Na3DPoint p = o + d * t;
            // The ball's radius is 1, so p - centre already has unit length; another radius would
            // need a division here.
            const Na3DPoint n = onSphere ? (p - centre) : Na3DPoint(0, 0, 1);
            const uint32_t diffuse = onSphere ? sphereDiffuse : floorDiffuse;
            const uint32_t ambient = onSphere ? sphereAmbient : floorAmbient;
            // The shadow segment from just off the surface to the light.
            const Na3DPoint w = lightPos - p;
            double shadowRim = 0;
            // The ray starts 0.0005 of the way to the light and its direction is the remaining
            // 0.9995, so t = 1 is exactly the light and a blocker beyond it casts no shadow. The
            // ball cannot shadow its own lit side; its far side is handled by the sign of the
            // cosine.
            const double blocker =
                onSphere ? std::numeric_limits<double>::infinity()
                         : sphereHit(p + w * 0.0005, w * 0.9995, centre, 1, &shadowRim);
            if (!onSphere && std::fabs(shadowRim) < 1e-4) continue;  // the shadow's edge
            const bool shadowed = blocker <= 1.0;
            const double cosine = dotProduct(n, w.normalized());
            const double dist = w.length();
            // Repeats the light's strength and three attenuation factors set above, so both must
            // change together. At distance 5 it gives 1.2 / (1 + 0.25 + 0.25) = 0.8.
            const double intensity = 1.2 / (1 + 0.05 * dist + 0.01 * dist * dist);
            const double* got = &image[(size_t(y) * cam.width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                double expected = colorByte(ambient, c) * ambientLight[c];
                if (!shadowed && cosine >= 0)
                    expected += colorByte(diffuse, c) * float(intensity) * cosine;
                // An ASSERT, so the first wrong pixel ends the test instead of reporting
                // thousands.
                ASSERT_NEAR(got[c], expected, kByte) << x << "," << y << " channel " << c;
            }
            if (onSphere && cosine > 0.2) ++litSphere;
            if (!onSphere && shadowed) {
                ++shadowedFloor;
                // Shadowed floor pixels are exactly the ambient term.
                for (int c = 0; c < 3; ++c)
                    EXPECT_DOUBLE_EQ(got[c], colorByte(floorAmbient, c) * double(ambientLight[c]));
            }
            if (!onSphere && !shadowed) ++litFloor;
        }
    // The picture really holds all three kinds of pixels.
    EXPECT_GT(litSphere, 300);
    EXPECT_GT(shadowedFloor, 100);
    EXPECT_GT(litFloor, 1000);
}

TEST(KnownAnswerRender, MirrorShowsTheEmittingTriangle) {
    Scene s;
    auto* mirror = s.material(0);
    mirror->m_reflectivity = 0.7;
    mirror->m_reflectionColor = 0x40C0FF;
    auto* glow = s.material(0);
    glow->m_emissionColor = 0x3399CC;
    glow->m_emissionStrength = 1.0;
    // The mirror: the plane x = 0 seen from +x; the triangle stands behind the camera's back,
    // visible only in the mirror.
    s.quad(Na3DPoint(0, -10, -10), Na3DPoint(0, 10, -10), Na3DPoint(0, 10, 10),
           Na3DPoint(0, -10, 10), mirror);
    const Na3DPoint a(6, -1, -1), b(6, 2, -1), c(6, 0.5, 2);
    s.triangle(a, b, c, glow);
    PinholeCamera cam;
    cam.eye = Na3DPoint(4, 0, 0);
    cam.forward = Na3DPoint(-1, 0, 0);
    cam.up = Na3DPoint(0, 0, 1);
    cam.fovY = 50;
    cam.width = cam.height = 80;
    NaRayTrace& rt = s.build(cam);
    const std::vector<double> image = natest::render(rt, cam.width, cam.height);
    natest::saveArtifact(image, cam.width, cam.height, "mirror_emitting_triangle");
    const Na3DTriangle tri(a, b, c);
    int seen = 0;
    for (int y = 0; y < cam.height; ++y)
        for (int x = 0; x < cam.width; ++x) {
            Na3DPoint o, d;
            primary(cam, x, y, o, d);
            // The mirror is x = 0, so this is the ray's hit on it. Reflection there only flips the
            // sign of x, as the next line does.
            const Na3DPoint p = o + d * (-o.x / d.x);
            const Na3DPoint r(-d.x, d.y, d.z);
            // Where the mirrored ray meets the triangle's plane x = 6, and how far inside.
            const Na3DPoint q = p + r * ((6 - p.x) / r.x);
            double u = 0, v = 0, tt = 0;
            intersectRayTriangle(tt, u, v, p, r, a, b, c);
            // The three barycentric weights are all positive only inside the triangle, so the
            // smallest gives both the side and the closeness to an edge. Since u and v start at 0,
            // values left unwritten would give margin 0 and skip the pixel.
            const double margin = std::min({u, v, 1 - u - v});
            if (std::fabs(margin) < 1e-3) continue;
            const bool inside = margin > 0;
            const double* got = &image[(size_t(y) * cam.width + x) * 3];
            for (int ch = 0; ch < 3; ++ch) {
                // Mirror strength times reflection colour times emission, channel by channel:
                // channel 0 is 0.7 * 1.0 * 0.8 = 0.56. The scene has no light and both materials
                // are black, so nothing else adds to it.
                const double expected =
                    inside ? 0.7 * colorByte(0x40C0FF, ch) * colorByte(0x3399CC, ch) : 0.0;
                ASSERT_NEAR(got[ch], expected, kByte) << x << "," << y;
            }
            seen += inside;
            (void)q;
        }
    EXPECT_GT(seen, 200);
}

TEST(KnownAnswerRender, GlassSphereOverACheckerboard) {
    Scene s;
    auto* glass = s.material(0xFFFFFF);
    glass->m_opacity = 0;
    glass->m_refractiveIndex = 1.5;
    auto* light = s.material(0);
    light->m_emissionColor = 0xF0F0F0;
    auto* dark = s.material(0);
    dark->m_emissionColor = 0x301008;
    const Na3DPoint centre(0, 0, 2);
    auto* ball = s.add(new Na3DViewPoint(centre, glass));
    ball->setRadius(1.5);
    // Cells of 0.5 over -4..4: a cell's colour by the parity of its indexes.
    const double cell = 0.5;
    auto cellOf = [&](double x, double y) {
        // floor, not a plain cast, keeps the cells on both sides of zero apart: x = -0.2, y = 0.3
        // gives indexes -1 and 0, whose odd sum means a dark cell. The loop below must use the
        // same parity.
        return (int(std::floor(x / cell)) + int(std::floor(y / cell))) & 1;
    };
    for (int i = -8; i < 8; ++i)
        for (int j = -8; j < 8; ++j) {
            const double x0 = i * cell, y0 = j * cell;
            s.quad(Na3DPoint(x0, y0, 0), Na3DPoint(x0 + cell, y0, 0),
                   Na3DPoint(x0 + cell, y0 + cell, 0), Na3DPoint(x0, y0 + cell, 0),
                   ((i + j) & 1) ? dark : light);
        }
    PinholeCamera cam;
    cam.eye = Na3DPoint(0.01, 0.02, 9);
    cam.forward = Na3DPoint(0, 0, -1);
    cam.up = Na3DPoint(0, 1, 0);
    cam.fovY = 30;
    cam.width = cam.height = 96;
    // The path checked bends twice, entering and leaving the ball, so the checkerboard is reached
    // by the second secondary ray.
    NaRayTrace& rt = s.build(cam, [](NaRayTrace& r) { r.maxDepth = 2; });
    const std::vector<double> image = natest::render(rt, cam.width, cam.height);
    natest::saveArtifact(image, cam.width, cam.height, "glass_sphere_checkerboard");

    // Snell at a sphere surface: the direction after passing from index na into nb.
    auto refract = [](const Na3DPoint& d, const Na3DPoint& outward, double na, double nb) {
        Na3DPoint n = outward.normalized();
        double c = dotProduct(n, d);
        // The normal is turned against the ray, so one formula serves both entering and leaving.
        if (c > 0) {
            n = -n;
            c = -c;
        }
        const double eta = na / nb;
        // Needs a unit d. Straight on, with c = -1 and eta = 2/3, k is 2.25 and the result is d
        // unchanged. A negative k would mean total reflection, but a ray that entered a sphere
        // meets its far side at the same angle and can leave.
        const double k = 1.0 / (eta * eta) - 1.0 + c * c;
        return (d - n * (std::sqrt(k) + c)) * eta;
    };
    auto colorOf = [&](int parity, int ch) { return colorByte(parity ? 0x301008 : 0xF0F0F0, ch); };
    int bent = 0, straight = 0;
    for (int y = 0; y < cam.height; ++y)
        for (int x = 0; x < cam.width; ++x) {
            Na3DPoint o, d;
            primary(cam, x, y, o, d);
            double rim = 0;
            const double t1 = sphereHit(o, d, centre, 1.5, &rim);
            // Misses are skipped along with rays near the rim, where a tiny error in the hit point
            // swings the refracted direction widely.
            if (std::isinf(t1) || rim < 0.05) continue;
            const Na3DPoint p1 = o + d * t1;
            const Na3DPoint d1 = refract(d, p1 - centre, 1.0, 1.5);
            // The step moves along the refracted ray itself, so the exit point stays the same;
            // farRoot then asks for the crossing on the other side.
            const Na3DPoint s1 = p1 + d1 * 0.005;
            const double t2 = sphereHit(s1, d1, centre, 1.5, nullptr, true);
            const Na3DPoint p2 = s1 + d1 * t2;
            const Na3DPoint d2 = refract(d1, p2 - centre, 1.5, 1.0);
            const Na3DPoint s2 = p2 + d2 * 0.0005;
            const Na3DPoint q = s2 + d2 * (-s2.z / d2.z);
            // Keep away from cell borders, where rounding could pick the neighbour.
            const double fx = q.x / cell - std::floor(q.x / cell);
            const double fy = q.y / cell - std::floor(q.y / cell);
            // fx and fy are positions within a cell from 0 to 1, so this drops a border strip of
            // 0.02 cell, or 0.01 units.
            if (std::min({fx, fy, 1 - fx, 1 - fy}) < 0.02) continue;
            const int parity = cellOf(q.x, q.y);
            const Na3DPoint unbent = o + d * (-o.z / d.z);
            const double* got = &image[(size_t(y) * cam.width + x) * 3];
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_NEAR(got[ch], colorOf(parity, ch), kByte) << x << "," << y;
            // Counts only pixels whose colour differs from the view without the ball; a shift to
            // another cell of equal parity is not counted.
            if (cellOf(unbent.x, unbent.y) != parity) ++bent;
            if (std::abs(x - cam.width / 2) <= 1 && std::abs(y - cam.height / 2) <= 1) ++straight;
        }
    // Off-centre pixels see cells the law of refraction moved; the centre sees straight through.
    EXPECT_GT(bent, 100);
    EXPECT_GT(straight, 0);
}

TEST(KnownAnswerRender, EmptySceneAndImageWithoutPixels) {
    Scene empty;
    PinholeCamera cam;
    cam.width = cam.height = 8;
    const float background[3] = {0.25f, 0.5f, 0.75f};
    NaRayTrace& rt = empty.build(cam, [&](NaRayTrace& r) { r.setBackgroundColor(background); });
    EXPECT_EQ(rt.screenGrid, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // -7 is a marker no real distance can equal, so the check below shows that a miss
            // leaves dist alone.
            double r, g, b, dist = -7;
            EXPECT_FALSE(rt.tracePixel(r, g, b, dist, x + 0.5, y + 0.5));
            EXPECT_DOUBLE_EQ(r, 0.25);
            EXPECT_DOUBLE_EQ(b, 0.75);
            EXPECT_EQ(dist, -7);  // not written on a miss
        }
    // An image of no pixels is refused, and asking for a pixel anyway gives no NaN.
    Scene one;
    auto* m = one.material(0xFFFFFF, 0xFFFFFF);
    one.quad(Na3DPoint(-1, -1, -5), Na3DPoint(1, -1, -5), Na3DPoint(1, 1, -5), Na3DPoint(-1, 1, -5),
             m);
    cam.width = 0;
    NaRayTrace& zero = one.build(cam);
    EXPECT_EQ(zero.screenGrid, nullptr);
    EXPECT_FALSE(cam.apply(zero));
    double r, g, b, dist;
    // The returned flag is not checked, only that the three colours come out as numbers.
    zero.tracePixel(r, g, b, dist, 0.5, 0.5);
    EXPECT_FALSE(std::isnan(r) || std::isnan(g) || std::isnan(b));
}

TEST(KnownAnswerRender, HugeAndNegativeLightStrengthsGiveFiniteColours) {
    // 1e300 exceeds float's range of about 3.4e38 and would become infinite if simply narrowed;
    // 1e30 fits, but its square does not. The negative value covers the other sign.
    for (double strength : {1e300, -1e300, 1e30}) {
        Scene s;
        auto* m = s.material(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
        auto* ball = s.add(new Na3DViewPoint(Na3DPoint(0, 0, -5), m));
        ball->setRadius(1);
        s.light(NaLightFigure::kPoint, Na3DPoint(2, 2, 0), 0xFFFFFF, strength);
        Na3DViewLight* sun =
            s.light(NaLightFigure::kParallel, Na3DPoint(0, 0, 0), 0xFFFFFF, strength);
        // A parallel light is defined by its direction, so it is set before the scene is built and
        // rendered.
        sun->light().m_direction = Na3DPoint(0, -1, -1);
        PinholeCamera cam;
        cam.width = cam.height = 16;
        const std::vector<double> image = natest::render(s.build(cam), 16, 16);
        for (double v : image) ASSERT_TRUE(std::isfinite(v)) << strength;
    }
}
