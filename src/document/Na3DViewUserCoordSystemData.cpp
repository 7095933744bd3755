/*
 * Builds a coordinate system whose two matrices start as inverses of each other, and keeps a
 * viewpoint that is either set explicitly or captured from the main view's camera on demand.
 */
#include "document/Na3DViewUserCoordSystemData.h"

#include "document/Na3DViewCameraSource.h"
#include "document/NaViewCamera.h"

Na3DViewUserCoordSystemData::Na3DViewUserCoordSystemData(const std::wstring& n,
                                                         const Na3DTMatrix& m,
                                                         Na3DViewCameraSource* manager)
    : viewManager(manager), name(n) {
    Na3DTMatrix inv;
    if (m.getInverse(inv)) {
        ucsToWorld = m;
        worldToUCS = inv;
    } else {
        setIdentityMatrix(ucsToWorld);
        setIdentityMatrix(worldToUCS);
    }
    // Read from ucsToWorld rather than `m`, so a singular `m` gives the drawing plane of the
    // identity system.
    Na3DHVector o, x, y;
    ucsToWorld.getOrigin(o);
    ucsToWorld.getXAxis(x, 1.0);
    ucsToWorld.getYAxis(y, 1.0);
    const Na3DPoint origin(o);
    drawingPlane.setPoint0(origin);
    drawingPlane.setPoint1(origin + Na3DPoint(x));
    drawingPlane.setPoint2(origin + Na3DPoint(y));
}

void Na3DViewUserCoordSystemData::setEyePosition(const Na3DViewEyePosition& eye) {
    eyePosition = eye;
    eyePositionSet = true;
}

const Na3DViewEyePosition& Na3DViewUserCoordSystemData::getEyePosition() {
    // Without a manager or a camera the flag stays false and a later call tries again. Once
    // captured, the viewpoint no longer follows the camera.
    if (!eyePositionSet && viewManager) {
        if (const NaViewCamera* camera = viewManager->getMainViewCamera()) {
            eyePosition.setFromCamera(*camera);
            eyePositionSet = true;
        }
    }
    return eyePosition;
}
