#include "foundation/Na3DArc.h"

#include <cmath>

#include "foundation/Na3DHVector.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaBoxValues.h"

bool Na3DArc::isFullCircle() const {
    return std::fabs(std::fabs(m_angle) - NaTwoPi) < NaAngleEpsilon;
}

bool Na3DArc::transform(const Na3DTMatrix& m) {
    Na3DPoint start = m_centre + m_startVector;
    m_centre.transform(m);
    start.transform(m);
    m_startVector = start - m_centre;
    // The normal is a direction: the matrix's linear part carries it, so that an arc far from
    // the origin keeps all the digits of its plane (a tip at centre + normal would round with the
    // centre's coordinates).
    Na3DHVector nv, mapped;
    nv.set(m_normal);
    m.transformVector(mapped, nv);
    m_normal = Na3DPoint(mapped).normalized();
    m_startVector -= dotProduct(m_normal, m_startVector) * m_normal;
    return true;
}

void Na3DArc::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                             double& minZ, const Na3DTMatrix& m) const {
    Na3DArc copy(*this);
    copy.transform(m);
    copy.getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

void Na3DArc::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                             double& minZ) const {
    const Na3DPoint& c = m_centre;
    const double r = m_startVector.length();
    const double t = m_angle;
    // The box formulas need a unit normal; the setters store whatever they are given, so a
    // normal of another length is normalised here rather than trusted.
    const Na3DPoint n = m_normal.normalized();

    if (std::fabs(t) > NaTwoPi - NaAngleEpsilon) {
        double h[3] = {r, r, r};
        const double an[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
        int k;
        if (an[2] > an[0] && an[2] > an[1]) {
            k = 2;
        } else if (an[0] > an[1]) {
            k = 0;
        } else {
            k = 1;
        }
        // A zero normal (degenerate arc) keeps the full sphere of radius r.
        if (n != Na3DPoint()) h[k] = an[k] > 1.0 ? 0.0 : r * std::sqrt(1.0 - an[k] * an[k]);
        maxX = c.x + h[0];
        maxY = c.y + h[1];
        maxZ = c.z + h[2];
        minX = c.x - h[0];
        minY = c.y - h[1];
        minZ = c.z - h[2];
        return;
    }

    maxX = minX = c.x;
    maxY = minY = c.y;
    maxZ = minZ = c.z;
    Na3DTMatrix rot;
    if (!setRotateAxisMatrix(rot, t, m_normal)) return;

    Na3DHVector sv, rv;
    sv.set(m_startVector);
    rot.transformVector(rv, sv);
    const Na3DPoint p0 = c + m_startVector;
    const Na3DPoint p1 = c + Na3DPoint(rv);
    Na3DPoint f = p1 - p0;

    Na3DPoint pts[4];
    if (std::fabs(t) <= NaPi - NaAngleEpsilon) {
        // h has the length of the sagitta and points from the chord towards the arc.
        const Na3DPoint h = crossProduct(f, n) * (std::tan(t / 4.0) / 2.0);
        pts[0] = p0;
        pts[1] = p1;
        pts[2] = p0 + h;
        pts[3] = p1 + h;
    } else {
        f.setSquaredLength(r * r);
        const Na3DPoint mid = (p0 + p1) * 0.5;
        const double s = t > 0 ? 1.0 : -1.0;
        const Na3DPoint h = crossProduct(f, n) * ((1.0 - std::cos(std::fabs(t) / 2.0)) * s);
        pts[0] = mid - f;
        pts[1] = mid + f;
        pts[2] = mid - f + h;
        pts[3] = mid + f + h;
    }
    maxX = maxY = maxZ = -NaEmptyBoxBound;
    minX = minY = minZ = NaEmptyBoxBound;
    for (const Na3DPoint& p : pts) {
        if (p.x > maxX) maxX = p.x;
        if (p.y > maxY) maxY = p.y;
        if (p.z > maxZ) maxZ = p.z;
        if (p.x < minX) minX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.z < minZ) minZ = p.z;
    }
}
