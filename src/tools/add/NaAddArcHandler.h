#pragma once

#include "tools/add/NaAddToolHandler.h"

class NaAddArcDlg;
class Na3DViewArc;
class Na3DViewPolyLine;

// The arc-and-circle tool (mode 24): three points on the arc, or its centre and two points,
// clicked in the views or typed; a live preview of the arc (an arc figure or a polyline) shows in
// every view. The history is off while it runs; any end but Cancel adds the arc as one step
// "円/円弧の追加" once a definition is complete (and never an arc without extent).
class NaAddArcHandler : public NaAddToolHandler {
public:
    explicit NaAddArcHandler(Na3DViewManager& manager);
    ~NaAddArcHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    bool allowsHistory() override { return false; }

    // Rebuilds the preview of the current output from the dialog's fields.
    void updatePreview();
    NaAddArcDlg* dialog() const { return m_dialog; }
    Na3DViewArc* previewArc() const { return m_previewArc; }
    Na3DViewPolyLine* previewPolyLine() const { return m_previewPolyLine; }

private:
    // Sets the preview figure of the current output to the fields' arc.
    void buildArc();
    void finish();

    NaAddArcDlg* m_dialog;
    Na3DViewArc* m_previewArc;
    Na3DViewPolyLine* m_previewPolyLine;
};
