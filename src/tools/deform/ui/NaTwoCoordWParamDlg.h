#pragma once

#include "foundation/Na3DPoint.h"
#include "tools/deform/ui/NaDeformStartDlg.h"

// Dialog 291: the centre axis ("中心軸") and the reference direction ("基準方向") of a bend, shear
// or pinch, in the current user coordinate system. "三次元カーソル" takes the cursor's X axis as
// the centre axis and its Z axis as the reference; "視線方向" the direction into the main view
// and its up direction; both then act as OK. OK refuses a null vector and two parallel
// directions. The pair is remembered for the next use after OK.
class NaTwoCoordWParamDlg : public NaDeformStartDlg {
    Q_OBJECT
public:
    NaTwoCoordWParamDlg(const QString& title, Na3DViewManager* manager, QWidget* parent = nullptr);

    Na3DPoint centreAxis() const { return Na3DPoint(m_cx, m_cy, m_cz); }
    Na3DPoint reference() const { return Na3DPoint(m_rx, m_ry, m_rz); }

    struct Remembered {
        Na3DPoint reference{0, 0, 1};
        Na3DPoint centreAxis{1, 0, 0};
    };
    static Remembered& remembered();

protected:
    std::wstring check() override;
    void remember() override;
    void useAxes(const Na3DPoint& across, const Na3DPoint& along) override;

private:
    float m_rx = 0, m_ry = 0, m_rz = 1;
    float m_cx = 1, m_cy = 0, m_cz = 0;
};
