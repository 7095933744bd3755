// Joint matrices, value changes and the application of joint values to the tree and the
// member figures.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandComposite.h"
#include "document/NaJointTransfer.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaMoveJointCommand.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

// Parameter of a path value: 1.0 maps to the end of the range (fmod by a hair more than 1).
double pathFraction(double v) {
    return std::fmod(v, 1.000000001);
}

Na3DTMatrix translation(const Na3DPoint& v) {
    Na3DTMatrix m;
    setTranslateMatrix(m, v.x, v.y, v.z);
    return m;
}

Na3DTMatrix identity() {
    Na3DTMatrix m;
    setIdentityMatrix(m);
    return m;
}

Na3DTMatrix rotZ(double a) {
    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0, 0, a);
    return m;
}

// The X-axis image of Rx(b) * Rz(a): the direction of a free rotation joint in its frame.
Na3DPoint freeDirection(double a, double b) {
    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0, 0, a);
    Na3DTMatrix rx;
    setRotateXYZMatrix(rx, b, 0, 0);
    const Na3DTMatrix r = rx * m;
    return Na3DPoint(r.get(0, 0), r.get(1, 0), r.get(2, 0));
}

// The rotation turning `from` into `to`; the identity when their cross product is zero.
Na3DTMatrix turn(const Na3DPoint& from, const Na3DPoint& to) {
    Na3DTMatrix m = identity();
    if (crossProduct(from, to) == Na3DPoint()) return m;
    if (!setRotateVectorToVectorMatrix(m, from, to)) m = identity();
    return m;
}

// Rotation by the angle between +X and d about +X x d (the form of the node's own delta).
Na3DTMatrix axisTurn(const Na3DPoint& d, bool inverse) {
    const Na3DPoint x(1, 0, 0);
    const double c = dotProduct(x, d);
    double theta = c > 0.9999 ? 0.0 : c < -0.9999 ? NaPi : std::acos(c);
    const Na3DPoint axis = crossProduct(x, d);
    Na3DTMatrix m = identity();
    if (axis == Na3DPoint()) return m;
    if (!setRotateAxisMatrix(m, inverse ? -theta : theta, axis)) m = identity();
    return m;
}

}  // namespace

void Na3DViewFigureGroup::frameRotation(Na3DTMatrix& r) const {
    const Na3DPoint& x = m_xAxis;
    const Na3DPoint& z = m_zAxis;
    const Na3DPoint y = crossProduct(z, x);
    r = Na3DTMatrix(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, 0, 0, 0, 1);
}

Na3DTMatrix Na3DViewFigureGroup::conjugate(const Na3DTMatrix& w) const {
    Na3DTMatrix r;
    frameRotation(r);
    Na3DTMatrix rt(r.get(0, 0), r.get(1, 0), r.get(2, 0), 0, r.get(0, 1), r.get(1, 1),
                   r.get(2, 1), 0, r.get(0, 2), r.get(1, 2), r.get(2, 2), 0, 0, 0, 0, 1);
    return translation(m_centre) * r * w * rt * translation(-m_centre);
}

double Na3DViewFigureGroup::scaleFactor() const {
    if (std::fabs(m_value1) >= 0.001) return m_value1;
    return m_value1 < 0 ? -0.001 : 0.001;
}

bool Na3DViewFigureGroup::pathFrame(double v, Na3DPoint& p, double& ay, double& az) const {
    if (!m_path) return false;
    double u0 = 0, u1 = 0;
    if (!m_path->getParamRange(u0, u1)) return false;
    const double u = u0 + pathFraction(v) * (u1 - u0);
    if (!m_path->getPoint(p, u)) return false;
    ay = az = 0;
    // The path's direction where its derivative is longer than NaEpsilon as it stands for a
    // path of its size: a path drawn in metres has short derivatives all along.
    double b[6];
    m_path->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const double size = naBoxExtent(b);
    Na3DPoint d;
    if (m_path->getCartesianDerivative(d, u, 1) && d.length() >= naLengthTolerance(NaEpsilon, size))
        getRotateAnglesXToDirection(ay, az, naScaledDirection(d));
    return true;
}

bool Na3DViewFigureGroup::pathMove(Na3DTMatrix& out, double from, double to) const {
    Na3DPoint pFrom, pTo;
    double ayFrom = 0, azFrom = 0, ayTo = 0, azTo = 0;
    if (!pathFrame(to, pTo, ayTo, azTo) || !pathFrame(from, pFrom, ayFrom, azFrom)) return false;
    if (m_followPath) {
        Na3DTMatrix rot;
        setRotateXYZMatrix(rot, 0, ayTo - ayFrom, azTo - azFrom);
        out = translation(pTo) * rot * translation(-pFrom);
    } else {
        out = translation(pTo - pFrom);
    }
    return true;
}

void Na3DViewFigureGroup::localTransform(Na3DTMatrix& v, Na3DTMatrix& vinv) const {
    switch (m_kind) {
        case 1: {
            const double l = m_xAxisVector.length() * m_value1;
            setTranslateMatrix(v, l, 0, 0);
            setTranslateMatrix(vinv, -l, 0, 0);
            return;
        }
        case 2:
            v = rotZ(m_value1);
            vinv = rotZ(-m_value1);
            return;
        case 3: {
            const double s = scaleFactor();
            setScaleMatrix(v, s, 1, 1);
            setScaleMatrix(vinv, 1.0 / s, 1, 1);
            return;
        }
        case 4:
            v = turn(Na3DPoint(1, 0, 0), freeDirection(m_value1, m_value2));
            if (!v.getInverse(vinv)) vinv = identity();
            return;
        case 5:
            if (!pathMove(v, 0.0, m_value1)) {
                v = vinv = identity();
                return;
            }
            if (!v.getInverse(vinv)) vinv = identity();
            return;
        default:
            // A plain group has no local transform: its matrices are zero.
            v = vinv = Na3DTMatrix();
            return;
    }
}

void Na3DViewFigureGroup::updateJointMatrices() {
    Na3DTMatrix v, vinv;
    localTransform(v, vinv);
    Na3DTMatrix r;
    frameRotation(r);
    const Na3DTMatrix rt(r.get(0, 0), r.get(1, 0), r.get(2, 0), 0, r.get(0, 1), r.get(1, 1),
                         r.get(2, 1), 0, r.get(0, 2), r.get(1, 2), r.get(2, 2), 0, 0, 0, 0, 1);
    m_worldToJoint = rt * translation(-m_centre);
    m_unposeMatrix = vinv * m_worldToJoint;
    m_jointToWorld = translation(m_centre) * r;
    m_poseMatrix = m_jointToWorld * v;
}

void Na3DViewFigureGroup::getPointTransform(Na3DTMatrix& out, const Na3DPoint& q, double a,
                                            double b, bool absolute) const {
    Na3DTMatrix w = identity();
    switch (m_kind) {
        case 1:
            setTranslateMatrix(w, m_xAxisVector.length() * (absolute ? a : a - m_value1), 0, 0);
            break;
        case 2:
            w = rotZ(absolute ? a : a - m_value1);
            break;
        case 3: {
            // Points on the plane through the centre across the axis do not move.
            const double n = dotProduct(q - m_centre, m_xAxis);
            const double moved = absolute ? n * a : n * a / scaleFactor();
            setTranslateMatrix(w, moved - n, 0, 0);
            break;
        }
        case 4: {
            const Na3DTMatrix wNew = turn(Na3DPoint(1, 0, 0), freeDirection(a, b));
            w = absolute ? wNew : wNew * turn(freeDirection(m_value1, m_value2), Na3DPoint(1, 0, 0));
            break;
        }
        case 5:
            if (!pathMove(w, absolute ? 0.0 : m_value1, a)) {
                out = identity();
                return;
            }
            break;
        default:
            out = identity();
            return;
    }
    out = conjugate(w);
}

void Na3DViewFigureGroup::getJointTransform(Na3DTMatrix& out, double a, double b,
                                            bool absolute) const {
    if (m_kind == 0) {
        out = identity();
    } else if (m_kind == 3) {
        Na3DTMatrix s;
        const double f = absolute ? a : a / scaleFactor();
        setScaleMatrix(s, f, 1, 1);
        out = conjugate(s);
    } else {
        getPointTransform(out, m_centre, a, b, absolute);
    }
}

void Na3DViewFigureGroup::setDeltaMatrix(const Na3DTMatrix& m, bool recursive) {
    m_deltaMatrix = m;
    if (!recursive || !m_children) return;
    for (Na3DViewFigureGroup* c : *m_children) c->setDeltaMatrix(m, true);
}

void Na3DViewFigureGroup::setJointDelta(double a, double b) {
    if (m_kind == 3) {
        if (a >= 0 && a < 0.001) a = 0.001;
        if (a < 0 && a > -0.001) a = -0.001;
    }
    // A child subtree moves rigidly with the child's own centre: under a scale joint it is
    // translated, not scaled.
    if (m_children) {
        for (Na3DViewFigureGroup* k : *m_children) {
            const Na3DPoint& q = k->m_kind != 0 ? k->m_centre : m_centre;
            Na3DTMatrix m;
            getPointTransform(m, q, a, b, false);
            k->setDeltaMatrix(m, true);
        }
    }
    Na3DTMatrix o = identity();
    switch (m_kind) {
        case 1:
            setTranslateMatrix(o, m_xAxisVector.length() * (a - m_value1), 0, 0);
            break;
        case 2:
            o = rotZ(a - m_value1);
            break;
        case 3:
            setScaleMatrix(o, a / scaleFactor(), 1, 1);
            break;
        case 4:
            o = axisTurn(freeDirection(a, b), false) * axisTurn(freeDirection(m_value1, m_value2), true);
            break;
        case 5: {
            Na3DPoint pNew, pCur;
            double ayNew = 0, azNew = 0, ayCur = 0, azCur = 0;
            if (pathFrame(a, pNew, ayNew, azNew) && pathFrame(m_value1, pCur, ayCur, azCur)) {
                if (m_followPath) {
                    Na3DTMatrix rNew, rCurInv;
                    setRotateXYZMatrix(rNew, 0, ayNew, azNew);
                    setInverseRotateXYZMatrix(rCurInv, 0, ayCur, azCur);
                    o = translation(pNew) * rNew * rCurInv * translation(-pCur);
                } else {
                    o = translation(pNew - pCur);
                }
            }
            break;
        }
        default:
            break;
    }
    m_deltaMatrix = m_kind == 0 ? identity() : conjugate(o);
    m_value1 = a;
    m_value2 = b;
}

void Na3DViewFigureGroup::moveFrameByDelta() {
    const Na3DTMatrix& m = m_deltaMatrix;
    Na3DPoint c, x, z;
    m.transformPoint(c, m_centre);
    m.transformPoint(x, m_centre + m_xAxis);
    m.transformPoint(z, m_centre + m_zAxis);
    const double xl = m_xAxisVector.length(), zl = m_zAxisVector.length();
    m_centre = c;
    setXAxis((x - c) * xl);
    setZAxis((z - c) * zl);
    refreshJointFigure();
}

namespace {

// The nodes a value change of `n` re-evaluates: the whole chain of bones holding n (every node
// below its root), then the root.
std::vector<Na3DViewFigureGroup*> affectedNodes(Na3DViewFigureGroup* n,
                                                Na3DViewFigureGroup*& root) {
    root = n->boneChainRoot();
    std::vector<Na3DViewFigureGroup*> list;
    root->collectDescendants(list);
    list.push_back(root);
    return list;
}

void moveMembers(Na3DViewFigureGroup* q, NaJointTransfer& transfer, NaCommandComposite* into) {
    q->accumulateBindMatrices();
    std::vector<Na3DViewFigureBase*> members;
    q->getFigures(members);
    for (Na3DViewFigureBase* m : members) {
        transfer.setFigure(m);
        std::unique_ptr<NaMoveCPointCommand> command(m->makeMoveCPointCommand(transfer));
        if (into && command) into->add(command.release());
    }
}

}  // namespace

void Na3DViewFigureGroup::applyJointValues(double a, double b) {
    Na3DViewFigureGroup* root = nullptr;
    const std::vector<Na3DViewFigureGroup*> list = affectedNodes(this, root);
    NaJointTransfer transfer;
    transfer.pathParameter = m_pathParameter;
    root->setDeltaMatrix(identity(), true);
    setJointDelta(a, b);
    for (Na3DViewFigureGroup* t : list)
        if (t != this) t->moveFrameByDelta();
    refreshJointFigure();
    for (Na3DViewFigureGroup* q : list) moveMembers(q, transfer, nullptr);
    // The matrices describe the state reached, as the next change expects.
    for (Na3DViewFigureGroup* q : list) q->updateJointMatrices();
}

void Na3DViewFigureGroup::clampToLimits(double& a, double& b) const {
    if (!m_useLimits) return;
    a = std::min(a, m_max1);
    if (a < m_min1) a = m_min1;
    b = std::min(b, m_max2);
    if (b < m_min2) b = m_min2;
}

void Na3DViewFigureGroup::setJointValues(NaCommandComposite* composite, double a, double b,
                                         bool recordKeys, double time) {
    clampToLimits(a, b);
    auto* own = new NaMoveJointCommand(s_document);
    own->record(this);
    composite->add(own);
    Na3DViewFigureGroup* root = nullptr;
    const std::vector<Na3DViewFigureGroup*> list = affectedNodes(this, root);
    NaJointTransfer transfer;
    transfer.pathParameter = time;
    root->setDeltaMatrix(identity(), true);
    updateJointMatrices();
    setJointDelta(a, b);
    for (Na3DViewFigureGroup* t : list) {
        if (t == this) continue;
        t->updateJointMatrices();
        auto* record = new NaMoveJointCommand(s_document);
        record->record(t);
        composite->add(record);
        t->moveFrameByDelta();
    }
    refreshJointFigure();
    for (Na3DViewFigureGroup* q : list) {
        moveMembers(q, transfer, composite);
        q->m_pathParameter = time;
    }
    for (Na3DViewFigureGroup* q : list) q->updateJointMatrices();
    if (recordKeys) recordAnimationKeys(composite);
}

namespace {

// What one node went through while a pose was batched: the product of its deltas, and the
// matrices and path parameter its members' move paths start from.
struct BatchedMove {
    Na3DViewFigureGroup* node;
    Na3DTMatrix total;
    Na3DTMatrix pose;
    Na3DTMatrix unpose;
    double pathParameter;
    Na3DTMatrix lastDelta;
};

}  // namespace

void Na3DViewFigureGroup::poseAnimationAt(const std::vector<Na3DViewFigureGroup*>& nodes,
                                          float t) {
    // The frames follow exactly the steps of `setJointValues`; member figures only wait. Every
    // step moves a member by an affine map (its node's delta, its bones' deltas through the
    // bind matrices, or its move path from the node's starting state), so one move by the
    // product of the maps lands where the steps would have.
    std::vector<BatchedMove> moves;
    std::unordered_map<const Na3DViewFigureGroup*, size_t> slot;
    std::vector<Na3DViewFigureGroup*> below;
    for (Na3DViewFigureGroup* g : nodes) {
        double a = 0, b = 0;
        if (!g->animationValuesAt(t, a, b)) continue;
        Na3DViewFigureGroup* root = nullptr;
        const std::vector<Na3DViewFigureGroup*> list = affectedNodes(g, root);
        for (Na3DViewFigureGroup* q : list) {
            if (!slot.try_emplace(q, moves.size()).second) continue;
            q->updateJointMatrices();
            moves.push_back({q, identity(), q->m_poseMatrix, q->m_unposeMatrix,
                             q->m_pathParameter, identity()});
        }
        root->setDeltaMatrix(identity(), true);
        g->setJointDelta(a, b);
        // Only g and the nodes below it move; the rest of the chain keeps an identity delta.
        below.clear();
        g->collectDescendants(below);
        for (Na3DViewFigureGroup* n : below) n->moveFrameByDelta();
        g->refreshJointFigure();
        below.push_back(g);
        for (Na3DViewFigureGroup* q : below) {
            BatchedMove& m = moves[slot.at(q)];
            m.total = q->m_deltaMatrix * m.total;
            q->updateJointMatrices();
        }
    }
    // Every delta is the whole move at once while the members follow.
    for (BatchedMove& m : moves) {
        m.lastDelta = m.node->m_deltaMatrix;
        m.node->m_deltaMatrix = m.total;
    }
    NaJointTransfer transfer;
    transfer.pathParameter = t;
    for (BatchedMove& m : moves) {
        Na3DViewFigureGroup* q = m.node;
        std::swap(q->m_poseMatrix, m.pose);
        std::swap(q->m_unposeMatrix, m.unpose);
        q->m_pathParameter = m.pathParameter;
        moveMembers(q, transfer, nullptr);
        std::swap(q->m_poseMatrix, m.pose);
        std::swap(q->m_unposeMatrix, m.unpose);
        q->m_pathParameter = t;
    }
    for (BatchedMove& m : moves) m.node->m_deltaMatrix = m.lastDelta;
}

void Na3DViewFigureGroup::solveStep(double a, double b) {
    setJointDelta(a, b);
    std::vector<Na3DViewFigureGroup*> below;
    collectDescendants(below);
    for (Na3DViewFigureGroup* t : below) {
        const Na3DTMatrix& m = t->m_deltaMatrix;
        Na3DPoint c, xt, zt;
        m.transformPoint(c, t->m_centre);
        m.transformPoint(xt, t->m_centre + t->m_xAxis);
        m.transformPoint(zt, t->m_centre + t->m_zAxis);
        Na3DPoint x = xt - c, z = zt - c;
        t->m_centre = c;
        if (std::fabs(dotProduct(x, z)) > 1e-6) {
            Na3DPoint y = crossProduct(z, x).normalized();
            if (y == Na3DPoint()) {
                y = Na3DPoint(1, 0, 0);
                if (dotProduct(x, Na3DPoint(1, 0, 0)) > 0.9999999) y = Na3DPoint(0, 1, 0);
            }
            z = crossProduct(x, y);
        }
        t->setXAxis(x * t->m_xAxisVector.length());
        t->setZAxis(z * t->m_zAxisVector.length());
        t->updateJointMatrices();
        t->refreshJointFigure();
    }
    updateJointMatrices();
}
