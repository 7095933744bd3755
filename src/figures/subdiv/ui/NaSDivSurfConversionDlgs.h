#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;
class Na3DViewInputEdit;

// Dialog 403 "細分割曲面作成", the options of making subdivision surfaces from triangle meshes:
// whether neighbouring triangles become quads, and the largest angle (degrees, 0 to 180) between
// the two triangles' normals. Both values are kept for the next opening while the program runs,
// from the last exchange with the controls (OK, or a click on the check box).
class NaMakeSDivSurfFromPMeshDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaMakeSDivSurfFromPMeshDlg(QWidget* parent = nullptr);
    ~NaMakeSDivSurfFromPMeshDlg() override;

    int mergeToQuads;
    float angle;

    QCheckBox* mergeBox;
    Na3DViewInputEdit* angleEdit;

public slots:
    void accept() override;

private:
    void exchange();
    void enableAngle();

    QLabel* m_angleLabel;
    QLabel* m_unitLabel;
};

// Dialog 404 "細分割曲面から三角形メッシュ作成": the triangle mesh is made from the subdivided
// shape (0) or from the control lattice (1). The choice is kept for the next opening while the
// program runs.
class NaMakePMeshFromSDivSurfDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaMakePMeshFromSDivSurfDlg(QWidget* parent = nullptr);
    ~NaMakePMeshFromSDivSurfDlg() override;

    int source;

    QRadioButton* shapeButton;
    QRadioButton* latticeButton;

public slots:
    void accept() override;
};
