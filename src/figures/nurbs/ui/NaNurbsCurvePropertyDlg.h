#pragma once

#include <QDialog>

#include "figures/nurbs/NaNurbsCurveProperties.h"

class CTalvixDoc;
class Na3DViewInputEdit;
class NaColorSwatch;
class NaSpinButtons;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// Dialog 302 "曲線の属性": colour or material, the two draw flags, the drawing fineness, the
// degree and closed flag, the rendering radius and an information text, for one or several
// curves. It fills an NaNurbsCurveProperties; OK keeps the dialog open while a value is out of
// its range. The controls carry their resource numbers as object names ("1464", "1429", ...).
class NaNurbsCurvePropertyDlg : public QDialog {
    Q_OBJECT
public:
    NaNurbsCurvePropertyDlg(const NaNurbsCurveProperties& initial, CTalvixDoc* document,
                            QWidget* parent = nullptr);

    // The values as the user left them (valid after OK).
    const NaNurbsCurveProperties& values() const { return m_p; }

    void accept() override;

private:
    void showValues();
    void onDrawClicked(QCheckBox* clicked);

    NaNurbsCurveProperties m_p;
    CTalvixDoc* m_document;
    NaColorSwatch* m_swatch;
    QCheckBox* m_curve;
    QCheckBox* m_polygon;
    QCheckBox* m_closed;
    Na3DViewInputEdit* m_divisions;
    Na3DViewInputEdit* m_degree;
    Na3DViewInputEdit* m_radius;
    NaSpinButtons* m_divisionsSpin;
    NaSpinButtons* m_degreeSpin;
    QPlainTextEdit* m_info;
};
