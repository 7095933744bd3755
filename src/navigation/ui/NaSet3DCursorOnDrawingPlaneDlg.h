#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaCursorSnapshot.h"
#include "navigation/ui/NaToolDialog.h"

class NaDlgExpandButton;
class QButtonGroup;
class QCheckBox;

// The dialog of the drag tool ("三次元カーソルをドラッグで指定"): which face of the cursor sits on
// the dragged plane (bottom, centre, top), whether the drag starts at the centre, whether a left
// drag turns the cursor, and in its full layout the cursor's centre, angles and sizes (current
// user coordinate system, degrees) with Apply. The base and the layout are remembered by the
// program. Sizes of 0 or less are refused with a message.
class NaSet3DCursorOnDrawingPlaneDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaSet3DCursorOnDrawingPlaneDlg(Na3DViewManager* manager);
    ~NaSet3DCursorOnDrawingPlaneDlg() override;

    // The fields to the cursor (views locked meanwhile, then redrawn).
    void applyFields();
    void restoreInitialState();
    // A base button was pressed: the centre moves so that the newly chosen face sits where the
    // old one was.
    void changeBase(int oldBase);
    void toggleCompact();
    // The size check of OK and Apply: false (with the message) when a size is 0 or less.
    bool checkSizes();

    void readFields();
    void writeFields();
    // 0 bottom face, 1 centre, 2 top face.
    int base() const;
    void setBase(int base);
    bool fromCentre() const;
    bool rotates() const;

    float center[3] = {0, 0, 0};  // user system
    float angles[3] = {0, 0, 0};  // degrees, user system
    float sizes[3] = {0, 0, 0};
    bool notCancelled = true;

    std::function<void()> onRotateToggled;

    QCheckBox* fromCentreCheck() const { return m_fromCentre; }
    QCheckBox* rotateCheck() const { return m_rotate; }
    Na3DViewInputEdit* centerEdit(int axis) const { return m_edits[axis]; }
    Na3DViewInputEdit* angleEdit(int axis) const { return m_edits[3 + axis]; }
    Na3DViewInputEdit* sizeEdit(int axis) const { return m_edits[6 + axis]; }

private:
    NaCursorSnapshot m_initial;
    int m_lastBase = 0;
    bool m_compact = true;
    Na3DViewInputEdit* m_edits[9];
    QButtonGroup* m_base;
    QCheckBox* m_fromCentre;
    QCheckBox* m_rotate;
    QWidget* m_full;
    NaDlgExpandButton* m_expand;
};
