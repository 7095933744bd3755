#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

class QCheckBox;
class QRadioButton;
class QScrollBar;

// The speed the walk-through's scroll bar shows for a speed, and the speed of a scroll position:
// positions 0..100 stand for tenths, at least 0.01.
int naWalkSpeedToPosition(double speed);
double naWalkPositionToSpeed(int position);

// "ウォークスルー": how a drag moves the camera (mode), how fast, whether the height is kept and
// whether the camera may roll, and the button that records the current camera as a key of the
// camera path the tool makes when it ends. Speed and the two check boxes carry over to the next
// use of the tool in the same run of the program; the mode starts at "前後" every time.
class NaWalkThroughDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaWalkThroughDlg(Na3DViewManager* manager);

    struct Remembered {
        double speed = 1.0;
        bool tiltViewpoint = true;
        bool moveOnXYPlane = false;
    };
    static Remembered& remembered();

    int mode = 0;
    double speed;
    bool moveOnXYPlane;
    bool tiltViewpoint;
    std::vector<Na3DPoint> eyePoints, upPoints, targetPoints;

    // Reads the controls into the fields; false (fields unchanged) when the speed cannot be read.
    bool readControls();
    void showFields();
    // Button "カメラ経路に追加": the main view's camera as the next key.
    void recordCamera();
    // The tool ends: the speed and check boxes are remembered and the recording becomes a camera
    // path (one undo step). Runs once.
    void finish();

    QRadioButton* modeButton(int m) const { return m_modes[m]; }
    QScrollBar* speedBar() const { return m_speedBar; }
    QCheckBox* tiltBox() const { return m_tilt; }

private:
    void onTiltClicked();
    void onSpeedEdited();
    void onScroll(int action);

    QRadioButton* m_modes[4];
    Na3DViewInputEdit* m_speed;
    QScrollBar* m_speedBar;
    QCheckBox* m_xyPlane;
    QCheckBox* m_tilt;
    bool m_finished = false;
};
