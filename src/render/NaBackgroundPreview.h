#pragma once

// The background of a render as the render camera sees it, without the figures: the small
// picture the environment page of the render settings shows for its colour, sky image and
// functional backgrounds. The same background object as the render's colours each ray, so the
// preview shows what a render's empty pixels will show.

#include <cstdint>
#include <vector>

#include "document/NaViewCamera.h"

class CTalvixDoc;
class NaBmp;
class NaBqdManager;

// Everything the preview looks at besides the effects.
struct NaBackgroundPreviewScene {
    NaViewCamera camera;                  // the render's camera, its viewport set
    const CTalvixDoc* document = nullptr;  // the sky image and the scene box (may be null)
    bool skyImageInReflections = true;
    uint32_t backgroundColor = 0;  // 0x00BBGGRR
    int imageWidth = 320, imageHeight = 240;  // the render's image: the preview takes its shape
};

// The eye rays through the corners (top-left, top-right, bottom-left, bottom-right) of the
// render's image fitted into the camera's viewport: scaled by the smaller of rW (viewport width
// / image width) and rH (the heights'), centred across the spare direction.
void naImageCornerRays(const NaViewCamera& camera, double rW, double rH, int imageWidth,
                       int imageHeight, Na3DSegment* corners);

// The angle one pixel of an image `pixelsAcross` wide covers, seen from `eye` through the corner
// rays above; a tiny fixed angle for a parallel projection.
double naPixelSpotAngle(const Na3DSegment* corners, const Na3DPoint& eye, bool perspective,
                        int pixelsAcross);

// The box of every shown figure and every metaball (max x, y, z and min x, y, z); false when
// nothing counts.
bool naComputeSceneBox(const CTalvixDoc& document, double* boxMax, double* boxMin);

// Renders the preview for a frame of w x h pixels into `target`: the image's shape fitted into
// the frame with a pixel to spare each side (a tall image w x (h - 2) high, a wide one (w - 2)
// wide). The effects' initialisation and clean-up bracket it; the angle per pixel goes to the
// plug-ins' vfb_spotAngle. False, with `target` untouched, when the camera has no viewport.
bool naRenderBackgroundPreview(int w, int h, const std::vector<const NaBqdManager*>& effects,
                               const NaBackgroundPreviewScene& scene, NaBmp& target);
