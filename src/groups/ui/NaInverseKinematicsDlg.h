#pragma once

#include <functional>

#include "groups/ui/NaJointToolDlg.h"

class QCheckBox;

// The modeless dialog of the inverse-kinematics tool ("IK"): the "関節を固定" check switches the
// tool between dragging joints and locking them by clicks. "閉じる" and Escape end the tool.
class NaInverseKinematicsDlg : public NaJointToolDlg {
    Q_OBJECT
public:
    NaInverseKinematicsDlg();

    bool lockMode() const;

    // Called when the check changes, and when the dialog asks the tool to end.
    std::function<void()> lockModeChanged;
    QCheckBox* lockCheck;
};
