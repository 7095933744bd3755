#pragma once

#include <QDialog>

#include "commands/NaCommandOptions.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class Na3DViewInputEdit;

// Dialog 360 "三角形メッシュを丸める": the subdivision kind, the number of rounding steps (0 to
// 10), and whether neighbouring triangles are joined into quads within an angle first (not for
// Loop, which works on triangles). The values are kept for the next opening while the program
// runs.
class NaRoundPolyMeshWithSubdivSurfaceDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaRoundPolyMeshWithSubdivSurfaceDlg(QWidget* parent = nullptr);

    NaRoundMeshOptions options() const { return m_options; }
    static NaRoundMeshOptions& remembered();

    QRadioButton* kindButton(int kind) const { return m_kinds[kind]; }
    Na3DViewInputEdit* stepsEdit() const { return m_steps; }
    QCheckBox* joinBox() const { return m_join; }
    Na3DViewInputEdit* angleEdit() const { return m_angle; }

public slots:
    void accept() override;

private:
    void enableControls();

    NaRoundMeshOptions m_options;
    QRadioButton* m_kinds[3];
    Na3DViewInputEdit* m_steps;
    QCheckBox* m_join;
    QLabel* m_angleLabel;
    Na3DViewInputEdit* m_angle;
    QLabel* m_unitLabel;
};

// Dialog 361 "三角形メッシュの凹凸を減らす": the number of smoothing steps and the joining of
// neighbouring triangles into quads within an angle. Kept while the program runs.
class NaFlattenPolyMeshWithSubdivSurfaceDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaFlattenPolyMeshWithSubdivSurfaceDlg(QWidget* parent = nullptr);

    NaFlattenMeshOptions options() const { return m_options; }
    static NaFlattenMeshOptions& remembered();

    Na3DViewInputEdit* stepsEdit() const { return m_steps; }
    QCheckBox* joinBox() const { return m_join; }
    Na3DViewInputEdit* angleEdit() const { return m_angle; }

public slots:
    void accept() override;

private:
    void enableControls();

    NaFlattenMeshOptions m_options;
    Na3DViewInputEdit* m_steps;
    QCheckBox* m_join;
    QLabel* m_angleLabel;
    Na3DViewInputEdit* m_angle;
    QLabel* m_unitLabel;
};
