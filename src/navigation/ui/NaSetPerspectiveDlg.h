#pragma once

#include "navigation/ui/NaToolDialog.h"

// The dialog of the perspective tool ("パースの設定"): the perspective angle and the distance from
// the eye to the screen, with Apply. OK checks the values and ends the tool keeping them; Cancel
// ends it restoring the camera the tool found.
class NaSetPerspectiveDlg : public NaToolDialog {
    Q_OBJECT
public:
    NaSetPerspectiveDlg(Na3DViewManager* manager, double angle, double distance);

    // The fields, as single-precision values.
    float angle = 20;
    float distance = 1;
    bool accepted = true;

    // Edits from the fields, fields from the edits.
    void writeFields();
    void readFields();

    std::function<void()> onApply;

    Na3DViewInputEdit* angleEdit() const { return m_angle; }
    Na3DViewInputEdit* distanceEdit() const { return m_distance; }

private:
    Na3DViewInputEdit* m_angle;
    Na3DViewInputEdit* m_distance;
};
