#pragma once

#include "figures/nurbs/NaNurbsSurfaceProperties.h"
#include "figures/nurbs/ui/NaNurbsPropertyDlg.h"

class Na3DViewInputEdit;
class NaSpinButtons;
class QCheckBox;
class QPlainTextEdit;

// Dialog 303 "曲面の属性": a read-only summary, the colour or material, the display modes, the
// divisions per span and the degree and closed flag of each direction, for one or several
// surfaces. It fills an NaNurbsSurfaceProperties; the controls carry their resource numbers as
// object names.
class NaNurbsSurfacePropertyDlg : public NaNurbsPropertyDlg<NaNurbsSurfaceProperties> {
    Q_OBJECT
public:
    NaNurbsSurfacePropertyDlg(const NaNurbsSurfaceProperties& initial, CTalvixDoc* document,
                              QWidget* parent = nullptr);

    void accept() override;

private:
    void showValues();
    void onDisplayClicked(int which);

    QCheckBox* m_display[3];  // wireframe, surface, control polygon
    QCheckBox* m_closedU;
    QCheckBox* m_closedV;
    Na3DViewInputEdit* m_degreeU;
    Na3DViewInputEdit* m_degreeV;
    Na3DViewInputEdit* m_divisions;
    NaSpinButtons* m_spinU;
    NaSpinButtons* m_spinV;
    NaSpinButtons* m_spinDivisions;
    QPlainTextEdit* m_summary;
};
