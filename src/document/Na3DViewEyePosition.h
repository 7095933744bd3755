#pragma once

#include <string>
#include <vector>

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

    // How each view of the window framed the scene when the position was registered, in the
    // views' order: its look-at box (as viewBox), zoom and shift. Walking or a wheel zoom moves
    // the main view's box on its own, so the other views cannot be framed from viewBox alone;
    // they take these back. Empty for a position taken from a camera alone (then every view
    // frames viewBox).
    struct ViewFraming {
        double box[6] = {10, -10, 10, -10, 10, -10};
        double scale = 1.0;
        double shiftX = 0, shiftY = 0;
    };
    std::vector<ViewFraming> viewFramings;
    // Appends the framing of one view from its camera.
    void addViewFraming(const NaViewCamera& camera);
};
