#pragma once

#include <QList>
#include <string>

#include "tools/add/ui/NaFieldDialog.h"

class QPushButton;

// The modal dialogs that run before a deformation tool starts (the axis dialogs and the lattice
// counts): fields bound as in every dialog, a check on OK whose message keeps the dialog open,
// and values remembered for the next use only when OK succeeds.
class NaDeformStartDlg : public NaFieldDialog {
    Q_OBJECT
public:
    NaDeformStartDlg(CTalvixDoc& document, Na3DViewManager* manager, const QString& title,
                     QWidget* parent = nullptr);

    void accept() override;

protected:
    // Lays out the bound groups, then the extra buttons and OK / "ｷｬﾝｾﾙ".
    void finishLayout(const QList<QPushButton*>& extra);
    // Fields that read are shown again and then OK runs, as the quick-fill buttons do.
    void showAndAccept();
    // The message that refuses the fields, or empty.
    virtual std::wstring check() const = 0;
    virtual void remember() = 0;
};
