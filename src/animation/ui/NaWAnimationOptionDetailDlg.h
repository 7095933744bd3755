#pragma once

#include <functional>
#include <string>

#include "tools/add/ui/NaFieldDialog.h"

// "動画の保存の詳細": what a recording saves (the edit screen or renderings), where, and at which
// size (1 to 8000 pixels each way); the height can follow the ratio of the edit screen. Both
// animation windows use it.
class NaWAnimationOptionDetailDlg : public NaFieldDialog {
    Q_OBJECT
public:
    // `viewWidth` x `viewHeight`: the edit screen whose ratio the height can follow.
    NaWAnimationOptionDetailDlg(CTalvixDoc& document, Na3DViewManager* manager, int viewWidth,
                                int viewHeight, QWidget* parent = nullptr);

    int outputKind = 0;
    std::wstring outputPath;
    int imageWidth = 320;
    int imageHeight = 240;
    int matchViewRatio = 1;

    // Fills the controls from the fields (call after setting them).
    void start();
    // Runs the dialog on an animation window's output settings (`matchRatio`: the height follows
    // the edit screen's ratio at first) and hands the edited ones back on OK; false on Cancel.
    bool edit(int& kind, int& width, int& height, std::wstring& path, bool matchRatio);

    // How the browse button asks for the file; tests replace it. False on Cancel.
    using Browser = std::function<bool(QString& path, QWidget* parent)>;
    static Browser& browser();

public slots:
    void accept() override;

private:
    void onMatchRatioClicked();
    void onBrowse();

    int m_viewWidth, m_viewHeight;
    Na3DViewInputEdit* m_height = nullptr;
};
