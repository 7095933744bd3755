#pragma once

#include "tools/add/NaLightAdd.h"
#include "tools/add/ui/NaAddDialog.h"

class QComboBox;
class QGroupBox;
class QPushButton;

// "光源の追加": a light of one of six kinds at the 3D cursor, with its colour (white at every
// opening; no material), intensity, position, direction (a line light's end point), attenuation
// and the kind's details, edited through the detail dialogs of the light figures.
class NaAddLightDlg : public NaAddDialog {
    Q_OBJECT
public:
    NaAddLightDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent = nullptr);
    // The remembered fields hold the direction also for line lights.
    static NaLightAddFields& rememberedFields();

    NaLightAddFields fields;

    void attenuationDetails();
    void kindDetails();

protected:
    std::wstring check() override;
    void remember() override;
    bool build(std::wstring& message) override;

private:
    void kindChanged();
    void attenuateClicked();
    void updateEnabling();

    QComboBox* m_kind;
    QGroupBox* m_positionGroup;
    QGroupBox* m_secondGroup;
    QPushButton* m_attenuationButton;
    QPushButton* m_detailsButton;
    QCheckBox* m_attenuate;
    int m_shownItem = 0;
};
