/*
 * Splits a surface's control net into curves along one direction and builds a net from them again.
 * The constructor copies the points out, callers edit the curves, and assemble() writes them back
 * with the first curve's knots, degree and closed flag. The other direction's data is read from
 * the surface passed in, so that must still fit the number of lines.
 */
#include "nurbs/NaSurfaceLines.h"

NaSurfaceLines::NaSurfaceLines(const Na3DNurbsSurface& s, int dir) : m_u(dir == 1) {
    const int nu = s.getControlPointCount(1), nv = s.getControlPointCount(2);
    const std::vector<Na3DHPoint>& net = s.getHControlNet();
    const int lineCount = m_u ? nv : nu;
    const int len = m_u ? nu : nv;
    const int d = m_u ? 1 : 2;
    m_lines.resize(lineCount);
    std::vector<Na3DHPoint> pts(len);
    for (int l = 0; l < lineCount; ++l) {
        for (int i = 0; i < len; ++i) {
            const int iu = m_u ? i : l;
            const int iv = m_u ? l : i;
            // The net runs fastest in u: with nu = 4, point (1, 2) sits at 1 + 2 * 4 = 9.
            pts[i] = net[iu + static_cast<size_t>(iv) * nu];
        }
        if (!m_lines[l].setData(s.getKnots(d), pts, s.getDegree(d), s.isClosed(d))) m_valid = false;
    }
    // Keeps assemble() from calling front() on an empty list.
    if (lineCount == 0) m_valid = false;
}

bool NaSurfaceLines::assemble(Na3DNurbsSurface& s, bool requireEqual) const {
    if (!m_valid) return false;
    const Na3DNurbsCurve& first = m_lines.front();
    const int len = first.getControlPointCount();
    for (const Na3DNurbsCurve& c : m_lines) {
        if (c.getDegree() != first.getDegree() || c.isClosed() != first.isClosed()) return false;
        // The copy below reads len points from each line, so a shorter one would be read past its
        // end.
        if (c.getControlPointCount() < len) return false;
        if (requireEqual &&
            (c.getControlPointCount() != len || c.getKnotCount() != first.getKnotCount()))
            return false;
    }
    const int lineCount = static_cast<int>(m_lines.size());
    // Sizes follow the edited curves: three u lines grown from 4 to 5 points give a 5 by 3 net.
    const int nu = m_u ? len : lineCount;
    const int nv = m_u ? lineCount : len;
    std::vector<Na3DHPoint> net(static_cast<size_t>(nu) * nv);
    for (int l = 0; l < lineCount; ++l) {
        const std::vector<Na3DHPoint>& pts = m_lines[l].getHControlPoints();
        for (int i = 0; i < len; ++i) {
            const int iu = m_u ? i : l;
            const int iv = m_u ? l : i;
            net[iu + static_cast<size_t>(iv) * nu] = pts[i];
        }
    }
    const int o = m_u ? 2 : 1;
    const std::vector<double> otherKnots = s.getKnots(o);
    const int otherDegree = s.getDegree(o);
    const bool otherClosed = s.isClosed(o);
    // Built apart from s, so a rejected setData leaves the caller's surface untouched.
    Na3DNurbsSurface result;
    bool ok;
    if (m_u) {
        ok = result.setData(first.getKnots(), otherKnots, nu, nv, net, first.getDegree(),
                            otherDegree, first.isClosed(), otherClosed);
    } else {
        ok = result.setData(otherKnots, first.getKnots(), nu, nv, net, otherDegree,
                            first.getDegree(), otherClosed, first.isClosed());
    }
    if (!ok) return false;
    s = result;
    return true;
}

bool NaSurfaceLines::store(Na3DNurbsSurface& s) const {
    return assemble(s, true);
}

bool NaSurfaceLines::storeAsFirst(Na3DNurbsSurface& s) const {
    return assemble(s, false);
}
