#pragma once

#include <QPoint>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "viewmanager/Na3DViewHandler.h"

class NaCommandBase;
class Na3DView;
class Na3DViewFigureBase;
class Na3DViewManager;
class NaGiveThicknessDlg;

// The give thickness tool (mode 48): the selected meshes and subdivision surfaces get a second
// layer and walls at once, at zero height; the layer then moves along each vertex's normal or by
// one vector, dragged, typed or stepped. OK (or any end but Cancel and a drag in progress) files
// the build as one step "厚み付け"; Cancel takes it back. A tool that ends with nothing to move, or
// with the layer still at zero height, changed nothing the user sees: its build (walls of no
// height) is taken back too and no step is filed. The push part tool (mode 49) is the same
// machine over the selected parts, filed as "部分押し出し".
class NaGiveThicknessHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 48;

    NaGiveThicknessHandler(Na3DViewManager* manager,
                           const std::vector<Na3DViewFigureBase*>& figures, bool pushPart = false);
    ~NaGiveThicknessHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void onAnimationTimeChanging() override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    // The layer moved to the displacement p (world) or the distance d along the normals.
    void moveByVector(const Na3DPoint& p, bool keepStep);
    void moveAlongNormals(double d, bool keepStep);
    // Rebuilds at the dialog's division count when it changed.
    void applyDivisionCount();
    Na3DPoint getDisplacementWorld() const;

    NaGiveThicknessDlg* dialog() const { return m_dialog; }
    const Na3DPoint& centre() const { return m_centre; }

private:
    void build();
    // Whether the build has vertices to move and they stand off the surface they were built on
    // (the present displacement is not exactly zero).
    bool raisesLayer() const;
    void moveVertices(const Na3DPoint& vector, double distance, bool alongNormal);
    // After a move: the dialog shows the present values, the views are drawn again, and the
    // step base follows the move unless it is kept. Closes the update bracket the move opened.
    void endMove(bool keepStep);
    void onOk();
    void onApply();
    void onZero();
    void onModeChanged();
    bool readDialog(double xyz[3]);

    Na3DViewManager* m_manager;
    bool m_push;
    NaGiveThicknessDlg* m_dialog = nullptr;
    std::vector<Na3DViewFigureBase*> m_figures;
    std::vector<std::vector<int>> m_vertices;
    std::vector<std::vector<Na3DPoint>> m_directions;
    std::vector<std::vector<double>> m_weights;
    int m_buildDivisions = 1;
    int m_divisions = 1;
    NaCommandBase* m_pending = nullptr;
    Na3DPoint m_centre, m_dragReference;
    double m_current[3] = {0, 0, 0};  // user coordinates; x is the distance along the normals
    double m_lastTarget[3] = {0, 0, 0};
    double m_step[3] = {0, 0, 0};
    bool m_dragging = false;
    QPoint m_press;
    Na3DPoint m_dragStartVector;
    double m_dragStartDistance = 0;
};

// The push part tool: the give thickness machine over the selected parts.
class NaPushPartHandler : public NaGiveThicknessHandler {
public:
    static constexpr int kMode = 49;
    NaPushPartHandler(Na3DViewManager* manager, const std::vector<Na3DViewFigureBase*>& figures)
        : NaGiveThicknessHandler(manager, figures, true) {}
};
