#pragma once

#include <array>
#include <functional>

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"
#include "tools/transform/NaTransformMath.h"

class NaDlgExpandButton;
class NaMoveCPointSession;
class QCheckBox;
class QPushButton;

// The panel of the control-point tool's scaling ("制御点の拡大/縮小"): a factor per axis of the
// current user coordinate system, "同じ拡大率", "1", Apply (repeating its step when pressed
// again), and the centre ("拡大中心"): the selection's centre, or one typed or picked in a view
// while "指定" is on. All scaling of one visit is one pending record of the tool; "閉じる" files
// it when a factor differs from 1, else takes it back, and returns to picking points.
class NaMoveCPointExpandDlg : public NaToolDialog {
    Q_OBJECT
public:
    NaMoveCPointExpandDlg(Na3DViewManager* manager, NaMoveCPointSession* session);

    // Entering the sub-mode: factors 1, the centre and box of the selection as it stands.
    void beginScaling();
    // False with a message when a field holds no number.
    bool readFields();
    // Scales the selection by these factors (kept away from 0 and shown so).
    void applyScale(const std::array<double, 3>& f, bool fromApply);
    // Files the scaling when a factor differs from 1 by more than NaEpsilon, else takes it back.
    void commitOrDrop();

    void apply();
    void unitFactors();
    void setSameRatio(bool on);
    void setCentreMode(bool on);
    void useSelectionCentre();
    void leave();
    void toggleCollapsed();

    // The centre, given and taken in world coordinates.
    void setCentre(const Na3DPoint& world);
    Na3DPoint getCentre() const;
    bool centreMode() const { return m_centreMode; }
    bool sameRatio() const { return m_sameRatio; }
    const std::array<double, 3>& factors() const { return m_factors; }
    const std::array<double, 3>& dragStart() const { return m_dragStart; }
    void setDragStart(const std::array<double, 3>& f) { m_dragStart = f; }
    const NaTransformMath::Box& selectionBox() const { return m_box; }
    Na3DViewInputEdit* factorEdit(int axis) const { return m_edits[axis]; }
    Na3DViewInputEdit* centreEdit(int axis) const { return m_edits[3 + axis]; }

    // Back to picking points, after the scaling was filed or dropped.
    // The tool's state goes before the panel, which then acts on nothing.
    void detachSession() { m_session = nullptr; }

    std::function<void()> onLeave;
    // The points moved: the views want a redraw.
    std::function<void()> onRedraw;
    std::function<void()> onPromptChanged;

private:
    void showFields();

    NaMoveCPointSession* m_session;
    Na3DViewInputEdit* m_edits[6];
    QCheckBox* m_sameBox = nullptr;
    QCheckBox* m_centreBox = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_selectionCentre = nullptr;
    QWidget* m_centrePart = nullptr;
    NaDlgExpandButton* m_expand = nullptr;
    std::array<double, 3> m_factors{1, 1, 1};
    std::array<double, 3> m_dragStart{1, 1, 1};
    Na3DPoint m_centre{0, 0, 0};  // user system
    Na3DPoint m_selectionCentreUcs{0, 0, 0};
    NaTransformMath::Box m_box;
    NaTransformMath::ScaleApplyRepeat m_repeat;
    bool m_centreMode = false;
    bool m_sameRatio = false;
    bool m_collapsed = true;
};
