/*
 * Colours a ray that meets no figure by passing one r, g, b triple through up to three stages. The
 * caller puts the plain colour in it, the sky picture may overwrite it, and the effect chain may
 * then change it. setSkyImage is optional, but prepare must run before getColor for effects to
 * take part, because it builds the record each ray starts from.
 */
#include "render/Na3DVRayTraceBackground.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/NaBmp.h"

namespace {

// Exactly half of acos(-1), so that the quarter directions fall on exact columns.
constexpr double kPi = 3.141592653589793;

// Reduced into [0, 1).
double wrap01(double v) {
    // fmod keeps the sign of v, so -0.25 stays -0.25 and then becomes 0.75. A tiny negative
    // remainder can round to exactly 1 in the addition, which the last test turns into 0.
    double f = std::fmod(v, 1.0);
    if (f < 0) f += 1.0;
    if (f >= 1.0) f = 0.0;
    return f;
}

}  // namespace

void Na3DVRayTraceBackground::setSkyImage(const NaBmp* image, double start, double count, bool show,
                                          bool inReflections, bool interp) {
    skyImage = image;
    startPosition = start;
    imageCount = count;
    showImage = show;
    imageInReflections = inReflections;
    interpolate = interp;
}

void Na3DVRayTraceBackground::prepare(const std::vector<const NaBackgroundEffect*>& list,
                                      const double* sceneMax, const double* sceneMin,
                                      const Na3DPoint& eye, const Na3DPoint* corners, bool parallel,
                                      int imageWidth, int imageHeight) {
    effects = list;
    effectRecord = std::make_unique<NaBackgroundColorBlock>();
    // Zeroed so that padding, reserved bytes and the fields set later per ray or per effect start
    // with known values.
    std::memset(effectRecord.get(), 0, sizeof(NaBackgroundColorBlock));
    NaBackgroundColorBlock& r = *effectRecord;
    for (int k = 0; k < 3; ++k) {
        r.sceneMin[k] = sceneMin[k];
        r.sceneMax[k] = sceneMax[k];
    }
    r.eye[0] = eye.x;
    r.eye[1] = eye.y;
    r.eye[2] = eye.z;
    for (int c = 0; c < 4; ++c) {
        r.corners[c][0] = corners[c].x;
        r.corners[c][1] = corners[c].y;
        r.corners[c][2] = corners[c].z;
    }
    r.parallel = parallel ? 1 : 0;
    r.imageWidth = imageWidth;
    r.imageHeight = imageHeight;
}

void Na3DVRayTraceBackground::lookUpImage(double& r, double& g, double& b,
                                          const Na3DPoint& d) const {
    const NaBmp& img = *skyImage;
    const int W = int(img.width), H = int(img.height);
    if (W <= 0 || H <= 0) return;
    uint8_t cr = 0, cg = 0, cb = 0;
    const double h = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(h >= 5e-5)) {
        // Straight up or down: the first column of the top or the bottom row.
        img.getPixel(cr, cg, cb, 0, d.z >= 0 ? uint32_t(H - 1) : 0u);
        r = cr / 256.0;
        g = cg / 256.0;
        b = cb / 256.0;
        return;
    }
    const double a = std::acos(std::clamp(d.x / h, -1.0, 1.0)) / (2 * kPi);
    // With imageCount 1 and no start offset, +y gives u = 0.25, +x 0.5, -y 0.75, and -x gives 1,
    // which wraps to 0.
    const double u = wrap01(imageCount * (d.y > 0 ? 0.5 - a : a + 0.5) - startPosition);
    const double v = wrap01(0.5 - std::atan(d.z / h) / kPi);
    const int x = std::min(W - 1, int(std::floor(W * u)));
    // v grows downwards from the zenith while bitmap rows count up from the bottom, hence the
    // flip; the horizon (v = 0.5) in a 100-row image reads row 49.
    const int row = std::clamp(H - 1 - int(std::floor(H * v)), 0, H - 1);
    if (!interpolate) {
        img.getPixel(cr, cg, cb, uint32_t(x), uint32_t(row));
        r = cr / 256.0;
        g = cg / 256.0;
        b = cb / 256.0;
        return;
    }
    // Texel centres lie at +0.5, so the blend partner is the neighbour on the nearer side and its
    // weight is the distance from the centre, at most 0.5. With W = 4 and u = 0.65, fx is 2.6:
    // column 2 counts 0.9 and column 3 counts 0.1.
    const double fx = W * u, fy = (1.0 - v) * H;
    const int side = fx > x + 0.5 ? x + 1 : x - 1;
    const int nx = std::clamp(side, 0, W - 1);
    // The diagonal sample wraps to the last column at the left edge.
    const int dx = side < 0 ? W - 1 : std::min(side, W - 1);
    const int nrow = std::clamp(fy > row + 0.5 ? row + 1 : row - 1, 0, H - 1);
    const double ax = std::fabs(fx - x - 0.5), ay = std::fabs(fy - row - 0.5);
    double c00[3], c10[3], c01[3], c11[3];
    auto sample = [&](double* out, int px, int py) {
        img.getPixel(cr, cg, cb, uint32_t(px), uint32_t(py));
        out[0] = cr;
        out[1] = cg;
        out[2] = cb;
    };
    sample(c00, x, row);
    sample(c10, nx, row);
    sample(c01, x, nrow);
    sample(c11, dx, nrow);
    double out[3];
    for (int k = 0; k < 3; ++k)
        out[k] =
            (1 - ay) * ((1 - ax) * c00[k] + ax * c10[k]) + ay * ((1 - ax) * c01[k] + ax * c11[k]);
    r = out[0] / 256.0;
    g = out[1] / 256.0;
    b = out[2] / 256.0;
}

void Na3DVRayTraceBackground::getColor(double& r, double& g, double& b, const Na3DPoint& origin,
                                       const Na3DPoint& direction, int secondary) const {
    if (skyImage && (secondary ? imageInReflections : showImage)) lookUpImage(r, g, b, direction);
    if (effects.empty() || !effectRecord) return;
    // Each call works on its own copy, since effects write their settings and colour into the
    // record and several workers may be here at once. The copy is shared along the chain, so every
    // effect starts from the colour its predecessor left.
    NaBackgroundColorBlock record = *effectRecord;
    record.rayOrigin[0] = origin.x;
    record.rayOrigin[1] = origin.y;
    record.rayOrigin[2] = origin.z;
    record.rayDirection[0] = direction.x;
    record.rayDirection[1] = direction.y;
    record.rayDirection[2] = direction.z;
    record.secondaryRay = secondary;
    record.color[0] = float(r);
    record.color[1] = float(g);
    record.color[2] = float(b);
    for (const NaBackgroundEffect* e : effects)
        if (e) e->callGetColor(&record);
    r = record.color[0];
    g = record.color[1];
    b = record.color[2];
}
