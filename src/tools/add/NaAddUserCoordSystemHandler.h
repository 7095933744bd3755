#pragma once

#include "tools/add/NaAddToolHandler.h"

class NaAddUserCoordSystemDlg;
class NaArrowDrawObject;
class Na3DViewMaterial;

// The add-coordinate-system tool (mode 83): the origin, a point on the new X axis and a point in
// the new XY plane, picked in the views, typed, or taken from the 3D cursor. Three arrows (red,
// green, blue) show the axes being defined. The history stays on; OK adds the system as one
// step "ユーザー座標系の追加" and makes it current, fits the views to it and puts the main view's
// drawing plane on its XY plane. Cancel adds nothing.
class NaAddUserCoordSystemHandler : public NaAddToolHandler {
public:
    explicit NaAddUserCoordSystemHandler(Na3DViewManager& manager);
    ~NaAddUserCoordSystemHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override { onLButtonUp(point, view); }
    void onCaptureChanged(Na3DView*) override {}
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override {
        text =
            L"左クリック：新しいユーザー座標系のＸＹ平面を三点で指定します。右クリック：直前の点を"
            L"解除します。";
    }
    bool allowsHistory() override { return true; }

    NaAddUserCoordSystemDlg* dialog() const { return m_dialog; }
    NaArrowDrawObject* arrow(int axis) const { return m_arrows[axis]; }
    // Points the arrows along the axes the dialog's three points give.
    void updateArrows();

private:
    void finish();

    NaAddUserCoordSystemDlg* m_dialog;
    NaArrowDrawObject* m_arrows[3] = {nullptr, nullptr, nullptr};
    Na3DViewMaterial* m_materials[3] = {nullptr, nullptr, nullptr};
};
