#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/NaBoxValues.h"
#include "foundation/Na3DPoint.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"

// The boxes of the point indexes (Na3DPOctree, Na3DPointCellIndex): six doubles, max x, max y,
// max z, min x, min y, min z. As an object, the running box of every point an index has held: it
// starts empty (at +-infinity, NaBoxValues.h) and only widens.
//
// An index's point tolerance is measured against its running box: NaEpsilon while the box's
// longest side is 1 to 1024 units, and the same share of it for a smaller or larger box (scaled
// by the power of two that brings it into that range), so that the points of a small part are
// told apart, and those of a large site found, as the same model's at unit size.
class Na3DPointBox {
public:
    // The box of p widened by `pad` on every side.
    static void around(const Na3DPoint& p, double* box, double pad) {
        box[0] = p.x + pad;
        box[1] = p.y + pad;
        box[2] = p.z + pad;
        box[3] = p.x - pad;
        box[4] = p.y - pad;
        box[5] = p.z - pad;
    }
    // The box of p widened by this running box's point tolerance.
    void around(const Na3DPoint& p, double* box) const { around(p, box, pointTolerance()); }

    // The longest side of the running box; 0 while it is empty.
    double extent() const { return naBoxExtent(m_box); }
    // The largest magnitude of a coordinate of the running box; 0 while it is empty.
    double magnitude() const { return naBoxMagnitude(m_box); }
    // NaEpsilon for a running box of 1 to 1024 units, in proportion outside (see above).
    double pointTolerance() const { return toleranceFor(extent()); }
    // Bounds included.
    static bool holds(const double* box, const Na3DPoint& p) {
        return box[3] <= p.x && p.x <= box[0] && box[4] <= p.y && p.y <= box[1] && box[5] <= p.z &&
               p.z <= box[2];
    }

    void widen(const Na3DPoint& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            if (c[a] > m_box[a]) m_box[a] = c[a];
            if (c[a] < m_box[a + 3]) m_box[a + 3] = c[a];
        }
    }
    void get(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
             double& minZ) const {
        naReportBox(m_box, maxX, maxY, maxZ, minX, minY, minZ);
    }
    // The axis a query box is scanned along (0 x, 1 y, 2 z): the smallest ratio of the box's
    // extent to this box's extent, ties going to the later axis; an axis this box spans by less
    // than the point tolerance is never chosen before the others.
    // (Inlined: every query of the point indexes asks it.)
    __attribute__((always_inline)) int scanAxis(const double* box) const {
        const double occupied[3] = {m_box[0] - m_box[3], m_box[1] - m_box[4], m_box[2] - m_box[5]};
        double e = occupied[0] > 0 ? occupied[0] : 0;
        if (occupied[1] > e) e = occupied[1];
        if (occupied[2] > e) e = occupied[2];
        const double flat = e >= 1 && e <= 1024 ? NaEpsilon : toleranceFor(e);
        double ratio[3];
        for (int a = 0; a < 3; ++a)
            ratio[a] =
                std::fabs(occupied[a]) < flat ? NaHugeValue : (box[a] - box[a + 3]) / occupied[a];
        if (ratio[0] < ratio[1] && ratio[0] < ratio[2]) return 0;
        if (ratio[1] < ratio[2]) return 1;
        return 2;
    }

private:
    // (Out of line: the usual box of 1 to 1024 units is told apart before the call.) An extent
    // below a billionth of the box's coordinates is rounding of one point (naResolvedExtent).
    __attribute__((noinline)) double toleranceFor(double extent) const {
        if (extent >= 1 && extent <= 1024) return NaEpsilon;
        return naLengthTolerance(NaEpsilon, naResolvedExtent(extent, magnitude()));
    }

    double m_box[6] = {-NaEmptyBoxBound, -NaEmptyBoxBound, -NaEmptyBoxBound,
                       NaEmptyBoxBound,  NaEmptyBoxBound,  NaEmptyBoxBound};
};
