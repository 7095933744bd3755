#pragma once

#include <QPointer>
#include <vector>

#include "animation/ui/NaWAnimationDlg.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewCameraPath;
class Na3DViewManager;

// The walk-through animation (tool mode 9): the player dialog moves the main view's camera along
// the chosen camera path. The mouse in the views does nothing; undo and redo wait until the tool
// ends. Ending the tool stops a running playback or recording first.
class NaWAnimationHandler : public Na3DViewHandler {
public:
    explicit NaWAnimationHandler(Na3DViewManager* manager);
    ~NaWAnimationHandler() override;

    // Shows the player for the paths.
    void start(const std::vector<Na3DViewCameraPath*>& paths);

    bool canAutoSave() override { return true; }
    void getPrompt(std::wstring& text) override {
        text = L"スクロールバーでカメラを経路に沿って移動させます。";
    }
    QCursor getCursor() override;
    bool allowsHistory() override { return false; }
    bool enablesHistoryOnCommand() override { return false; }

    NaWAnimationDlg* dialog() const { return m_dialog; }

private:
    Na3DViewManager* m_manager;
    QPointer<NaWAnimationDlg> m_dialog;
};
