#pragma once

#include <QDialog>

class Na3DViewInputEdit;

// What the grid dialog of the drawing plane gathers: the distance between grid lines and the
// number of grid cells shown along one side.
struct NaGridSetup {
    float spacing = 5;
    int count = 80;
    // The smallest values the fields take: a spacing of 1e-5 (single precision), one cell.
    void limit();
};

// The modal dialog of command 33548 ("描画平面のグリッドの設定").
class NaDrawingPlaneGridSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaDrawingPlaneGridSetupDlg(const NaGridSetup& values, QWidget* parent = nullptr);

    // The fields read and limited.
    NaGridSetup values() const;

    Na3DViewInputEdit* spacingEdit() const { return m_spacing; }
    Na3DViewInputEdit* countEdit() const { return m_count; }

private:
    Na3DViewInputEdit* m_spacing;
    Na3DViewInputEdit* m_count;
};
