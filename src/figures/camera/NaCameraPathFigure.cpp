/*
 * Stores the keys of a camera path as three parallel lists of absolute points, where one index k
 * names the same key in each list. The box is kept beside them and is rebuilt by the list
 * constructor and by transform(). Setters and writes through getControlPointPtr() leave it as it
 * was, so recalcBoundingBox() must follow them.
 */
#include "figures/camera/NaCameraPathFigure.h"

#include <algorithm>

#include "foundation/Na3DTMatrix.h"
#include "foundation/NaBoxValues.h"
#include "foundation/NaConstants.h"

namespace {

// The maxima are in b[0] to b[2], the minima in b[3] to b[5]. From an inverted box the first point
// sets both: x = 2 makes b[0] and b[3] equal to 2.
void widen(double b[6], const Na3DPoint& p) {
    b[0] = std::max(b[0], p.x);
    b[1] = std::max(b[1], p.y);
    b[2] = std::max(b[2], p.z);
    b[3] = std::min(b[3], p.x);
    b[4] = std::min(b[4], p.y);
    b[5] = std::min(b[5], p.z);
}

}  // namespace

NaCameraPathFigure::NaCameraPathFigure(const std::vector<Na3DPoint>& eyePoints,
                                       const std::vector<Na3DPoint>& targetPoints,
                                       const std::vector<Na3DPoint>& upPoints)
    : m_eyePoints(eyePoints), m_targetPoints(targetPoints), m_upPoints(upPoints) {
    // The three lists describe one key each entry; a caller's short list would leave keys
    // without points, so the path keeps the keys all three lists have.
    const size_t n = std::min({m_eyePoints.size(), m_targetPoints.size(), m_upPoints.size()});
    // Lists of 4, 4 and 3 points give 3 keys; the surplus is dropped at the end.
    m_eyePoints.resize(n);
    m_targetPoints.resize(n);
    m_upPoints.resize(n);
    recalcBoundingBox();
}

NaCameraPathFigure::NaCameraPathFigure(const NaCameraPathFigure& other) : Na3DFigure() {
    naEmptyBox(m_box);
    *this = other;
}

NaCameraPathFigure& NaCameraPathFigure::operator=(const NaCameraPathFigure& other) {
    if (this == &other) return *this;
    m_eyePoints = other.m_eyePoints;
    m_targetPoints = other.m_targetPoints;
    m_upPoints = other.m_upPoints;
    // The box is copied, not recomputed, so one that is out of date in the source is just as out
    // of date in the copy.
    std::copy(other.m_box, other.m_box + 6, m_box);
    return *this;
}

bool NaCameraPathFigure::transform(const Na3DTMatrix& m) {
    // Each point is both input and output of transformPoint(), which therefore has to allow the
    // two to be the same object.
    for (auto* list : {&m_eyePoints, &m_targetPoints, &m_upPoints})
        for (Na3DPoint& p : *list) m.transformPoint(p, p);
    recalcBoundingBox();
    return true;
}

void NaCameraPathFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                        double& minY, double& minZ, const Na3DTMatrix& m) const {
    double b[6];
    naEmptyBox(b);
    // Maps the points themselves, not the corners of the stored box, which would give too large a
    // result. Points (0, 0) and (1, 1) turned by 45 degrees have no width in x, while the mapped
    // corners would span about 1.41.
    for (const auto* list : {&m_eyePoints, &m_targetPoints, &m_upPoints})
        for (const Na3DPoint& p : *list) {
            Na3DPoint q;
            m.transformPoint(q, p);
            widen(b, q);
        }
    naReportBox(b, maxX, maxY, maxZ, minX, minY, minZ);
}

void NaCameraPathFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                        double& minY, double& minZ) const {
    naReportBox(m_box, maxX, maxY, maxZ, minX, minY, minZ);
}

void NaCameraPathFigure::recalcBoundingBox() {
    naEmptyBox(m_box);
    for (const auto* list : {&m_eyePoints, &m_targetPoints, &m_upPoints})
        for (const Na3DPoint& p : *list) widen(m_box, p);
}

bool NaCameraPathFigure::setTargetPoint(const Na3DPoint& vector, int k) {
    if (k < 0 || k >= getKeyCount()) return false;
    // Measured from where the eye is now: eye (1, 2, 3) and vector (0, 0, 5) store (1, 2, 8). An
    // eye moved later changes the vector, not the stored point.
    m_targetPoints[k] = m_eyePoints[k] + vector;
    return true;
}

bool NaCameraPathFigure::setUpPoint(const Na3DPoint& vector, int k) {
    if (k < 0 || k >= getKeyCount()) return false;
    m_upPoints[k] = m_eyePoints[k] + vector;
    return true;
}

Na3DPoint* NaCameraPathFigure::getControlPointPtr(int c) {
    if (c < 0 || c >= 3 * getKeyCount()) return nullptr;
    // c = 7 gives key 2 and remainder 1, the look-at point of the third key.
    const int k = c / 3;
    switch (c % 3) {
        case 0: return &m_eyePoints[k];
        case 1: return &m_targetPoints[k];
        default: return &m_upPoints[k];
    }
}

bool NaCameraPathFigure::getControlPoint(Na3DPoint& out, int c) const {
    // The cast only allows the numbering to be shared; nothing is written through the pointer.
    const Na3DPoint* p = const_cast<NaCameraPathFigure*>(this)->getControlPointPtr(c);
    if (!p) return false;
    out = *p;
    return true;
}

bool NaCameraPathFigure::setControlPoint(const Na3DPoint& p, int c) {
    Na3DPoint* q = getControlPointPtr(c);
    if (!q) return false;
    *q = p;
    return true;
}

void NaCameraPathFigure::reverse() {
    std::reverse(m_eyePoints.begin(), m_eyePoints.end());
    std::reverse(m_targetPoints.begin(), m_targetPoints.end());
    std::reverse(m_upPoints.begin(), m_upPoints.end());
}

double NaCameraPathFigure::eyePathLength() const {
    double length = 0;
    // Starting at 1 makes an empty path and a single key come out as 0. Eyes at (0, 0, 0), (3, 4,
    // 0) and (3, 4, 2) give 5 + 2 = 7.
    for (size_t i = 1; i < m_eyePoints.size(); ++i)
        length += (m_eyePoints[i] - m_eyePoints[i - 1]).length();
    return length;
}
