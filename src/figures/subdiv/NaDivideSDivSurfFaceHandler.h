#pragma once

#include <cstdint>
#include <vector>

#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewManager;
class Na3DViewSDivSurf;
class Na3DVSDivSurfVDrawObject;

// The face-divide tool (mode 67): the left button picks two control vertices of one figure and
// joins them by a new edge (dividing the face they share, or closing and dividing the hole they
// border); the right button deletes the picked edge. Each edit is one undo step "面の分割"; while
// the tool runs, undo reaches only its own steps.
class NaDivideSDivSurfFaceHandler : public Na3DViewHandler {
public:
    explicit NaDivideSDivSurfFaceHandler(Na3DViewManager* manager);
    ~NaDivideSDivSurfFaceHandler() override;

    // Takes the figures at these document indices and offers the vertices of their selected faces
    // (all vertices of a figure selected as a whole).
    void start(const std::vector<int>& figureIndices);
    void rebuildMarkers();

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void afterUndo() override { rebuildMarkers(); }
    void afterRedo() override { rebuildMarkers(); }
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::CrossCursor); }

    const std::vector<Na3DVSDivSurfVDrawObject*>& markers() const { return m_markers; }
    bool vertexPending() const { return m_pending; }

private:
    void addMarkers(Na3DViewSDivSurf* figure);
    void clearMarkers();
    // Files one edit as the step "面の分割".
    void record(class NaCommandBase* command);

    bool m_historyNotYetEnabled = true;
    std::vector<Na3DViewSDivSurf*> m_figures;
    std::vector<Na3DVSDivSurfVDrawObject*> m_markers;
    NaXorOverlay m_rubberBand;
    bool m_pending = false;
    int m_first = 0;
    Na3DViewManager* m_manager;
};
