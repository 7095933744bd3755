#pragma once

#include <string>
#include <vector>

#include "animation/ui/NaMovieSetupDlg.h"

class Na3DViewCameraPath;
class QComboBox;
class QPushButton;
class QRadioButton;

// "アニメーションの設定": the frame count (at least 2), the viewpoint (fixed, or along one of the
// document's camera paths), the playback interval, repeat, and whether the frames are recorded
// (with "詳細..." for the output). The numeric fields clamp what is typed, so OK checks nothing.
class NaFullAnimationSetUpDlg : public NaMovieSetupDlg {
    Q_OBJECT
public:
    NaFullAnimationSetUpDlg(CTalvixDoc& document, Na3DViewManager* manager,
                            const std::vector<Na3DViewCameraPath*>& paths,
                            QWidget* parent = nullptr);

    int imageHeight = 240, imageWidth = 320;
    int outputKind = 0;
    std::wstring outputPath;
    int frameCount = 100;
    double interval = 0.1;
    int repeat = 0;
    int saveMovie = 0;
    int cameraPathIndex = 0;
    int viewpoint = 0;  // 0 fixed, 1 camera path

    void start();

public slots:
    void accept() override;

private:
    void applyEnabling();
    void onDetails() override;

    std::vector<Na3DViewCameraPath*> m_paths;
    QComboBox* m_pathList = nullptr;
    std::vector<QRadioButton*> m_viewpoints;
};
