#pragma once

#include <QDialog>

#include "figures/nurbs/NaNurbsSurfaceProperties.h"

class CTalvixDoc;
class Na3DViewInputEdit;
class NaColorSwatch;
class NaSpinButtons;
class QCheckBox;
class QPlainTextEdit;

// Dialog 303 "曲面の属性": a read-only summary, the colour or material, the display modes, the
// divisions per span and the degree and closed flag of each direction, for one or several
// surfaces. It fills an NaNurbsSurfaceProperties; the controls carry their resource numbers as
// object names.
class NaNurbsSurfacePropertyDlg : public QDialog {
    Q_OBJECT
public:
    NaNurbsSurfacePropertyDlg(const NaNurbsSurfaceProperties& initial, CTalvixDoc* document,
                              QWidget* parent = nullptr);

    // The values as the user left them (valid after OK).
    const NaNurbsSurfaceProperties& values() const { return m_p; }

    void accept() override;

private:
    void showValues();
    void onDisplayClicked(int which);

    NaNurbsSurfaceProperties m_p;
    CTalvixDoc* m_document;
    NaColorSwatch* m_swatch;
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
