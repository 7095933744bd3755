#pragma once

#include <QDialog>
#include <QPoint>

class Na3DViewInputEdit;
class Na3DViewManager;
class NaSetupMaterialDlg;

// "プレビューの半径": the radius of the sphere in the material editor's effect preview. "三次元
// カーソル" takes the smallest half size of the 3D cursor, "デフォルト" 10, "適用" tries the radius
// in the owner editor; a radius below 5e-05 is refused with a message.
class NaSetMatPreviewRadiusDlg : public QDialog {
    Q_OBJECT
public:
    NaSetMatPreviewRadiusDlg(NaSetupMaterialDlg* owner, Na3DViewManager* manager,
                             QWidget* parent = nullptr);

    float radius = 10.0f;
    // The window's top-right corner, in screen coordinates, set before the dialog runs.
    QPoint anchor;

    int exec() override;
    void OnCursorRadius();
    void OnDefault();
    void OnApply();
    void accept() override;

private:
    bool readControls();
    void showValue();

    NaSetupMaterialDlg* m_owner;
    Na3DViewManager* m_manager;
    Na3DViewInputEdit* m_edit;
};

// Whether a preview radius can be used (not below 5e-05).
bool naPreviewRadiusUsable(double radius);
// The radius the 3D cursor of the given sizes suggests: the smallest of the half sizes'
// magnitudes, each rounded to float.
float naCursorPreviewRadius(double sizeX, double sizeY, double sizeZ);
