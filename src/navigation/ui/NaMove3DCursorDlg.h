#pragma once

#include <QPointer>

#include "foundation/Na3DPoint.h"
#include "navigation/NaCursorMath.h"
#include "navigation/ui/NaToolDialog.h"

class NaDlgExpandButton;
class QWidget;

// The dialog of the cursor move/rotate tool ("三次元カーソルの移動/回転"): the cursor's centre and
// angles in the current user coordinate system, Apply (which repeats its step when pressed
// again without edits), "0" back to the state at opening, six direction buttons that turn the
// cursor's Z axis onto an axis, and a compact layout that the program remembers.
class NaMove3DCursorDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaMove3DCursorDlg(Na3DViewManager* manager);
    ~NaMove3DCursorDlg() override;

    // Cursor centre := p (world); the fields show it; unless `keep` the Apply references follow.
    void setCenter(const Na3DPoint& p, bool keep);
    // Cursor angles := a (degrees, user system); the fields show them.
    void setAngles(const double a[3], bool keep);
    // The cursor as it was when the dialog opened (nothing else is written).
    void restoreInitialState();
    void apply();
    // "0": the state at opening, shown and given to the cursor.
    void reset();
    // A direction button: 1246 +X, 1247 -X, 1249 +Y, 1250 -Y, 1252 +Z, 1253 -Z.
    void direction(int button);
    void toggleCompact();
    bool isCompact() const { return m_compact; }

    void readFields();
    void writeFields();

    float center[3] = {0, 0, 0};  // user system
    float angles[3] = {0, 0, 0};  // degrees, user system
    bool notCancelled = true;

    Na3DViewInputEdit* centerEdit(int axis) const { return m_edits[axis]; }
    Na3DViewInputEdit* angleEdit(int axis) const { return m_edits[3 + axis]; }

private:
    std::array<double, 6> shownValues() const;
    std::array<double, 6> initialInUcs() const;
    void ok();

    Na3DPoint m_initialCenter;
    double m_initialAngles[3] = {0, 0, 0};
    double m_okRefs[6] = {0, 0, 0, 0, 0, 0};
    NaCursorMath::NaApplyRepeat<6> m_repeat;
    bool m_compact = true;
    Na3DViewInputEdit* m_edits[6];
    QWidget* m_full = nullptr;
    NaDlgExpandButton* m_expand = nullptr;
};
