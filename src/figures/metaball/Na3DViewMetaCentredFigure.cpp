/*
 * Edits metaballs that are placed by a centre: moves, turns and general matrices. Each edit runs
 * inside change(), which alters the figure's own centre, tilt and sizes and then passes them to
 * the factor, unless a change is deferred. A rotation moves the centre by a matrix about the pivot
 * and gives the bare rotation to rotateFrame, while a general matrix goes through the kind's
 * applyMatrix and then rescaleWarp. Tilted kinds store angles but compute with matrices, so
 * frame() and tiltFrom() convert between the two.
 */
#include "figures/metaball/Na3DViewMetaCentredFigure.h"

#include <cmath>

#include "figures/metaball/NaMetaMoveCommand.h"
#include "document/NaObjectTransferInterface.h"
#include "foundation/NaRotationAngles.h"
#include "view/Na3DVVertexDrawObject.h"

namespace {
constexpr double kDegToRad = 0.0174532925199433;
constexpr double kRadToDeg = 57.2957795130823;
}  // namespace

void Na3DViewMetaCentredFigure::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    out.push_back(m_centre);
}

void Na3DViewMetaCentredFigure::appendVertexDrawObjects(NaVertexMarkerList& list, bool) {
    list.push_back(new Na3DVVertexDrawObject(0, this, 0, &m_centre));
}

void Na3DViewMetaCentredFigure::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                                  const std::vector<int>&, bool) {
    // Leaves before change(), so an empty move does not take the factor out and put it back for
    // nothing.
    if (offsets.empty()) return;
    const Na3DPoint d = offsets.front();
    change([&] { m_centre += d; });
}

void Na3DViewMetaCentredFigure::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                                     const std::vector<int>&) {
    if (offsets.empty()) return;
    moveCenter(-offsets.front());
}

void Na3DViewMetaCentredFigure::moveCenter(const Na3DPoint& v) {
    change([&] { m_centre += v; });
}

void Na3DViewMetaCentredFigure::translate(const Na3DPoint& d) {
    moveCenter(d);
}

void Na3DViewMetaCentredFigure::untranslate(const Na3DPoint& d) {
    moveCenter(-d);
}

void Na3DViewMetaCentredFigure::rotate(double ax, double ay, double az, const Na3DPoint& pivot) {
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, az);
    // The angles are in radians here, unlike m_tilt. A half turn about Z with pivot (1, 0, 0)
    // takes a centre at (3, 0, 0) to (-1, 0, 0).
    const Na3DTMatrix m = aboutPivot(r, pivot);
    change([&] {
        m.transformPoint(m_centre, m_centre);
        // The frame has a direction but no position, so it gets r without the pivot's
        // translations.
        rotateFrame(r);
    });
}

void Na3DViewMetaCentredFigure::unrotate(double ax, double ay, double az, const Na3DPoint& pivot) {
    Na3DTMatrix r;
    // Negating the three angles would not undo rotate(): the order of the turns has to be reversed
    // as well.
    setInverseRotateXYZMatrix(r, ax, ay, az);
    const Na3DTMatrix m = aboutPivot(r, pivot);
    change([&] {
        m.transformPoint(m_centre, m_centre);
        rotateFrame(r);
    });
}

void Na3DViewMetaCentredFigure::transform(const Na3DTMatrix& m) {
    change([&] {
        m.transformPoint(m_centre, m_centre);
        applyMatrix(m, false);
        // Comes last because warpExtent reads the sizes that applyMatrix has just set.
        rescaleWarp();
    });
}

NaCommandBase* Na3DViewMetaCentredFigure::makeTransformCommand(const Na3DTMatrix& m) {
    // Made before the edit so that it records the old state; the matrix is already applied when
    // the command is returned.
    NaCommandBase* command = newPropertyCommand();
    change([&] {
        m.transformPoint(m_centre, m_centre);
        applyMatrix(m, true);
        rescaleWarp();
    });
    return command;
}

// ---- tilted kinds ---------------------------------------------------------------------------

Na3DTMatrix Na3DViewMetaTiltedFigure::frame() const {
    Na3DTMatrix f;
    setRotateXYZMatrix(f, m_tilt[0] * kDegToRad, m_tilt[1] * kDegToRad, m_tilt[2] * kDegToRad);
    return f;
}

double Na3DViewMetaTiltedFigure::imageLength(const Na3DTMatrix& n, int axis, double length) {
    Na3DHVector v;
    if (axis == 0)
        n.getXAxis(v, length);
    else if (axis == 1)
        n.getYAxis(v, length);
    else
        n.getZAxis(v, length);
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void Na3DViewMetaTiltedFigure::tiltFrom(const Na3DTMatrix& n) {
    Na3DHVector x, z;
    n.getXAxis(x, 1.0);
    n.getZAxis(z, 1.0);
    // The present tilt goes in as the starting value, so angles that the call leaves alone survive
    // the round trip through radians.
    double ax = m_tilt[0] * kDegToRad, ay = m_tilt[1] * kDegToRad, az = m_tilt[2] * kDegToRad;
    getRotateAnglesFromAxes(ax, ay, az, Na3DPoint(x.x, x.y, x.z), Na3DPoint(z.x, z.y, z.z));
    m_tilt[0] = ax * kRadToDeg;
    m_tilt[1] = ay * kRadToDeg;
    m_tilt[2] = az * kRadToDeg;
}

void Na3DViewMetaTiltedFigure::rotateFrame(const Na3DTMatrix& r) {
    // r stands on the left because it turns the already tilted frame about the world axes, not
    // about the local ones.
    tiltFrom(r * frame());
}

NaMoveCPointCommand* Na3DViewMetaTiltedFigure::makeMoveCPointCommand(
    NaObjectTransferInterface& transfer) {
    // The centre alone cannot carry the turn and scale of a joint's matrix: the whole figure
    // follows the matrix given for its control point, recorded by the kind's swap record.
    NaCommandBase* record = newPropertyCommand();
    Na3DTMatrix m;
    setIdentityMatrix(m);
    transfer.getTransfer(m, 0);
    transform(m);
    return new NaMetaMoveCommand(record);
}
