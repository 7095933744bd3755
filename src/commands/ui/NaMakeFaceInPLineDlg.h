#pragma once

#include <QDialog>

#include "commands/NaCommandOptions.h"

class QLabel;
class QPushButton;
class QRadioButton;
class Na3DViewInputEdit;
class Na3DViewManager;

// "ポリライン内部に三角形メッシュ作成": the plane the polylines are projected on to be filled
// ("自動決定", the XY, YZ or ZX plane, or "指定" with a normal given in world coordinates, which
// the 3D cursor's Z axis can fill in). Opens with the automatic choice and normal (0, 0, 1) each
// time.
class NaMakeFaceInPLineDlg : public QDialog {
    Q_OBJECT
public:
    NaMakeFaceInPLineDlg(Na3DViewManager* manager, QWidget* parent = nullptr);

    NaFaceInPLineOptions options() const { return m_options; }

    QRadioButton* planeButton(int choice) const { return m_planes[choice]; }
    Na3DViewInputEdit* normalEdit(int axis) const { return m_normal[axis]; }
    QPushButton* cursorAxisButton() const { return m_cursorAxis; }

public slots:
    void accept() override;

private:
    void enableNormal();
    void takeCursorAxis();

    Na3DViewManager* m_manager;
    NaFaceInPLineOptions m_options;
    QRadioButton* m_planes[5];
    Na3DViewInputEdit* m_normal[3];
    QLabel* m_normalLabels[3];
    QPushButton* m_cursorAxis;
};
