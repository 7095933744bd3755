/*
 * Connects a joint node to the figure tools. Edits go to the mirror geometry, whose setters pass
 * centre, axes, values and ranges on to the node. Moving or turning the whole figure first places
 * the mirror's frame and then calls accumulateOrMove, which moves the bound skin at once or,
 * between beginChange and endChange, collects the matrix for later. Control point edits take
 * another path, settleFrame, which keeps the two axes perpendicular. makeTransformCommand must
 * take its undo records before it transforms.
 */
#include "figures/joint/Na3DViewJointFigure.h"
#include "figures/NaOwnDrawObject.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaBoneInfPoint.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaChangeGroupPropCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/joint/Na3DVJointFigureDObject.h"
#include "figures/joint/NaJointFigure.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

constexpr double kPi = 3.14159265358979;

Na3DTMatrix translation(const Na3DPoint& v) {
    Na3DTMatrix m;
    setTranslateMatrix(m, v.x, v.y, v.z);
    return m;
}

// Whether two points differ by the points' 1e-7 as it stands for a joint of the given size.
bool differs(const Na3DPoint& a, const Na3DPoint& b, double size) {
    return !naSameWithin(a, b, naLengthTolerance(1e-7, size));
}

}  // namespace

// The mirror reads the node's values in its own constructor, before the node learns of this
// figure. With a null node the mirror stands alone and edits stay in it.
Na3DViewJointFigure::Na3DViewJointFigure(Na3DViewFigureGroup* node) {
    m_geometry = new NaJointFigure(node);
    if (node) node->setJointFigure(this);
}

// The base part is default-constructed, so the shown and selected flags are carried over by hand;
// another base field that a clone should keep has to be added here. The drag and control point
// flags start out false, even when the source is in the middle of a drag.
Na3DViewJointFigure::Na3DViewJointFigure(const Na3DViewJointFigure& other) : Na3DViewFigureBase() {
    m_geometry = new NaJointFigure(*other.mirror());
    m_shown = other.m_shown;
    m_selected = other.m_selected;
}

Na3DViewJointFigure::~Na3DViewJointFigure() {
    // The node is reached through the mirror, so the geometry must still exist at this point.
    Na3DViewFigureGroup* node = m_geometry ? mirror()->group() : nullptr;
    if (node && node->getJointFigure() == this) node->setJointFigure(nullptr);
}

NaJointFigure* Na3DViewJointFigure::mirror() const {
    return static_cast<NaJointFigure*>(m_geometry);
}

// A hidden figure ignores selecting and deselecting alike. A locked node refuses only selecting,
// so a figure selected before the lock can still be deselected.
void Na3DViewJointFigure::setSelected(bool flag) {
    if (!m_shown) return;
    Na3DViewFigureGroup* node = getGroup();
    if (flag && node && node->isSelectionLocked()) return;
    m_selected = flag;
}

Na3DViewFigureGroup* Na3DViewJointFigure::getGroup() {
    return m_geometry ? mirror()->group() : nullptr;
}

// The order matters: this figure's values are written to the node first, then the node is pointed
// here, and the sync reads the result back and stores the node in the mirror. Syncing first would
// replace the figure's values with the node's.
void Na3DViewJointFigure::setGroup(Na3DViewFigureGroup* node) {
    if (!node) return;
    mirror()->applyToGroup(node);
    node->setJointFigure(this);
    mirror()->syncFromGroup(node);
}

// Works on copies of the axes. squareAxes returns false when they are already perpendicular, and
// then nothing is written to the mirror or the node.
void Na3DViewJointFigure::orthogonalizeFrame() {
    NaJointFigure* j = mirror();
    Na3DPoint x = j->m_xAxisVector, z = j->m_zAxisVector;
    if (!NaJointFigure::squareAxes(x, z, true)) return;
    j->setXAxis(x);
    j->setZAxis(z);
}

void Na3DViewJointFigure::beginChange() {
    m_changing = true;
    // Each drag starts from identity, or the skin would receive the previous drag's movement
    // again.
    setIdentityMatrix(m_accumulatedTransform);
}

// Without an open beginChange this does nothing, so a second call does not move the skin twice.
void Na3DViewJointFigure::endChange() {
    if (!m_changing) return;
    m_changing = false;
    mirror()->transformBoundMembers(m_accumulatedTransform);
}

void Na3DViewJointFigure::accumulateOrMove(const Na3DTMatrix& t) {
    if (m_changing)
        m_accumulatedTransform = m_accumulatedTransform * t;
    else
        mirror()->transformBoundMembers(t);
}

void Na3DViewJointFigure::transform(const Na3DTMatrix& m) {
    mirror()->transform(m);
    accumulateOrMove(m);
}

void Na3DViewJointFigure::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    out.push_back(mirror()->m_centre);
}

Na3DFigure* Na3DViewJointFigure::cloneGeometry() {
    return new NaJointFigure(*mirror());
}

NaOpenGLFrame_DrawObject* Na3DViewJointFigure::getDrawObject() {
    return naOwnDrawObject<Na3DVJointFigureDObject>(this, 0, false);
}

NaOpenGLFrame_DrawObject* Na3DViewJointFigure::getDrawObjectWithMode(int mode, bool) {
    return naOwnDrawObject<Na3DVJointFigureDObject>(this, mode, true);
}

void Na3DViewJointFigure::translate(const Na3DPoint& d) {
    // Setting the centre is enough: the axes are vectors from it, so both tips follow.
    mirror()->setCentre(mirror()->m_centre + d);
    accumulateOrMove(translation(d));
}

void Na3DViewJointFigure::untranslate(const Na3DPoint& d) {
    mirror()->setCentre(mirror()->m_centre - d);
    accumulateOrMove(translation(-d));
}

void Na3DViewJointFigure::turnAbout(const Na3DTMatrix& r, const Na3DPoint& centre) {
    // Moves the turning centre to the origin, turns, and moves back. A half turn about Z with the
    // centre at (1,0,0) takes a joint centre at (2,0,0) to the origin.
    const Na3DTMatrix m = translation(centre) * r * translation(-centre);
    NaJointFigure* j = mirror();
    Na3DPoint c, xt, zt;
    m.transformPoint(c, j->m_centre);
    m.transformPoint(xt, j->m_centre + j->m_xAxisVector);
    m.transformPoint(zt, j->m_centre + j->m_zAxisVector);
    j->setCentre(c);
    // Subtracting the turned centre drops the translation in m and leaves the turned axes. The
    // centre is set before them because the axis setters judge an axis's length against the
    // rounding at the centre.
    j->setXAxis(xt - c);
    j->setZAxis(zt - c);
    orthogonalizeFrame();
    accumulateOrMove(m);
}

void Na3DViewJointFigure::rotate(double ax, double ay, double az, const Na3DPoint& centre) {
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, az);
    turnAbout(r, centre);
}

// Uses the inverse matrix because negating the three angles in the same order does not in general
// undo a turn about three axes.
void Na3DViewJointFigure::unrotate(double ax, double ay, double az, const Na3DPoint& centre) {
    Na3DTMatrix r;
    setInverseRotateXYZMatrix(r, ax, ay, az);
    turnAbout(r, centre);
}

// Applies the transform itself and returns the record of it, so a caller must not transform by m
// again. Without a node the composite comes back empty, but the figure still moves.
NaCommandBase* Na3DViewJointFigure::makeTransformCommand(const Na3DTMatrix& m) {
    Na3DViewFigureGroup* node = getGroup();
    auto* composite = new NaCommandComposite();
    // The skin of a bone joint moves with it: its figures are recorded too, or an undo would put
    // the joint back and leave the skin where the transform took it.
    const bool bone = node && node->isBone();
    if (bone) {
        std::vector<Na3DViewFigureBase*> members;
        node->getFigures(members);
        for (Na3DViewFigureBase* f : members) {
            const Na3DViewFigureGroup::OneFigData* d = node->figureData(f);
            if (d && d->m_bonePoints) composite->add(new NaChangeFigureCommand(f));
        }
    }
    if (node) {
        auto* properties =
            new NaChangeGroupPropCommand(Na3DViewFigureGroup::s_document, false, bone);
        // Has to run before the transform below, or the undo record would hold the joint's new
        // place.
        properties->record(node);
        composite->add(properties);
    }
    transform(m);
    return composite;
}

void Na3DViewJointFigure::appendVertexDrawObjects(NaVertexMarkerList& list, bool) {
    // The index given to each marker is the number settleFrame and moveControlPointsAll use for
    // the same point.
    for (int i = 0; i < 3; ++i) list.push_back(new Na3DVJointFigureVDObject(this, i));
}

namespace {

// The frame after some of its three points moved: which were listed, their new positions, and
// which tip wins when the axes are no longer perpendicular.
void settleFrame(NaJointFigure* j, const std::vector<Na3DPoint>& offsets,
                 const std::vector<int>& indices, double sign) {
    // The starting points are read before any setter runs, so every offset is measured from the
    // frame as it was.
    const Na3DPoint c = j->m_centre;
    const Na3DPoint tipX = c + j->m_xAxisVector, tipZ = c + j->m_zAxisVector;
    Na3DPoint c2 = c, x2 = tipX, z2 = tipZ;
    bool listed[3] = {false, false, false};
    // Stops at the end of the shorter list. Offsets are added to the original position, so for a
    // repeated index the last one counts, not the sum. Indices other than 0, 1 and 2 are ignored.
    for (size_t i = 0; i < indices.size() && i < offsets.size(); ++i) {
        const Na3DPoint d = offsets[i] * sign;
        switch (indices[i]) {
            case 0:
                c2 = c + d, listed[0] = true;
                break;
            case 1:
                x2 = tipX + d, listed[1] = true;
                break;
            case 2:
                z2 = tipZ + d, listed[2] = true;
                break;
            default:
                break;
        }
    }
    if (listed[0] && !offsets.empty()) {
        // Tips that were not listed ride with the centre.
        const Na3DPoint d = offsets[0] * sign;
        if (!listed[1]) x2 = tipX + d;
        if (!listed[2]) z2 = tipZ + d;
    }
    Na3DPoint x = x2 - c2, z = z2 - c2;
    // X keeps its direction unless the Z tip was listed and the X tip was not. With the centre at
    // the origin, X (1,0,0) and Z (0,0,1), moving the X tip by (0,0,1) gives X (1,0,1) and bends Z
    // to about (-0.707,0,0.707).
    NaJointFigure::squareAxes(x, z, listed[1] || !listed[2]);
    j->setCentre(c2);
    // A tip dropped onto the centre gives an axis too short to have a direction. The setter
    // refuses it and the former axis stays.
    j->setXAxis(x);
    j->setZAxis(z);
}

}  // namespace

void Na3DViewJointFigure::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                            const std::vector<int>& indices, bool) {
    settleFrame(mirror(), offsets, indices, 1.0);
}

void Na3DViewJointFigure::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                               const std::vector<int>& indices) {
    // Takes the offsets back off. The lists rewritten by moveControlPointsAll also name the tips
    // that were carried or bent, so those go back too.
    settleFrame(mirror(), offsets, indices, -1.0);
}

void Na3DViewJointFigure::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                               std::vector<int>& indices, NaPointTransfer&) {
    // The real movements: a tip carried by the centre, or bent to keep the frame, is reported.
    NaJointFigure* j = mirror();
    // The points are noted before settleFrame because the reported movements are differences
    // between old and new positions. Moving only the centre by d reports 0, 1 and 2, each with d.
    const Na3DPoint c = j->m_centre, x = c + j->m_xAxisVector, z = c + j->m_zAxisVector;
    settleFrame(j, offsets, indices, 1.0);
    const Na3DPoint c2 = j->m_centre, x2 = c2 + j->m_xAxisVector, z2 = c2 + j->m_zAxisVector;
    offsets.clear();
    indices.clear();
    // The longer axis stands for the joint's size, so the threshold for a real movement scales
    // with the figure.
    const double size = std::max(j->m_xAxisVector.length(), j->m_zAxisVector.length());
    if (differs(c2, c, size)) offsets.push_back(c2 - c), indices.push_back(0);
    if (differs(x2, x, size)) offsets.push_back(x2 - x), indices.push_back(1);
    if (differs(z2, z, size)) offsets.push_back(z2 - z), indices.push_back(2);
}

Na3DViewFigureBase* Na3DViewJointFigure::clone() {
    return new Na3DViewJointFigure(*this);
}

void Na3DViewJointFigure::assign(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewJointFigure*>(other);
    if (!o || o == this) return;
    m_shown = o->m_shown;
    // m_shown is copied first because setSelected tests it: after copying from a hidden figure the
    // selection stays as it was.
    setSelected(o->isSelected());
    mirror()->assign(*o->mirror());
}

// Acts on kinds 2, 4 and 5 and leaves the others alone.
void Na3DViewJointFigure::turnOver() {
    NaJointFigure* j = mirror();
    Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
    auto negate = [](Na2DNurbsCurve* c) {
        if (!c) return;
        std::vector<Na2DHPoint> p = c->getHControlPoints();
        for (Na2DHPoint& h : p) h.set(-h[1], 1);
        // Knots, degree and closed flag are handed back unchanged, so the curve keeps its
        // parameter range.
        c->setData(c->getKnots(), p, c->getDegree(), c->isClosed());
    };
    switch (j->m_kind) {
        case 2: {
            const double min1 = j->m_min1, max1 = j->m_max1;
            j->setValues(-j->m_value1, j->m_value2);
            // Negating reverses the order, so the old maximum becomes the new minimum: -0.5 to 1.2
            // turns into -1.2 to 0.5.
            j->setRange1(-max1, -min1);
            // The curves are fetched after the setters that reach the node, because a sync from
            // the node deletes the mirror's curves and makes new ones.
            j->getAnimationCurves(c1, c2);
            if (c1) {
                negate(c1);
                float b1, t1, b2, t2;
                j->getAnimationRanges(b1, t1, b2, t2);
                // The bounds change places as they change sign: bottom -0.2 and top 1 become
                // bottom -1 and top 0.2. The second range is passed through as it was.
                j->setAnimationRanges(-t1, -b1, b2, t2);
            }
            break;
        }
        case 4: {
            const double min2 = j->m_min2, max2 = j->m_max2;
            j->setValues(j->m_value1, kPi - j->m_value2);
            // Subtracting from pi also reverses the order: 0.5 to 1.0 becomes about 2.14 to 2.64.
            j->setRange2(kPi - max2, kPi - min2);
            j->getAnimationCurves(c1, c2);
            float b1, t1, b2, t2;
            j->getAnimationRanges(b1, t1, b2, t2);
            if (c1) negate(c1), std::swap(b1, t1), b1 = -b1, t1 = -t1;
            if (c2) negate(c2), std::swap(b2, t2), b2 = -b2, t2 = -t2;
            j->setAnimationRanges(b1, t1, b2, t2);
            break;
        }
        case 5: {
            const Na3DNurbsCurve* path = j->getPath();
            if (!path) break;
            std::vector<Na3DHPoint> p = path->getHControlPoints();
            for (Na3DHPoint& h : p) h.set(-h[1], 1);
            j->setPath(Na3DNurbsCurve(path->getKnots(), p, path->getDegree(), false, false, 0.1));
            break;
        }
        default:
            break;
    }
}
