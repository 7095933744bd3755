#pragma once

#include <string>

class NaViewCamera;

// A saved viewpoint: the document's named eye positions, the viewpoint of each user coordinate
// system, and what the render driver and the mini view apply to their cameras.
//
// The target and radius are kept as a cube around the target (centre = target, half side =
// radius / sqrt 3), so that the box's half diagonal gives the radius back.
class Na3DViewEyePosition {
public:
    explicit Na3DViewEyePosition(const std::wstring& name = std::wstring());
    Na3DViewEyePosition(const Na3DViewEyePosition& other);
    virtual ~Na3DViewEyePosition() = default;

    // Copies everything but coordSystemIndex, which stays the target's own.
    Na3DViewEyePosition& operator=(const Na3DViewEyePosition& other);

    void setFromCamera(const NaViewCamera& camera);
    // The caller afterwards gives the view the same angles so that the view's copy agrees.
    void applyToCamera(NaViewCamera& camera) const;
    void getAngles(double& a0, double& a1, double& a2) const;

    std::wstring name;
    bool perspective = false;
    double perspectiveAngle = 20.0;  // degrees; 0 when stored from an orthographic camera
    double angles[3] = {0, 0, 0};
    double scale = 1.0;
    double shiftX = 0, shiftY = 0;
    // max x, min x, max y, min y, max z, min z
    double viewBox[6] = {10, -10, 10, -10, 10, -10};
    bool useWhenOpened = false;
    int coordSystemIndex = 0;
};
