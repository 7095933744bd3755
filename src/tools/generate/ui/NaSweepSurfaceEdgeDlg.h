#pragma once

#include <QDialog>

class Na3DViewInputEdit;
class QPushButton;

// The modal dialog of the surface-edge extrusion ("曲面の縁の押し出し"): the inward and upward
// offsets. OK with two numbers remembers them for the next use in this run; Cancel keeps the
// earlier ones. The command that opens it reads the two values after OK.
class NaSweepSurfaceEdgeDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaSweepSurfaceEdgeDlg(QWidget* parent = nullptr);

    float inward() const { return m_inward; }
    float upward() const { return m_upward; }

    Na3DViewInputEdit* inwardEdit;
    Na3DViewInputEdit* upwardEdit;
    QPushButton* okButton;
    QPushButton* cancelButton;

public slots:
    void accept() override;

private:
    float m_inward, m_upward;
};
