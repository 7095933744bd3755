#pragma once

#include <functional>
#include <string>
#include <vector>

#include "animation/NaWalkAnimation.h"
#include "fileio/animation/NaAnimationOutput.h"
#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"

class Na3DViewCameraPath;
class NaCameraPathFigure;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTimer;

// "ウォークスルー アニメーション": moves the main view's camera along camera paths frame by frame.
// The scroll bar picks a frame; "実行" plays from the frame shown (once or in a loop) and, when
// the settings say so, records every frame as an AVI file or numbered images, captured from the
// edit screen or rendered. "設定..." opens the settings. Playback runs on a timer; while it runs
// the settings and close buttons are disabled and "実行" reads "中止".
class NaWAnimationDlg : public NaToolDialog {
    Q_OBJECT
public:
    NaWAnimationDlg(Na3DViewManager* manager, const std::vector<Na3DViewCameraPath*>& paths);
    ~NaWAnimationDlg() override;

    // ---- state (read by tests and by the settings exchange) ----
    int frameCount = 1;
    int divisions = 1;
    double screenDistance = 1;
    double interval = 0.5;
    double savedInterval = 0.5;
    bool running = false;
    bool repeat = false;
    bool saveMovie = false;
    bool bySpeed = false;
    double moveSpeed = 1.0;  // per second
    double framesPerSecond = 10;
    double pathLength = 0;
    int outputKind = 0;
    int imageWidth = 0, imageHeight = 0;
    std::wstring outputPath;
    std::wstring speedUnit = L"/h";
    bool isAvi = false;
    std::wstring pathName;

    int currentFrame() const;
    QString frameText() const;
    Na3DPoint shownCamera() const;  // the eye in the current user coordinate system

    bool sampleFrame(int a, Na3DPoint& eye, Na3DPoint& direction, Na3DPoint& up) const;
    void placeCamera(const Na3DPoint& eye, const Na3DPoint& direction, const Na3DPoint& up);
    void showFrame(int a);
    // Writes frame a of a recording: NaAnimationOutput's results.
    int writeFrame(int a);

    // "実行" / "中止".
    void onRun();
    // Ends a run (and its recording) the way every route out of it does.
    void stopRun();
    // "設定...": the settings dialog (run modally; `settingsRunner`, when set, runs it instead and
    // returns whether it was accepted).
    void onSettings();
    std::function<bool(class NaWAnimationOptionDlg&)> settingsRunner;

    QScrollBar* scrollBar() const { return m_scroll; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* settingsButton() const { return m_settings; }
    QPushButton* closeButton() const { return m_close; }
    QTimer* timer() const { return m_timer; }
    NaAnimationOutput& output() { return m_output; }

private:
    void onScroll(int action);
    void onTick();
    void endRun();
    bool openStream();
    void closeStream();
    void showWriteFailure(int result, const std::wstring& message);
    NaWalkAnimationTiming timing() const;
    std::vector<const NaCameraPathFigure*> pathGeometries() const;

    std::vector<Na3DViewCameraPath*> m_paths;
    QLineEdit* m_frameText;
    QLineEdit* m_camera[3];
    QScrollBar* m_scroll;
    QPushButton* m_settings;
    QPushButton* m_run;
    QPushButton* m_close;
    QTimer* m_timer;
    NaAnimationOutput m_output;
    bool m_previousSynchronous = true;
    Na3DPoint m_eye;
};
