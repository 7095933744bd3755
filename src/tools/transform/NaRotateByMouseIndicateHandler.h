#pragma once

#include <QPointer>
#include <cstdint>

#include "foundation/Na3DPoint.h"
#include "tools/transform/NaRotateByMouseIndicateDlg.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;

// The rotation axis tool: two clicks give the main view's specified rotation axis (or it is
// typed, or taken from the 3D cursor). Ending the tool other than by Cancel stores the axis
// shown, unless it has no length.
class NaRotateByMouseIndicateHandler : public Na3DViewHandler {
public:
    explicit NaRotateByMouseIndicateHandler(Na3DViewManager* manager);
    ~NaRotateByMouseIndicateHandler() override;
    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }
    NaRotateByMouseIndicateDlg* panel() const { return m_panel; }

private:
    Na3DViewManager* m_manager;
    QPointer<NaRotateByMouseIndicateDlg> m_panel;
    bool m_firstNext = true;
    Na3DPoint m_start{0, 0, 0};
    NaXorOverlay m_band;
};
