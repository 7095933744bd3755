#pragma once

#include <array>
#include <vector>

#include "navigation/ui/NaToolDialog.h"
#include "tools/transform/NaObjectExRdState.h"

class NaDlgExpandButton;
class QCheckBox;
class QPushButton;

// The panel of the scale tool ("図形の拡大/縮小"): a factor per axis of the current user
// coordinate system, "同じ拡大率", "1", Apply (repeats the last step when pressed again), and the
// scale centre with its given-centre mode. Ending the tool files the use as one step.
class NaObjectExRdDlg : public NaToolDialog {
    Q_OBJECT
public:
    explicit NaObjectExRdDlg(Na3DViewManager* manager);
    ~NaObjectExRdDlg() override;

    void setFigures(const std::vector<int>& indices);
    // False when a field does not hold a number (a message names the field; nothing changes).
    bool readFields();
    void writeFields();

    void apply();
    void unitFactors();
    void setSameFactor(bool on);
    void setGivenCentre(bool on);
    void useFigureCentre();
    // The centre picked in a view (world).
    void setCentre(const Na3DPoint& world);
    void scaleTo(const std::array<double, 3>& f);

    void commit();

    bool picking() const { return m_given; }
    bool sameFactor() const { return m_same; }
    NaObjectExRdState& state() { return m_state; }
    Na3DViewInputEdit* factorEdit(int axis) const { return m_edits[axis]; }
    Na3DViewInputEdit* centreEdit(int axis) const { return m_edits[3 + axis]; }

    std::array<double, 3> factors{1, 1, 1};
    Na3DPoint shownCentre{0, 0, 0};

private:
    void redraw();

    NaObjectExRdState m_state;
    Na3DViewInputEdit* m_edits[6];
    QCheckBox* m_sameBox = nullptr;
    QCheckBox* m_givenBox = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_figureCentre = nullptr;
    QWidget* m_full = nullptr;
    NaDlgExpandButton* m_expand = nullptr;
    bool m_same = false;
    bool m_given = false;
    bool m_committed = false;
};
