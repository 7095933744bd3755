#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewFigureBase;
class Na3DViewManager;
class NaCutDlg;

// The cut tool (mode 63) and the edge slit tool (mode 50): a cut line clicked or dragged in one
// view stands as a surface perpendicular to the screen; the cut hands it to every target figure,
// which cuts itself into pieces or slits ("切断"), the edge slit slits the crossed edges of the
// target meshes ("辺の切断"). One step per cut; pieces become targets of later cuts. The history
// is locked at the start, and the targets follow undo and redo inside the tool.
class NaCutHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 63;
    static constexpr int kEdgeSlitMode = 50;

    NaCutHandler(Na3DViewManager* manager, const std::vector<int>& targets, bool edgeSlit);
    ~NaCutHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void afterUndo() override;
    void afterRedo() override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::CrossCursor); }

    // Cuts with the present line in its view (the cut tool) or `view` (the edge slit).
    void cut(Na3DView* view = nullptr);

    NaCutDlg* dialog() const { return m_dialog; }
    int pointCount() const { return static_cast<int>(m_xs.size()); }
    const std::vector<Na3DViewFigureBase*>& targets() const { return m_targets; }

private:
    bool takePoint(const QPoint& mouse, Na3DView* view, double& x, double& y);
    void addPoint(double x, double y, Na3DView* view);
    void removeRubberBand();
    void clearLine();
    void updateCutButton();

    Na3DViewManager* m_manager;
    bool m_edgeSlit;
    bool m_firstCut = true;
    bool m_buttonHeld = false;
    NaCutDlg* m_dialog = nullptr;
    // Figures, not indices: cuts and undo inside the tool move the others in the list.
    std::vector<Na3DViewFigureBase*> m_targets;
    // The targets before each cut still in effect, and after each one undone.
    std::vector<std::vector<Na3DViewFigureBase*>> m_undoTargets, m_redoTargets;
    uintptr_t m_rubberBand = 0;
    std::vector<double> m_xs, m_ys;
    Na3DView* m_view = nullptr;
};
