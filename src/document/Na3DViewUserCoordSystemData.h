#pragma once

#include <string>

#include "document/Na3DViewEyePosition.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/Na3DTriangle.h"

class Na3DViewCameraSource;

// One user coordinate system: a name, its matrix and inverse, and the viewpoint and drawing
// plane saved with it. The document reads the fields directly.
class Na3DViewUserCoordSystemData {
public:
    // A singular matrix makes both matrices the identity. The drawing plane starts as the
    // system's XY plane (origin, origin + X axis, origin + Y axis).
    Na3DViewUserCoordSystemData(const std::wstring& name, const Na3DTMatrix& ucsToWorld,
                                Na3DViewCameraSource* viewManager);
    virtual ~Na3DViewUserCoordSystemData() = default;

    void setEyePosition(const Na3DViewEyePosition& eye);
    // The first call without a stored viewpoint captures the main view's camera.
    const Na3DViewEyePosition& getEyePosition();

    Na3DViewCameraSource* viewManager;
    std::wstring name;
    Na3DTMatrix worldToUCS;
    Na3DTMatrix ucsToWorld;
    Na3DViewEyePosition eyePosition;
    bool eyePositionSet = false;
    Na3DTriangle drawingPlane;
};
