#pragma once

#include "tools/add/NaAddToolHandler.h"

class NaAddPolyLineDlg;

// The add-polyline tool (mode 21): left clicks pick the points in order, the right button drops
// the last one, a double click picks its point and confirms. A rubber band runs from the last
// point to the mouse, and marker segments in the material's colour join the points in every
// view. The undo history is off while it runs; when the tool ends (OK, Cancel, its command
// again, another tool) the polyline is added as one step "ポリラインの追加", unless it was
// cancelled or has fewer than two points.
class NaAddPolyLineHandler : public NaAddToolHandler {
public:
    explicit NaAddPolyLineHandler(Na3DViewManager& manager);
    ~NaAddPolyLineHandler() override;

    bool canAutoSave() override { return true; }
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override {
        text =
            L"左クリック：ポリラインの頂点を順番に指定します。右クリック：直前の点を解除します。";
    }
    bool allowsHistory() override { return false; }
    bool enablesHistoryOnCommand() override { return false; }

    NaAddPolyLineDlg* dialog() const { return m_dialog; }

private:
    // Adds the polyline when the tool was not cancelled, removes the markers and the dialog.
    void finish();

    NaAddPolyLineDlg* m_dialog;
};
