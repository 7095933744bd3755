#pragma once

#include <string>

#include "animation/NaWalkAnimation.h"
#include "animation/ui/NaMovieSetupDlg.h"

class QComboBox;
class QPushButton;

// "ウォークスルーアニメーションの設定": frames by divisions of each segment or by a speed along the
// path, the distance to the point looked at, the playback interval, repeat, and whether the
// frames are recorded (with "詳細..." for the output). The speed is shown in the chosen unit.
class NaWAnimationOptionDlg : public NaMovieSetupDlg {
    Q_OBJECT
public:
    NaWAnimationOptionDlg(CTalvixDoc& document, Na3DViewManager* manager, int viewWidth,
                          int viewHeight, QWidget* parent = nullptr);

    // Copied in before start() and out after OK.
    NaWalkAnimationOptions options;
    int outputKind = 0;
    int imageWidth = 320, imageHeight = 240;
    std::wstring outputPath;

    // Fills the controls from the fields.
    void start();

public slots:
    void accept() override;

private:
    void toControls();
    void fromControls();
    void applyEnabling();
    void onSpeedUnitChanged();
    void onDetails() override;

    float m_screenDistance = 1, m_interval = 0.5, m_pathLength = 0, m_speed = 1;
    int m_divisions = 1, m_fps = 10, m_bySpeed = 0, m_repeat = 0, m_saveMovie = 0, m_unit = 0;
    int m_shownUnit = 0;
    int m_viewWidth, m_viewHeight;
    QComboBox* m_units = nullptr;
};
