#pragma once

#include "tools/add/NaMeshPrimitiveFields.h"
#include "tools/deform/ui/NaDeformStartDlg.h"

// Dialog 210 "枠の頂点数": the number of lattice vertices along each axis of the box ("頂点の
//数") and the tilt of the box in degrees in the current user coordinate system ("枠の傾き（角
// 度）"). "三次元カーソルの傾き" takes the 3D cursor's tilt and then acts as OK. OK refuses counts
// below 2, above 64, and more than 4096 vertices in all; the counts are remembered for the next
// use after OK, the angles start at 0 every time.
class NaFFDVertexNumDlg : public NaDeformStartDlg {
    Q_OBJECT
public:
    explicit NaFFDVertexNumDlg(Na3DViewManager* manager, QWidget* parent = nullptr);

    unsigned count(int axis) const { return static_cast<unsigned>(m_counts[axis]); }
    // Degrees, current user coordinate system.
    double angle(int axis) const;

    void takeCursorTilt();

    static int* rememberedCounts();

protected:
    std::wstring check() override;
    void remember() override;

private:
    int m_counts[3] = {2, 2, 2};
    NaPlaceFields m_tilt;
};
