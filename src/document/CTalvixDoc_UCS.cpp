// User coordinate systems of the document: switching and the world <-> system conversions.
#include "document/CTalvixDoc.h"

#include <algorithm>
#include <cmath>

#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaAddEraseUserCoordSystemCommand.h"
#include "document/NaDocumentViewHooks.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"

namespace {
// Sets to 0 the coordinates that only the rounding of the conversion kept from 0: judged against
// the largest magnitude among the point before and after and the system's origin, never by a
// length, so that a coordinate a part drawn in metres really has is kept and one of a site at
// survey coordinates that rounding left is cleared.
void snap(Na3DPoint& p, const Na3DPoint& before, const Na3DTMatrix& m) {
    // Column 3 holds the translation. Converting x = 1000000 into a system with its origin there
    // can leave a tiny remainder; the scale is then 1000000, not the small result, so the
    // remainder can be recognised as rounding.
    const double origin =
        std::max({std::fabs(m.get(0, 3)), std::fabs(m.get(1, 3)), std::fabs(m.get(2, 3))});
    naZeroRounding(p, std::max({naLargestCoordinate(p), naLargestCoordinate(before), origin}));
}

Na3DTMatrix withoutTranslation(const Na3DTMatrix& m) {
    Na3DTMatrix r = m;
    r.set(0, 3, 0);
    r.set(1, 3, 0);
    r.set(2, 3, 0);
    return r;
}

// The angles of the rotation part of m (X and Z images), snapped.
void anglesOf(const Na3DTMatrix& m, double& ax, double& ay, double& az) {
    Na3DPoint o(0, 0, 0), x(1, 0, 0), z(0, 0, 1);
    // The point is both input and output here and in the conversions below, so transformPoint has
    // to cope with the two being the same object.
    m.transformPoint(o, o);
    m.transformPoint(x, x);
    m.transformPoint(z, z);
    double a = ax, b = ay, c = az;
    // Subtracting the image of the origin removes any translation, so m may be a full system
    // matrix. If no angles can be found, the caller's values stay and are merely snapped.
    if (getRotateAnglesFromAxes(a, b, c, x - o, z - o)) {
        ax = a;
        ay = b;
        az = c;
    }
    SnapToZero(ax);
    SnapToZero(ay);
    SnapToZero(az);
}
}  // namespace

Na3DViewUserCoordSystemData* CTalvixDoc::GetUserCoordSystem(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_userCoordSystems.size()) return nullptr;
    return m_userCoordSystems[index];
}

const Na3DTMatrix& CTalvixDoc::GetCurrentUCSMatrix() const {
    // Not range checked, unlike GetUserCoordSystem: the list must not be empty and m_currentUCS
    // must be valid. SetCurrentUserCoordSystem keeps to this by refusing indices outside the list.
    return m_userCoordSystems[m_currentUCS]->ucsToWorld;
}

const Na3DTMatrix& CTalvixDoc::GetCurrentUCSInverseMatrix() const {
    return m_userCoordSystems[m_currentUCS]->worldToUCS;
}

void CTalvixDoc::GetCurrentUCSFrame(Na3DPoint& origin, Na3DPoint& xAxis, Na3DPoint& yAxis,
                                    Na3DPoint& zAxis) const {
    // Copies kept since the last switch, not read from the matrix; code that alters the current
    // system's matrix has to renew them too.
    origin = m_ucsOrigin;
    xAxis = m_ucsXAxis;
    yAxis = m_ucsYAxis;
    zAxis = m_ucsZAxis;
}

void CTalvixDoc::GetCurrentUCSAngles(double& ax, double& ay, double& az) const {
    if (m_currentUCS == 0) {
        ax = ay = az = 0;
        return;
    }
    const Na3DTMatrix& w = GetCurrentUCSInverseMatrix();
    // For a pure rotation the rows of the inverse are the columns of the forward matrix, so these
    // rows are the system's X and Z axes in world coordinates.
    const Na3DPoint x(w.get(0, 0), w.get(0, 1), w.get(0, 2));
    const Na3DPoint z(w.get(2, 0), w.get(2, 1), w.get(2, 2));
    getRotateAnglesFromAxes(ax, ay, az, x, z);
}

void CTalvixDoc::PointWorldToUCS(Na3DPoint& p) const {
    if (m_currentUCS == 0) return;
    const Na3DPoint before = p;
    const Na3DTMatrix& m = GetCurrentUCSInverseMatrix();
    // With an unrotated system whose origin is (10, 0, 0), the world point (12, 3, 0) becomes (2,
    // 3, 0); PointUCSToWorld leads back.
    m.transformPoint(p, p);
    snap(p, before, m);
}

void CTalvixDoc::PointUCSToWorld(Na3DPoint& p) const {
    if (m_currentUCS == 0) return;
    const Na3DPoint before = p;
    const Na3DTMatrix& m = GetCurrentUCSMatrix();
    m.transformPoint(p, p);
    snap(p, before, m);
}

void CTalvixDoc::VectorWorldToUCS(Na3DPoint& v) const {
    if (m_currentUCS == 0) return;
    const Na3DPoint before = v;
    // A direction must turn but not shift: with the origin at (10, 0, 0), the vector (1, 0, 0)
    // would otherwise come out as (-9, 0, 0).
    const Na3DTMatrix m = withoutTranslation(GetCurrentUCSInverseMatrix());
    m.transformPoint(v, v);
    snap(v, before, m);
}

void CTalvixDoc::VectorUCSToWorld(Na3DPoint& v) const {
    if (m_currentUCS == 0) return;
    const Na3DPoint before = v;
    const Na3DTMatrix m = withoutTranslation(GetCurrentUCSMatrix());
    m.transformPoint(v, v);
    snap(v, before, m);
}

void CTalvixDoc::AnglesWorldToUCS(double& ax, double& ay, double& az) const {
    if (m_currentUCS == 0) return;
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, az);
    // The angles describe an orientation, so one matrix in front is enough. An object turned
    // exactly like the system gives the identity and thus angles of 0.
    anglesOf(GetCurrentUCSInverseMatrix() * r, ax, ay, az);
}

void CTalvixDoc::AnglesUCSToWorld(double& ax, double& ay, double& az) const {
    if (m_currentUCS == 0) return;
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, az);
    anglesOf(GetCurrentUCSMatrix() * r, ax, ay, az);
}

void CTalvixDoc::RotationUCSToWorld(double& ax, double& ay, double& az) const {
    if (m_currentUCS == 0) return;
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, az);
    // Here the angles are a turn to be carried out, not an orientation. Read from the right, the
    // product goes into the system, turns there and comes back. A zero turn stays zero, whereas
    // AnglesUCSToWorld would answer with the system's own orientation.
    anglesOf(GetCurrentUCSMatrix() * r * GetCurrentUCSInverseMatrix(), ax, ay, az);
}

bool CTalvixDoc::SetCurrentUserCoordSystem(int index, bool applyEyePosition) {
    if (index < 0 || static_cast<size_t>(index) >= m_userCoordSystems.size()) return false;
    if (index == m_currentUCS) return true;

    // Must run before m_currentUCS changes, because the view belongs to the system being left.
    if (m_viewHooks) m_viewHooks->storeMainViewInto(*m_userCoordSystems[m_currentUCS]);

    m_currentUCS = index;
    const Na3DTMatrix& m = m_userCoordSystems[index]->ucsToWorld;
    // Columns 0 to 2 are the images of the system's axes in the world, column 3 its origin.
    m_ucsXAxis.set(m.get(0, 0), m.get(1, 0), m.get(2, 0));
    m_ucsYAxis.set(m.get(0, 1), m.get(1, 1), m.get(2, 1));
    m_ucsZAxis.set(m.get(0, 2), m.get(1, 2), m.get(2, 2));
    m_ucsOrigin.set(m.get(0, 3), m.get(1, 3), m.get(2, 3));

    if (m_viewHooks) {
        m_viewHooks->setViewsUserMatrix(m);
        if (applyEyePosition) m_viewHooks->applyEyePositionToViews(*m_userCoordSystems[index]);

        Na3DPoint centre;
        double sizes[3] = {20, 20, 20};
        m_viewHooks->getInitial3DCursor(centre, sizes);
        // This and GetCurrentUCSAngles work with m_currentUCS, so they have to come after the
        // switch above.
        PointUCSToWorld(centre);
        double a[3];
        GetCurrentUCSAngles(a[0], a[1], a[2]);
        // The factor is 180 / pi: the angles come in radians and the cursor gets degrees, so pi /
        // 2 becomes 90.
        for (double& v : a) v *= 57.29577951308230155;
        m_viewHooks->set3DCursor(centre, a, sizes);
        m_viewHooks->selectUCSInPane(index);
    }
    return true;
}

bool CTalvixDoc::AddUserCoordSystem(Na3DViewUserCoordSystemData* ucs) {
    if (!ucs) return false;
    auto* record = new NaAddEraseUserCoordSystemCommand(this);
    // The record does the adding itself. If it refuses, it is deleted and nothing enters the
    // history.
    if (!record->addUserCoordSystem(ucs)) {
        delete record;
        return false;
    }
    AddCommand(record);
    return true;
}

void CTalvixDoc::OnSwitchToWorldCoordSystem() {
    if (m_viewHooks) m_viewHooks->setDefaultTool();
    // Index 0 is the world system, for which the conversions return early. When it is already
    // current, nothing is switched, but the tool is still reset and the views redrawn.
    SetCurrentUserCoordSystem(0, true);
    RedrawViews();
}
