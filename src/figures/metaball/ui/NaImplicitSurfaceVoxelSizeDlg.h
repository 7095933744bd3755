#pragma once

#include <QDialog>

class Na3DViewInputEdit;

// Dialog 277 "メタボール形状の近似の度合い": the cell edge of the metaball polygoniser. OK
// refuses 0 and a cell too fine beside the metaballs' size (NaMetaballCommands::cellSizeRefusal;
// without metaballs only 0); the two arrow buttons step a value of 1 or more by 1 within 1 to 10.
class NaImplicitSurfaceVoxelSizeDlg : public QDialog {
    Q_OBJECT

public:
    NaImplicitSurfaceVoxelSizeDlg(float value, double metaballsSize, QWidget* parent = nullptr);

    float value() const { return m_value; }
    // One arrow step (+1 up, -1 down) applied to a value, as the buttons do.
    static float stepped(float value, int direction);

public slots:
    void accept() override;

private:
    void step(int direction);

    float m_value;
    double m_metaballsSize;
    Na3DViewInputEdit* m_edit;
};
