#pragma once

#include <functional>

#include "groups/ui/NaJointToolDlg.h"

class QLineEdit;
class QPushButton;
class QSlider;
class QLabel;

// The modeless dialog of the move-joint tool ("関節"): the joint's name, type and value, a slider
// for a rotation joint's angle and two for a free rotation joint's tilt and direction (0 to 360,
// the angle in degrees plus 180), the reset button "0" and "閉じる". Escape and "閉じる" end the
// tool.
class NaMoveJointDlg : public NaJointToolDlg {
    Q_OBJECT
public:
    NaMoveJointDlg();

    // Shows the joint's name, type text and how many sliders it has (0, 1 or 2).
    void setJoint(const QString& name, const QString& type, int sliders);
    void setValueText(const QString& text);
    // Positions without sending changes.
    void setSliderPositions(int first, int second);
    int firstPosition() const;
    int secondPosition() const;

    std::function<void()> sliderMoved;     // while a slider is dragged or stepped
    std::function<void()> sliderReleased;  // the end of a slider's movement
    std::function<void()> reset;

    QLineEdit* nameEdit;
    QLineEdit* typeEdit;
    QLineEdit* valueEdit;
    QSlider* slider1;
    QSlider* slider2;
    QPushButton* resetButton;

private:
    bool m_quiet = false;
};
