#pragma once

#include <QPoint>
#include <QPointer>
#include <memory>
#include <vector>

#include "tools/deform/NaFFDSession.h"
#include "tools/deform/ui/NaFFDDlg.h"
#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

class Na3DVFFDFrameDObject;
class Na3DViewManager;

// The lattice deformation tool ("枠変形", mode 33): a lattice of l × m × n vertices on a tilted
// box around the selected control points, drawn in every view. A click selects lattice vertices
// (every vertex under the 12 × 12-pixel square, so vertices overlapping on the screen go
// together; Shift adds), a left drag on them or on empty space with a selection moves the
// selection and the figures bend live, a left drag on empty space with nothing selected (or with
// Shift) spans a selection rectangle, a right drag a deselection rectangle. The panel types
// moves. The use ends as one step "枠変形" (none when the lattice stands where it started); undo
// and redo are off while it runs. The animated form (mode 75, "枠変形（アニメーション）") works on
// members of joints and also writes the moves into the points' move paths.
class NaFFDHandler : public Na3DViewHandler {
public:
    explicit NaFFDHandler(Na3DViewManager* manager, bool animated = false);
    ~NaFFDHandler() override;

    // Fits the lattice and shows it; false when the figures have nothing to deform or the
    // counts are refused. Angles in radians, world.
    bool setupLattice(const std::vector<Na3DViewFigureBase*>& figures, const double angles[3],
                      unsigned l, unsigned m, unsigned n);
    // The panel's typed total for the selected vertices (world).
    void applyMoveVector(const Na3DPoint& total);

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void onAnimationTimeChanging() override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    NaFFDSession& session() { return m_session; }
    NaFFDDlg* dialog() const { return m_dialog; }
    Na3DVFFDFrameDObject* frameObject() const { return m_frame.get(); }

private:
    std::vector<unsigned> pick(Na3DView* view, const QPoint& centre, int width, int height);
    void buttonUp(const QPoint& point, Na3DView* view, bool left);

    Na3DViewManager* m_manager;
    NaFFDSession m_session;
    std::unique_ptr<Na3DVFFDFrameDObject> m_frame;
    QPointer<NaFFDDlg> m_dialog;
    NaDragGesture m_gesture;
    bool m_adding = false;
    bool m_removing = false;
};
