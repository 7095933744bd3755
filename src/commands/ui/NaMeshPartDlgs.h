#pragma once

#include <QDialog>

#include "commands/NaCommandOptions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class Na3DViewInputEdit;

// Dialog 233 "三角形メッシュの部分分割": whether the triangles around the selection are divided
// too ("周りも分割"). The choice between flat and curved division and its angle are kept in
// hidden controls; OK always confirms the flat division. The check box and the angle are kept
// for the next opening while the program runs.
class NaSetParamForPMeshAutoDivisionDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaSetParamForPMeshAutoDivisionDlg(QWidget* parent = nullptr);

    NaMeshDivisionOptions options() const { return m_options; }
    static NaMeshDivisionOptions& remembered();

    QCheckBox* surroundingsBox() const { return m_surroundings; }

public slots:
    void accept() override;

private:
    void enableByMode();

    NaMeshDivisionOptions m_options;
    QRadioButton* m_flat;
    QRadioButton* m_curved;
    QCheckBox* m_surroundings;
    QLabel* m_angleLabel;
    Na3DViewInputEdit* m_angle;
};

// Dialog 273 "べベル": the inward and upward amounts, the section shape and the divisions. At
// least one amount must not be zero. The values are kept for the next opening while the program
// runs.
class NaFilletDlg : public QDialog {
    Q_OBJECT
public:
    // `figureSize`: the size of the meshes it is for (NaBevelOptions).
    explicit NaFilletDlg(QWidget* parent = nullptr, double figureSize = 0);

    NaBevelOptions options() const { return m_options; }
    static NaBevelOptions& remembered();

    Na3DViewInputEdit* inwardEdit() const { return m_inward; }
    Na3DViewInputEdit* upwardEdit() const { return m_upward; }
    QComboBox* shapeBox() const { return m_shape; }
    Na3DViewInputEdit* divisionsEdit() const { return m_divisions; }

public slots:
    void accept() override;

private:
    NaBevelOptions m_options;
    Na3DViewInputEdit* m_inward;
    Na3DViewInputEdit* m_upward;
    QComboBox* m_shape;
    Na3DViewInputEdit* m_divisions;
};
