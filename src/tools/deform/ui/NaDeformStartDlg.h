#pragma once

#include <QList>
#include <string>

#include "foundation/Na3DPoint.h"
#include "tools/add/ui/NaAddDialog.h"

class QPushButton;

// The modal dialogs that run before a deformation tool starts (the axis dialogs and the lattice
// counts): fields bound as in every dialog, a check on OK whose message keeps the dialog open,
// and values remembered for the next use only when OK succeeds (its "build" step).
class NaDeformStartDlg : public NaAddDialog {
    Q_OBJECT
public:
    NaDeformStartDlg(CTalvixDoc& document, Na3DViewManager* manager, const QString& title,
                     QWidget* parent = nullptr);

    // "三次元カーソル" and "視線方向" of the axis dialogs: the 3D cursor's X and Z axes, or the
    // direction into the main view and its up direction, given to useAxes; then OK.
    void takeCursorAxes();
    void takeViewAxes();

protected:
    // The two buttons above (1372, 1409), connected, for finishLayout.
    QList<QPushButton*> axisButtons();
    // What the dialog takes from the pair of world axes (an axis across, and one along).
    virtual void useAxes(const Na3DPoint& across, const Na3DPoint& along) {
        (void)across, (void)along;
    }
    // A world vector into three fields of the current user coordinate system, tiny components
    // shown as 0.
    void toFields(Na3DPoint world, float& x, float& y, float& z);
    // Lays out the bound groups, a row of the extra buttons, then OK / "ｷｬﾝｾﾙ".
    void finishWith(const QList<QPushButton*>& extra);
    // Fields that read are shown again and then OK runs, as the quick-fill buttons do.
    void showAndAccept();
    // OK succeeded: the values are remembered for the next use.
    bool build(std::wstring& message) override;
};
