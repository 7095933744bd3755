/*
 * Carries a viewpoint from a camera into a stored position and back. setFromCamera turns the
 * target and radius into a box and applyToCamera recovers them from it, so the two must change
 * together. Other views' framings are added separately, one call per view.
 */
#include "document/Na3DViewEyePosition.h"

#include <cmath>

#include "document/NaViewCamera.h"

Na3DViewEyePosition::Na3DViewEyePosition(const std::wstring& n) : name(n) {}

// The index is copied here because the assignment leaves it alone; otherwise a copy would start
// with 0.
Na3DViewEyePosition::Na3DViewEyePosition(const Na3DViewEyePosition& other)
    : coordSystemIndex(other.coordSystemIndex) {
    *this = other;
}

Na3DViewEyePosition& Na3DViewEyePosition::operator=(const Na3DViewEyePosition& other) {
    if (this == &other) return *this;
    name = other.name;
    perspective = other.perspective;
    perspectiveAngle = other.perspectiveAngle;
    for (int i = 0; i < 3; ++i) angles[i] = other.angles[i];
    scale = other.scale;
    shiftX = other.shiftX;
    shiftY = other.shiftY;
    for (int i = 0; i < 6; ++i) viewBox[i] = other.viewBox[i];
    useWhenOpened = other.useWhenOpened;
    viewFramings = other.viewFramings;
    return *this;
}

void Na3DViewEyePosition::setFromCamera(const NaViewCamera& camera) {
    perspective = camera.perspective;
    perspectiveAngle = perspective ? camera.getPerspectiveAngle() : 0.0;
    camera.getAngles(&angles[0], &angles[1], &angles[2]);
    double s, sx, sy;
    camera.getScaleAndShift(s, sx, sy);
    scale = s;
    shiftX = 0;
    shiftY = 0;
    Na3DPoint t;
    double r;
    camera.getTarget(t, r, true);
    // A radius of 3 gives a half side of about 1.732, whose half diagonal is 3 again. A negative
    // radius is used unchanged as the half side.
    const double h = r >= 0 ? std::sqrt(r * r / 3.0) : r;
    viewBox[0] = t.x + h;
    viewBox[1] = t.x - h;
    viewBox[2] = t.y + h;
    viewBox[3] = t.y - h;
    viewBox[4] = t.z + h;
    viewBox[5] = t.z - h;
}

void Na3DViewEyePosition::applyToCamera(NaViewCamera& camera) const {
    camera.perspective = perspective;
    // The 0 stored for an orthographic camera is thus not passed on as an angle.
    if (perspective) camera.setPerspectiveAngle(perspectiveAngle);
    camera.setAngles(&angles[0], &angles[1], &angles[2]);
    camera.setScaleAndShift(scale, 0, 0);
    const Na3DPoint centre((viewBox[0] + viewBox[1]) / 2, (viewBox[2] + viewBox[3]) / 2,
                           (viewBox[4] + viewBox[5]) / 2);
    // The corner of the maxima; the default box of ±10 gives a radius of about 17.32.
    const Na3DPoint corner(viewBox[0], viewBox[2], viewBox[4]);
    camera.setTarget(centre, (corner - centre).length(), true);
}

void Na3DViewEyePosition::addViewFraming(const NaViewCamera& camera) {
    ViewFraming f;
    camera.getViewBox(f.box);
    camera.getScaleAndShift(f.scale, f.shiftX, f.shiftY);
    viewFramings.push_back(f);
}

void Na3DViewEyePosition::getAngles(double& a0, double& a1, double& a2) const {
    a0 = angles[0];
    a1 = angles[1];
    a2 = angles[2];
}
