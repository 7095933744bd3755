#pragma once

#include <memory>
#include <vector>

#include "render/NaBackgroundEffect.h"
#include "render/NaRayTraceBackgroundBase.h"

class NaBmp;

// The background of a render (and of the environment page's preview): the plain colour, which
// the document's sky image can replace (looked up by the ray's direction, wrapping around the
// horizon `imageCount` times), then passed through the chain of functional background effects.
// Set up once before rendering, then only read.
class Na3DVRayTraceBackground : public NaRayTraceBackgroundBase {
public:
    Na3DVRayTraceBackground() = default;

    // Called only when the document has a sky image. The image must outlive the object.
    void setSkyImage(const NaBmp* image, double startPosition, double imageCount, bool showImage,
                     bool imageInReflections, bool interpolate);
    // Takes the effects (which must outlive the object) and fills the parts of the plug-in
    // record that stay the same for the whole render. corners: top-left, top-right, bottom-left,
    // bottom-right.
    void prepare(const std::vector<const NaBackgroundEffect*>& effects, const double* sceneMax,
                 const double* sceneMin, const Na3DPoint& eye, const Na3DPoint* corners,
                 bool parallel, int imageWidth, int imageHeight);

    void getColor(double& r, double& g, double& b, const Na3DPoint& origin,
                  const Na3DPoint& direction, int secondary) const override;

    const NaBmp* skyImage = nullptr;
    double startPosition = 0;
    double imageCount = 1;
    bool showImage = true;
    bool imageInReflections = true;
    bool interpolate = false;
    std::vector<const NaBackgroundEffect*> effects;
    std::unique_ptr<NaBackgroundColorBlock> effectRecord;

private:
    void lookUpImage(double& r, double& g, double& b, const Na3DPoint& direction) const;
};
