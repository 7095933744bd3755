#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QPoint>

#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewManager;
class Na3DViewSDivSurf;
class NaSDivSurfEdgeDrawObject;
class NaSetupSDivSurfCreaseDlg;

// The crease tool (mode 68): every edge of the figures is shown thick; rectangles dragged with
// the left button select edges (Shift keeps the previous selection), with the right button
// deselect them; the dialog's buttons set or clear the crease of the selected edges, one undo step
// each.
class NaSetupSDivSurfCreaseHandler : public Na3DViewHandler {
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
    NaSetupSDivSurfCreaseDlg* dialog() const { return m_dialog; }

private:
    void beginDrag(const QPoint& point, Na3DView* view);
    void endDrag(const QPoint& point, Na3DView* view, bool select);
    void removeRectangle();

    bool m_historyNotYetEnabled = true;
    bool m_dragging = false;
    std::vector<Na3DViewSDivSurf*> m_figures;
    std::vector<std::unique_ptr<NaSDivSurfEdgeDrawObject>> m_edges;
    QPoint m_start;
    uintptr_t m_rectangle = 0;
    Na3DViewManager* m_manager;
    Na3DView* m_rectangleView = nullptr;
    NaSetupSDivSurfCreaseDlg* m_dialog = nullptr;
};
