#pragma once

#include "tools/add/NaAddToolHandler.h"

class NaAddTextInteractiveDlg;

// The add-text tool (mode 23): a click places a text (see NaAddTextInteractiveDlg); Undo and Redo
// while it runs keep the dialog in step with the document. Nothing is pending when it ends.
class NaAddTextInteractiveHandler : public NaAddToolHandler {
public:
    explicit NaAddTextInteractiveHandler(Na3DViewManager& manager);
    ~NaAddTextInteractiveHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void afterUndo() override;
    void afterRedo() override;
    void getPrompt(std::wstring& text) override {
        text = L"クリック：指定の位置に文字列を追加します。";
    }
    NaAddTextInteractiveDlg* dialog() const { return m_dialog; }

private:
    void finish();
    NaAddTextInteractiveDlg* m_dialog;
};
