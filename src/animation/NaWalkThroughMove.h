#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;

// One step of a walk-through drag: how the camera saved at the press moves for a mouse offset.
// Everything here is world space; boxes are in the frame's order (max x, min x, max y, min y,
// max z, min z) as NaOpenGLFrame::getViewBox gives them.
struct NaWalkDrag {
    int mode = 0;  // 0 forward and back, 1 up/down/left/right, 2 turn, 3 tilt
    double speed = 1.0;
    bool moveOnXYPlane = false;
    // Mouse offset from the press in client widths and heights; moving up gives a positive fy.
    double fx = 0, fy = 0;
    double box[6] = {0, 0, 0, 0, 0, 0};  // the view box at the press
    double angles[3] = {0, 0, 0};        // the view angles at the press (degrees)
    Na3DPoint direction;                 // unit viewing direction of the restored camera
    Na3DPoint up;                        // its unit up vector
    Na3DPoint nearEye;                   // its eye point on the near plane (mode 2)
};

// The new view box, and, for the turn and tilt modes, the view angles (degrees) to set. The
// current user coordinate system of `doc` keeps the height for mode 1 with moveOnXYPlane and
// gives the angles of mode 2.
void naWalkThroughMove(const CTalvixDoc& doc, const NaWalkDrag& drag, double box[6],
                       bool& setsAngles, double angles[3]);

// Brings a view angle into -180..180 the way the walk-through does after a move.
double naWalkThroughWrapAngle(double a);

// Appends the recorded camera path ("カメラ経路" + number) as one undo step "カメラ経路の作成";
// nothing for an empty recording.
void naAddRecordedCameraPath(CTalvixDoc& doc, const std::vector<Na3DPoint>& eyes,
                             const std::vector<Na3DPoint>& targets,
                             const std::vector<Na3DPoint>& ups);
