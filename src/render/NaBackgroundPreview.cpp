/*
 * Draws the background picture by sending one camera ray through the centre of each preview pixel.
 * The image's corner rays are found first, and everything after that is interpolated from these
 * four, so the camera is not asked again per pixel. The scene box, the pixel angle and the
 * effects' initialisation must be ready before the pixel loop, and clean-up follows it. The
 * helpers for corner rays, pixel angle and scene box keep no state of their own.
 */
#include "render/NaBackgroundPreview.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaBqdManager.h"
#include "document/NaPluginHostState.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaBmp.h"
#include "foundation/NaConstants.h"
#include "render/Na3DVRayTraceBackground.h"
#include "render/NaPluginRenderHost.h"
#include "render/NaRenderSettings.h"

void naImageCornerRays(const NaViewCamera& camera, double rW, double rH, int iw, int ih,
                       Na3DSegment* corner) {
    int W = 0, H = 0;
    camera.getViewport(W, H);
    double ax, ay, aw, ah;
    // The smaller scale makes the image fill one direction and leaves equal margins in the other.
    // For an 800 x 600 viewport and a 400 x 400 image, rW is 2 and rH 1.5, so the area is 600 x
    // 600 starting at x = 100.
    if (rW > rH) {
        aw = iw * rH;
        ah = ih * rH;
        ax = (W - aw) / 2;
        ay = 0;
    } else {
        aw = iw * rW;
        ah = ih * rW;
        ax = 0;
        ay = (H - ah) / 2;
    }
    camera.screenToRay(corner[0], ax, ay);
    camera.screenToRay(corner[1], ax + aw, ay);
    camera.screenToRay(corner[2], ax, ay + ah);
    camera.screenToRay(corner[3], ax + aw, ay + ah);
}

double naPixelSpotAngle(const Na3DSegment* corner, const Na3DPoint& eye, bool perspective,
                        int pixelsAcross) {
    if (!perspective || pixelsAcross <= 0) return 0.00001;
    // The distance is measured from the eye to the middle of the four ray starts, and the width
    // along the top edge. A width of 2 over 200 pixels at distance 5 gives atan(0.01 / 5), about
    // 0.002 radians. The test on d avoids dividing by zero when the two points coincide.
    const Na3DPoint mean = (corner[0].getPoint0() + corner[1].getPoint0() + corner[2].getPoint0() +
                            corner[3].getPoint0()) *
                           0.25;
    const double w = (corner[1].getPoint0() - corner[0].getPoint0()).length();
    const double d = (mean - eye).length();
    return d > 0 ? std::atan(w / pixelsAcross / d) : 0.00001;
}

bool naComputeSceneBox(const CTalvixDoc& doc, double* boxMax, double* boxMin) {
    // The box starts inside out, so the first counted figure sets both ends. If none counts it
    // stays inverted and the final comparison fails, while a flat figure with equal ends still
    // passes.
    for (int k = 0; k < 3; ++k) {
        boxMax[k] = -NaHugeValue;
        boxMin[k] = NaHugeValue;
    }
    // Metaballs count whether shown or not: their surface is what renders.
    for (Na3DViewFigureBase* f : doc.m_figures) {
        if (!f->isShown() && !isMetaballFigureType(f->getType())) continue;
        double b[6];
        f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int k = 0; k < 3; ++k) {
            boxMax[k] = std::max(boxMax[k], b[k]);
            boxMin[k] = std::min(boxMin[k], b[k + 3]);
        }
    }
    return boxMin[0] <= boxMax[0] && boxMin[1] <= boxMax[1] && boxMin[2] <= boxMax[2];
}

bool naRenderBackgroundPreview(int w, int h, const std::vector<const NaBqdManager*>& effects,
                               const NaBackgroundPreviewScene& scene, NaBmp& target) {
    const NaViewCamera& camera = scene.camera;
    const CTalvixDoc* doc = scene.document;

    // The background the render would make.
    Na3DVRayTraceBackground background;
    if (doc && doc->m_skyImage)
        background.setSkyImage(doc->m_skyImage, doc->m_skyStart, doc->m_skyCount, doc->m_skyShow,
                               scene.skyImageInReflections, doc->m_skyInterpolate);
    double start[3];
    // The lowest byte is red. Dividing by 256 matches the scale of the sky image's colours, so
    // 0x80 becomes 0.5.
    for (int k = 0; k < 3; ++k) start[k] = ((scene.backgroundColor >> (8 * k)) & 0xFFu) / 256.0;

    // The render's image fitted into the camera's viewport, and the rays through its corners.
    int vw = 0, vh = 0;
    camera.getViewport(vw, vh);
    if (vw <= 0 || vh <= 0) return false;
    // At least one pixel each way, since both sizes are used as divisors below.
    const int iw = std::max(1, scene.imageWidth), ih = std::max(1, scene.imageHeight);
    Na3DSegment corner[4];
    naImageCornerRays(camera, double(vw) / iw, double(vh) / ih, iw, ih, corner);
    Na3DPoint eye, dir, up, dirs[4];
    const bool perspective = camera.perspective && camera.getEye(eye, dir, up);
    if (perspective) {
        // Left at their full length so that blending them moves evenly across the image plane;
        // each pixel's direction is normalised only after the blend.
        for (int k = 0; k < 4; ++k) dirs[k] = corner[k].getPoint0() - eye;
    } else {
        for (int k = 0; k < 4; ++k)
            dirs[k] = (corner[k].getPoint1() - corner[k].getPoint0()).normalized();
        Na3DSegment centre;
        camera.screenToRay(centre, vw / 2.0, vh / 2.0);
        eye = centre.getPoint0();
    }
    // The preview's size: the fitted shape within the frame, a pixel to spare on each side.
    const double V = double(ih) / iw;
    // A frame of 202 x 152 and a 320 x 240 image give V = 0.75 and a preview of 200 x 150.
    int tw, th;
    if (V > 1) {
        th = h - 2;
        tw = int(std::floor((h - 2) / V));
    } else {
        tw = w - 2;
        th = int(std::floor(V * (w - 2)));
    }
    // The last early return: it comes before target is replaced and before any effect is
    // initialised, so callInit is always followed by callCleanUp when the function returns
    // normally.
    if (tw < 1 || th < 1) return false;
    target = NaBmp(uint32_t(tw), uint32_t(th));

    // The scene box; without figures a box around the camera's target.
    double boxMax[3], boxMin[3];
    if (!doc || !naComputeSceneBox(*doc, boxMax, boxMin)) {
        Na3DPoint t;
        double d = 0;
        camera.getTarget(t, d, true);
        // Half the side of a cube whose corners lie at distance d from the target: d = 3 gives
        // about 1.73. A negative distance counts as 0.
        const double r = std::sqrt(std::max(0.0, d) * std::max(0.0, d) / 3.0);
        const double tc[3] = {t.x, t.y, t.z};
        for (int k = 0; k < 3; ++k) {
            boxMax[k] = tc[k] + r;
            boxMin[k] = tc[k] - r;
        }
    }

    // The angle one preview pixel covers, for the plug-ins.
    NaPluginHostState::setSpotAngle(naPixelSpotAngle(corner, eye, perspective, tw));

    std::vector<NaBqdBackgroundEffect> adapters;
    adapters.reserve(effects.size());
    for (const NaBqdManager* e : effects)
        if (e) {
            e->callInit();
            adapters.emplace_back(*e);
        }
    // The pointers are taken only once adapters is full, because growing the vector could move its
    // elements. It must then stay unchanged while background uses the chain.
    std::vector<const NaBackgroundEffect*> chain;
    for (const NaBqdBackgroundEffect& a : adapters) chain.push_back(&a);
    background.prepare(chain, boxMax, boxMin, eye, dirs, !perspective, tw, th);

    for (int i = 0; i < th; ++i) {
        const double v = (i + 0.5) / th;
        for (int j = 0; j < tw; ++j) {
            const double u = (j + 0.5) / tw;
            auto mix = [u, v](const Na3DPoint* p) {
                return (p[0] * (1 - u) + p[1] * u) * (1 - v) + (p[2] * (1 - u) + p[3] * u) * v;
            };
            const Na3DPoint starts[4] = {corner[0].getPoint0(), corner[1].getPoint0(),
                                         corner[2].getPoint0(), corner[3].getPoint0()};
            const Na3DPoint origin = mix(starts);
            const Na3DPoint direction = mix(dirs).normalized();
            // getColor reads these as well as writing them, so every pixel starts again from the
            // plain colour.
            double r = start[0], g = start[1], b = start[2];
            // The 0 marks a camera ray, so the sky image's show flag decides here and its
            // reflection flag has no influence.
            background.getColor(r, g, b, origin, direction, 0);
            // Row i = 0 is the top of the picture, which the bitmap keeps in its last row.
            target.setPixel(channelToByte(r), channelToByte(g), channelToByte(b), uint32_t(j),
                            uint32_t(th - 1 - i));
        }
    }
    for (const NaBqdManager* e : effects)
        if (e) e->callCleanUp();
    return true;
}
