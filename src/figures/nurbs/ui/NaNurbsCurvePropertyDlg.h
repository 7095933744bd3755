#pragma once

#include "figures/nurbs/NaNurbsCurveProperties.h"
#include "figures/nurbs/ui/NaNurbsPropertyDlg.h"

class Na3DViewInputEdit;
class NaSpinButtons;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// Dialog 302 "曲線の属性": colour or material, the two draw flags, the drawing fineness, the
// degree and closed flag, the rendering radius and an information text, for one or several
// curves. It fills an NaNurbsCurveProperties; OK keeps the dialog open while a value is out of
// its range. The controls carry their resource numbers as object names ("1464", "1429", ...).
class NaNurbsCurvePropertyDlg : public NaNurbsPropertyDlg<NaNurbsCurveProperties> {
    Q_OBJECT
public:
    NaNurbsCurvePropertyDlg(const NaNurbsCurveProperties& initial, CTalvixDoc* document,
                            QWidget* parent = nullptr);

    void accept() override;

private:
    void showValues();
    void onDrawClicked(QCheckBox* clicked);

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
