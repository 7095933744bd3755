#pragma once

#include <memory>
#include <vector>

#include "figures/subdiv/NaSDivSurfFlagHandler.h"
#include "figures/subdiv/ui/NaSDivSurfFlagDlgs.h"

class Na3DView;
class Na3DViewManager;
class NaSDivSurfEdgeDrawObject;

// The crease tool (mode 68): every edge of the figures is shown thick; rectangles dragged with
// the left button select edges (Shift keeps the previous selection), with the right button
// deselect them; the dialog's buttons set or clear the crease of the selected edges, one undo step
// each.
class NaSetupSDivSurfCreaseHandler : public NaSDivSurfFlagHandler {
public:
    explicit NaSetupSDivSurfCreaseHandler(Na3DViewManager* manager);
    ~NaSetupSDivSurfCreaseHandler() override;

    void start(const std::vector<int>& figureIndices);
    // Enables the two buttons by the true flags of the selected edges.
    void updateButtons();
    void apply(bool crease);

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void afterUndo() override { updateButtons(); }
    void afterRedo() override { updateButtons(); }
    void getPrompt(std::wstring& text) override;

    const std::vector<std::unique_ptr<NaSDivSurfEdgeDrawObject>>& edges() const { return m_edges; }
    NaSetupSDivSurfCreaseDlg* dialog() const {
        return static_cast<NaSetupSDivSurfCreaseDlg*>(m_dialog);
    }

private:
    void endDrag(const QPoint& point, Na3DView* view, bool select);

    std::vector<std::unique_ptr<NaSDivSurfEdgeDrawObject>> m_edges;
};
