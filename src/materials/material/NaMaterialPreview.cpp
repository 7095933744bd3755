/*
 * Draws the preview one pixel at a time with a single ray per pixel. The material is first copied
 * into a base surface, and the effects are initialised and asked which stages they take part in;
 * only then are the records for those stages allocated, once for the whole image. A pixel outside
 * the sphere shows the checkerboard; one inside starts from a fresh copy of the base, lets the
 * effects alter it, is lit, and then gains reflection, transparency and emission. Geometry is
 * worked out in pixels around the image centre, while the effects receive world units.
 */
#include "materials/material/NaMaterialPreview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "document/NaPluginHostState.h"
#include "foundation/NaBmp.h"
#include "velmora_functional.h"

namespace {

// Reflectivity, transparency and the distance of the refractive index from 1 count as zero up to
// this size, which skips their steps.
constexpr double kEpsilon = 5e-05;
constexpr double kLight = 0.7;
constexpr double kAmbient = 0.4;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// Red sits in the lowest byte, then green, then blue. A byte of 128 becomes 0.5 and 255 becomes
// 0.99609375, so 1.0 is not reached.
Rgb fraction(uint32_t packed) {
    // The preview's own scale: byte / 256.
    return {(packed & 0xFF) * 0.00390625, ((packed >> 8) & 0xFF) * 0.00390625,
            ((packed >> 16) & 0xFF) * 0.00390625};
}

void toFloats(float* out, const Rgb& c) {
    out[0] = static_cast<float>(c.r);
    out[1] = static_cast<float>(c.g);
    out[2] = static_cast<float>(c.b);
}

Rgb fromFloats(const float* in) {
    return {in[0], in[1], in[2]};
}

// The surface values that the effects may change.
struct Surface {
    double normal[3];
    Rgb ambient, diffuse, specular, emission, reflection;
    // The order is shared with the effects' records, which receive this array as one block; a
    // reordering here must be matched wherever an index into it is used.
    double values[6];  // shininess, alpha, reflectivity, refractive index, strength, roughness
};

// The surface as the records of the effects carry it in and out.
template <class Record>
void putPreviewSurface(Record& b, const Surface& s) {
    // The sizes come from Surface, so a record's normal and values must be arrays of doubles of
    // the same length. The colours are narrowed to float one by one instead.
    std::memcpy(b.normal, s.normal, sizeof s.normal);
    toFloats(b.ambient, s.ambient);
    toFloats(b.diffuse, s.diffuse);
    toFloats(b.specular, s.specular);
    toFloats(b.emission, s.emission);
    toFloats(b.reflection, s.reflection);
    std::memcpy(b.values, s.values, sizeof s.values);
}

// The inverse of putPreviewSurface: whatever the effects left in the record becomes the surface
// for the rest of the pixel.
template <class Record>
void takePreviewSurface(Surface& s, const Record& b) {
    std::memcpy(s.normal, b.normal, sizeof s.normal);
    s.ambient = fromFloats(b.ambient);
    s.diffuse = fromFloats(b.diffuse);
    s.specular = fromFloats(b.specular);
    s.emission = fromFloats(b.emission);
    s.reflection = fromFloats(b.reflection);
    std::memcpy(s.values, b.values, sizeof s.values);
}

// A cell measures an eighth of the image side plus one pixel: 17 pixels for a side of 128. The
// constructor stores the reciprocals so that a lookup only multiplies.
class Checker {
public:
    Checker(int width, int height)
        : m_cx(1.0 / (width * 0.125 + 1.0)), m_cy(1.0 / (height * 0.125 + 1.0)) {}
    // 1 (white) when the cell indexes differ in parity, 0 (black) otherwise.
    int at(double x, double y) const {
        // Rounding down, not towards zero, keeps the cells on both sides of the centre equally
        // wide. With a side of 128, the point (-5, 3) falls in cells -1 and 0; their sum is odd,
        // so the square is white.
        const auto a = static_cast<long long>(std::floor(x * m_cx));
        const auto b = static_cast<long long>(std::floor(y * m_cy));
        return static_cast<int>((a + b) & 1);
    }

private:
    double m_cx, m_cy;
};

// The box is the cube around a sphere of world radius r centred at the origin.
void fillHead(VfRecordHead& head, double r) {
    for (int k = 0; k < 3; ++k) {
        head.boxMin[k] = -r;
        head.boxMax[k] = r;
    }
    head.constants[0] = 0;
    head.constants[1] = 0;
    head.constants[2] = 1;
    head.constants[3] = 0;
}

// Undoes the scale of fraction(), so an unlit byte survives the round trip: 128 gives 0.5 and 128
// again. A sum of 1.0 or more would reach 256 and is held at 255; fractions are cut off, not
// rounded.
int toByte(double v) {
    const double scaled = v * 256.0;
    if (scaled >= 255.0) return 255;
    if (scaled <= 0.0) return 0;
    return static_cast<int>(scaled);
}

}  // namespace

void naRenderMaterialPreview(const Na3DViewMaterial& material, NaBmp& image) {
    // ---- set-up ----
    Surface base{};
    base.normal[2] = 1;
    base.ambient = fraction(material.m_ambientColor);
    base.diffuse = fraction(material.m_diffuseColor);
    base.specular = fraction(material.m_specularColor);
    base.emission = fraction(material.m_emissionColor);
    base.reflection = fraction(material.m_reflectionColor);
    base.values[0] = material.m_shininess;
    base.values[1] = material.m_opacity;
    base.values[2] = material.m_reflectivity;
    base.values[3] = material.m_refractiveIndex;
    base.values[4] = material.m_emissionStrength;
    base.values[5] = material.m_roughness;
    const double radius = material.m_previewRadius;

    const double l = 1.0 / std::sqrt(2.0);
    const double light[3] = {l, 0.0, l};
    // The half vector between the light and the viewer (looking down -z).
    const double hl = std::sqrt(light[0] * light[0] + (light[2] + 1) * (light[2] + 1));
    const double half[3] = {light[0] / hl, 0.0, (light[2] + 1) / hl};

    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    const int halfW = static_cast<int>(width * 0.5);
    const int halfH = static_cast<int>(height * 0.5);
    const double R = 0.4 * std::min(width, height);
    const double R2 = R * R;
    // World units per pixel. For a 200 by 200 image R is 80, so a preview radius of 1 gives
    // 0.0125. The test avoids dividing by zero for an image without area.
    const double F = R > 0 ? radius / R : 0.0;
    const Checker checker(width, height);

    // Set before the effects are initialised, so the pixel size already holds during their set-up.
    NaPluginHostState::setSpotSizeParams(F, true, Na3DPoint(), Na3DPoint());

    const int n = material.getFunctionalMaterialCount();
    bool crossOn = false, brdfOn = false;
    for (int i = 0; i < n; ++i) {
        NaBqmManager* e = material.getFunctionalMaterial(static_cast<unsigned>(i));
        // A separate statement, so each effect is initialised even when an earlier one has already
        // switched both stages on. The queries follow the initialisation.
        e->callInit();
        crossOn = crossOn || e->hasCrossMaterial();
        brdfOn = brdfOn || e->hasBrdf();
    }
    std::unique_ptr<VfCrossMaterial> cross;
    std::unique_ptr<VfBrdf> brdf;
    std::unique_ptr<double[]> lightDirections;
    std::unique_ptr<float[]> lightColors;
    std::unique_ptr<uint8_t[]> lightFlags;
    if (crossOn) {
        cross = std::make_unique<VfCrossMaterial>();
        std::memset(cross.get(), 0, sizeof(VfCrossMaterial));
        fillHead(cross->head, radius);
    }
    if (brdfOn) {
        brdf = std::make_unique<VfBrdf>();
        std::memset(brdf.get(), 0, sizeof(VfBrdf));
        fillHead(brdf->head, radius);
        // The record holds plain pointers to these arrays, so their owners are declared outside
        // the pixel loop and outlive its use. With one light they need three directions, three
        // colour parts and one flag.
        lightDirections.reset(new double[3]{light[0], light[1], light[2]});
        lightColors.reset(new float[3]{0.7f, 0.7f, 0.7f});
        lightFlags.reset(new uint8_t[1]{1});
        brdf->lightCount = 1;
        brdf->lightDirections = lightDirections.get();
        brdf->lightColors = lightColors.get();
        brdf->lightFlags = lightFlags.get();
        for (int k = 0; k < 3; ++k) brdf->ambientLight[k] = static_cast<float>(kAmbient);
    }

    // ---- pixels ----
    for (int X = 0; X < width; ++X) {
        for (int Y = 0; Y < height; ++Y) {
            const double xo = X - halfW;
            const double yo = Y - halfH;
            // Points on the rim count as inside. The test also keeps the argument of the square
            // root below from going negative.
            if (xo * xo + yo * yo > R2) {
                const int v = checker.at(xo, yo) ? 255 : 0;
                image.setPixel(v, v, v, static_cast<uint32_t>(X), static_cast<uint32_t>(Y));
                continue;
            }
            const double z = std::sqrt(R2 - xo * xo - yo * yo);
            // Effects may overwrite any surface value, so each pixel starts again from the
            // material's own.
            Surface s = base;
            s.normal[0] = xo / R;
            s.normal[1] = yo / R;
            s.normal[2] = z / R;
            const double hit[3] = {xo * F, yo * F, z * F};
            // The ray starts at twice the radius, in front of the sphere, and runs straight down,
            // so it shares x and y with the hit point.
            const double origin[3] = {xo * F, yo * F, 2 * radius};

            if (crossOn) {
                VfCrossMaterial& b = *cross;
                std::memcpy(b.hitPoint, hit, sizeof hit);
                std::memcpy(b.rayOrigin, origin, sizeof origin);
                b.rayDirection[0] = 0;
                b.rayDirection[1] = 0;
                b.rayDirection[2] = -1;
                // The record is reused from pixel to pixel; a flag left over from the previous one
                // would let this ray pass too.
                b.passThrough = 0;
                putPreviewSurface(b, s);
                bool passed = false;
                // The effects work in order on the same record, so a later one sees the changes of
                // an earlier one. The first that lets the ray pass ends the loop, and the pixel
                // shows the plain checkerboard.
                for (int i = 0; i < n && !passed; ++i) {
                    material.getFunctionalMaterial(static_cast<unsigned>(i))
                        ->callGetCrossMaterial(&b);
                    passed = b.passThrough != 0;
                }
                if (passed) {
                    const int v = checker.at(xo, yo) ? 255 : 0;
                    image.setPixel(v, v, v, static_cast<uint32_t>(X), static_cast<uint32_t>(Y));
                    continue;
                }
                takePreviewSurface(s, b);
            }
            // An effect may have bent this normal, while z stays the height on the true sphere;
            // the steps below combine the two.
            const double* N = s.normal;
            const double alpha = s.values[1];

            // Lighting.
            Rgb c;
            if (brdfOn) {
                VfBrdf& b = *brdf;
                std::memcpy(b.hitPoint, hit, sizeof hit);
                putPreviewSurface(b, s);
                std::memcpy(b.rayOrigin, origin, sizeof origin);
                b.rayDirection[0] = 0;
                b.rayDirection[1] = 0;
                b.rayDirection[2] = -1;
                // Cleared once before the loop, not between effects, so they share one running
                // colour. That colour replaces the diffuse, highlight and ambient terms together.
                b.color[0] = b.color[1] = b.color[2] = 0;
                for (int i = 0; i < n; ++i)
                    material.getFunctionalMaterial(static_cast<unsigned>(i))->callBrdf(&b);
                c = fromFloats(b.color);
            } else {
                const double nl = N[0] * light[0] + N[1] * light[1] + N[2] * light[2];
                if (nl > 0) {
                    // With alpha 1 and a normal facing the viewer, nl is 0.707 and k about 0.495,
                    // so a diffuse byte of 100 adds 49 to the result. The highlight below is not
                    // scaled by alpha, so a clear sphere keeps it.
                    const double k = kLight * alpha * nl;
                    c.r += k * s.diffuse.r;
                    c.g += k * s.diffuse.g;
                    c.b += k * s.diffuse.b;
                    const double sh = N[0] * half[0] + N[1] * half[1] + N[2] * half[2];
                    if (sh > 0) {
                        // The exponent is at least 1; an exponent of 0 would give the full
                        // highlight over the whole lit side.
                        const double e = s.values[0] < 1.0 ? 1.0 : s.values[0];
                        const double p = kLight * std::max(std::pow(sh, e), 0.0);
                        c.r += p * s.specular.r;
                        c.g += p * s.specular.g;
                        c.b += p * s.specular.b;
                    }
                }
                const double a = kAmbient * alpha;
                c.r += a * s.ambient.r;
                c.g += a * s.ambient.g;
                c.b += a * s.ambient.b;
            }

            // Reflection of the checkerboard, in pixel units.
            Rgb m;
            const double reflectivity = s.values[2];
            if (reflectivity > kEpsilon) {
                // The view direction (0, 0, -1) mirrored at the normal. A normal facing the viewer
                // sends it straight back as (0, 0, 1).
                const double rv[3] = {2 * N[2] * N[0], 2 * N[2] * N[1], -1 + 2 * N[2] * N[2]};
                double t = 0;
                bool meets = true;
                // A ray going down meets a board through the sphere's centre, one going up meets a
                // board at height R, and one nearly level is dropped because its t would become
                // huge. With R 80, xo 64 and z 48 the direction is (0.96, 0, -0.28), t is about
                // 171 and the board is read at x of about 229.
                if (rv[2] < -0.1)
                    t = -z / rv[2];
                else if (rv[2] > 0.1)
                    t = (R - z) / rv[2];
                else
                    meets = false;
                if (meets) {
                    const double h = checker.at(xo + t * rv[0], yo + t * rv[1]) * reflectivity;
                    m = {h * s.reflection.r, h * s.reflection.g, h * s.reflection.b};
                }
            }

            // Transparency: the checkerboard behind, seen through the sphere and tinted.
            const double tau = 1.0 - alpha;
            if (tau > kEpsilon) {
                const double index = s.values[3];
                // Without refraction the ray goes straight on, so the board is read at the pixel's
                // own position.
                double T[3] = {0, 0, -1};
                bool through = true;
                if (std::abs(index - 1.0) > kEpsilon) {
                    const double eta = 1.0 / index;
                    const double cosTheta = N[2];
                    // Snell's law, with 1/eta equal to the index. Index 1.5 seen head-on gives k
                    // 2.25 and f 0.5, and T stays (0, 0, -1). Index 0.5 with cosTheta 0.6 gives k
                    // -0.39: total reflection.
                    const double k = 1.0 / (eta * eta) - 1.0 + cosTheta * cosTheta;
                    // No transmitted direction (total reflection): nothing seen through.
                    through = k >= 0 && std::isfinite(k);
                    if (through) {
                        const double f = std::sqrt(k) - cosTheta;
                        for (int a = 0; a < 3; ++a) T[a] = eta * ((a == 2 ? -1.0 : 0.0) - f * N[a]);
                    }
                }
                // A ray parallel to the board never meets it.
                if (through && T[2] != 0) {
                    // The ray is bent once, on entry, and followed to the plane z = 0 through the
                    // sphere's centre; no exit from the sphere is computed.
                    const double t = -z / T[2];
                    const double h = tau * checker.at(xo + t * T[0], yo + t * T[1]);
                    c.r += h * s.diffuse.r;
                    c.g += h * s.diffuse.g;
                    c.b += h * s.diffuse.b;
                }
            }

            // Emission is added independently of light and alpha. The parts are summed unclamped,
            // and toByte limits only the total.
            const double strength = s.values[4];
            image.setPixel(toByte(c.r + m.r + strength * s.emission.r),
                           toByte(c.g + m.g + strength * s.emission.g),
                           toByte(c.b + m.b + strength * s.emission.b), static_cast<uint32_t>(X),
                           static_cast<uint32_t>(Y));
        }
    }

    // Runs after the last pixel and matches the callInit calls of the set-up.
    for (int i = 0; i < n; ++i)
        material.getFunctionalMaterial(static_cast<unsigned>(i))->callCleanUp();
}
