#pragma once

class NaViewCamera;

// What a user coordinate system needs of the view manager: the camera of its main view, whose
// viewpoint the system captures the first time it is asked for one. The view manager implements
// it; null means there is no main view yet.
class Na3DViewCameraSource {
public:
    virtual ~Na3DViewCameraSource() = default;
    virtual const NaViewCamera* getMainViewCamera() const = 0;
};
