#pragma once

#include "foundation/Na3DPoint.h"
#include "tools/deform/ui/NaDeformStartDlg.h"

// Dialog 290: the direction of a twist, taper, wring or crush, in the current user coordinate
// system ("変形方向"). "三次元カーソル" takes the cursor's Z axis, "視線方向" the main view's up
// direction; both then act as OK. The direction is remembered for the next use after OK.
class NaOneCoordWParamDlg : public NaDeformStartDlg {
    Q_OBJECT
public:
    NaOneCoordWParamDlg(const QString& title, Na3DViewManager* manager, QWidget* parent = nullptr);

    Na3DPoint direction() const { return Na3DPoint(m_x, m_y, m_z); }

    // The direction the next dialog starts with.
    static Na3DPoint& remembered();

protected:
    std::wstring check() override;
    void remember() override;
    void useAxes(const Na3DPoint& across, const Na3DPoint& along) override;

private:
    float m_x = 0, m_y = 0, m_z = 1;
};
