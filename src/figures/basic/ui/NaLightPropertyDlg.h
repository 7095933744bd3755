#pragma once

#include "figures/basic/NaLightProperties.h"
#include "figures/basic/ui/NaPropertyDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

// "光源の属性": colour, kind, strength, position and direction (world coordinates; a line
// light shows its two ends instead), "光を減衰させる", "影を生成", and the buttons to the
// attenuation details and the kind's own details.
class NaLightPropertyDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaLightPropertyDlg(NaLightProperties& values, QWidget* parent = nullptr);

    QComboBox* kindList() const { return m_kinds; }

private:
    void applyKind();
    void chooseColour();

    NaLightProperties& m_values;
    QComboBox* m_kinds;
    QGroupBox* m_positionGroup;
    QGroupBox* m_directionGroup;
    std::vector<Na3DViewInputEdit*> m_positionEdits;
    std::vector<Na3DViewInputEdit*> m_directionEdits;
    QCheckBox* m_attenuate;
    QPushButton* m_attenuation;
    QPushButton* m_details;
    NaPropertySwatch* m_lightSwatch;
};
