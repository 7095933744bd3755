#pragma once

#include <QDialog>

#include "commands/NaCommandOptions.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;
class Na3DViewInputEdit;

// What the two smoothing dialogs share: the count of steps (0 to 10), the check box that joins
// neighbouring triangles into quads first, and the largest angle between them (0 to 180 degrees,
// enabled with the check box).
class NaMeshSmoothingDlgBase : public QDialog {
    Q_OBJECT
public:
    Na3DViewInputEdit* stepsEdit() const { return m_steps; }
    QCheckBox* joinBox() const { return m_join; }
    Na3DViewInputEdit* angleEdit() const { return m_angle; }

protected:
    explicit NaMeshSmoothingDlgBase(QWidget* parent);

    // Adds the steps row (with `stepsLabel`), the check box and the angle row to `layout`, showing
    // the given values, and re-enables the controls when the check box is clicked.
    void addFields(QVBoxLayout* layout, const QString& stepsLabel, int steps, int joinQuads,
                   float angle);
    // Reads the three fields, each clamped to its range; false when one does not parse (the
    // field has shown its message).
    bool readFields(int& steps, int& joinQuads, float& angle) const;
    // Enables the check box, and the angle with its labels when `angle` is true.
    void enableFields(bool join, bool angle);
    virtual void enableControls() = 0;

    Na3DViewInputEdit* m_steps = nullptr;
    QCheckBox* m_join = nullptr;
    QLabel* m_angleLabel = nullptr;
    Na3DViewInputEdit* m_angle = nullptr;
    QLabel* m_unitLabel = nullptr;
};

// Dialog 360 "三角形メッシュを丸める": the subdivision kind, the number of rounding steps (0 to
// 10), and whether neighbouring triangles are joined into quads within an angle first (not for
// Loop, which works on triangles). The values are kept for the next opening while the program
// runs.
class NaRoundPolyMeshWithSubdivSurfaceDlg : public NaMeshSmoothingDlgBase {
    Q_OBJECT
public:
    explicit NaRoundPolyMeshWithSubdivSurfaceDlg(QWidget* parent = nullptr);

    NaRoundMeshOptions options() const { return m_options; }
    static NaRoundMeshOptions& remembered();

    QRadioButton* kindButton(int kind) const { return m_kinds[kind]; }

public slots:
    void accept() override;

private:
    void enableControls() override;

    NaRoundMeshOptions m_options;
    QRadioButton* m_kinds[3];
};

// Dialog 361 "三角形メッシュの凹凸を減らす": the number of smoothing steps and the joining of
// neighbouring triangles into quads within an angle. Kept while the program runs.
class NaFlattenPolyMeshWithSubdivSurfaceDlg : public NaMeshSmoothingDlgBase {
    Q_OBJECT
public:
    explicit NaFlattenPolyMeshWithSubdivSurfaceDlg(QWidget* parent = nullptr);

    NaFlattenMeshOptions options() const { return m_options; }
    static NaFlattenMeshOptions& remembered();

public slots:
    void accept() override;

private:
    void enableControls() override;

    NaFlattenMeshOptions m_options;
};
