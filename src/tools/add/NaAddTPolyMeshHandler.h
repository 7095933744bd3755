#pragma once

#include "tools/add/NaAddToolHandler.h"

class NaAddTPolyMeshDlg;

// The triangle-mesh tool (mode 22): points are clicked or typed one by one and joined as a fan
// or a strip (NaMeshToolRails); the right button drops the last point. The history is off while
// it runs; whenever the tool ends with at least three points the mesh is added as one step
// "三角形メッシュの追加" (degenerate triangles are left out by the solid).
class NaAddTPolyMeshHandler : public NaAddToolHandler {
public:
    explicit NaAddTPolyMeshHandler(Na3DViewManager& manager);
    ~NaAddTPolyMeshHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override {
        text =
            L"左クリック：三角形メッシュの頂点を順番に指定します。右クリック：直前の点を解除します"
            L"。";
    }
    bool allowsHistory() override { return false; }
    NaAddTPolyMeshDlg* dialog() const { return m_dialog; }

private:
    void finish();
    NaAddTPolyMeshDlg* m_dialog;
};
