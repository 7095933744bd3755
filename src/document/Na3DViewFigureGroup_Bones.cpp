// Bone influences, binding of members to bones and the bind matrices that follow the joints.
#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaBoneInfPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"

namespace {

// B := M * B for a 3x4 matrix B with the implied row (0, 0, 0, 1).
void premultiply(const Na3DTMatrix& m, Na3DViewFigureGroup::BindMatrix& b) {
    double out[12];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = m.get(r, 0) * b.m[c] + m.get(r, 1) * b.m[4 + c] +
                             m.get(r, 2) * b.m[8 + c] + (c == 3 ? m.get(r, 3) : 0.0);
    std::copy(out, out + 12, b.m);
}

// Whether the length of a bone from a to b is none but what rounding at its ends leaves.
bool noLength(double length, const Na3DPoint& a, const Na3DPoint& b) {
    return !(length >
             naRoundingAllowance(std::max(naLargestCoordinate(a), naLargestCoordinate(b))));
}

// Where o lies along the bone from q to p: 0 at q, 1 at p (negative before q), and its distance
// to the bone as a segment. False when the bone has no length but what rounding at its ends
// leaves (a bone of a figure drawn in metres is short, but a bone all the same).
bool boneDistance(double& t, double& distance, const Na3DPoint& o, const Na3DPoint& q,
                  const Na3DPoint& p) {
    const Na3DPoint h = p - q;
    const double len = h.length();
    if (noLength(len, q, p)) return false;
    Na3DPoint m;
    if (!getFootOnLine(m, o, Na3DSegment(q, p))) return false;
    t = (m - q).length() / len;
    if (dotProduct(q - m, h) > 0) t = -t;
    distance = t < 0 ? (q - o).length() : t > 1 ? (p - o).length() : (m - o).length();
    return true;
}

double clampedWeight(float w) {
    return std::min(static_cast<double>(w), 0.9999);
}

double smoothstep5(double x) {
    return x * x * x * (x * (6 * x - 15) + 10);
}

NaBoneInfPoint* single(const Na3DPoint& o, Na3DViewFigureGroup* joint) {
    auto* p = new NaBoneInfPoint(o);
    p->resize(1);
    p->setInfluence(joint, 1.0, 0);
    return p;
}

NaBoneInfPoint* blend(const Na3DPoint& o, Na3DViewFigureGroup* a, double wa, Na3DViewFigureGroup* b,
                      double wb) {
    auto* p = new NaBoneInfPoint(o);
    p->resize(2);
    p->setInfluence(a, wa, 0);
    p->setInfluence(b, wb, 1);
    return p;
}

// The bone joints reachable from a bone joint through bones: the joint, then its bone children
// taken from a stack.
std::vector<Na3DViewFigureGroup*> reachableBones(Na3DViewFigureGroup* n) {
    std::vector<Na3DViewFigureGroup*> out;
    std::vector<Na3DViewFigureGroup*> stack{n};
    while (!stack.empty()) {
        Na3DViewFigureGroup* r = stack.back();
        stack.pop_back();
        out.push_back(r);
        if (r->m_children)
            for (Na3DViewFigureGroup* c : *r->m_children)
                if (c->isBone()) stack.push_back(c);
    }
    return out;
}

NaBoneInfPoint* influenceFrom(Na3DViewFigureGroup* n,
                              const std::vector<Na3DViewFigureGroup*>& bones, const Na3DPoint& o) {
    // The nearest bone of the chain.
    double best = NaHugeValue;
    Na3DViewFigureGroup* I = nullptr;
    Na3DViewFigureGroup* K = nullptr;
    for (Na3DViewFigureGroup* r : bones) {
        const Na3DPoint& q = r->m_centre;
        bool hasJointChild = false;
        if (r->m_children) {
            for (Na3DViewFigureGroup* c : *r->m_children) {
                if (c->m_kind == 0) continue;
                hasJointChild = true;
                double t = 0, d = 0;
                if (!boneDistance(t, d, o, q, c->m_centre)) continue;
                if (d < best) best = d, I = r, K = c;
            }
        }
        if (!hasJointChild) {
            const double d = (q - o).length();
            if (d < best) best = d, I = r, K = nullptr;
        }
    }
    if (!I) return nullptr;
    const Na3DPoint q = I->m_centre;
    const Na3DPoint p = K ? K->m_centre : I->m_centre;
    if (noLength((p - q).length(), p, q)) return single(o, I);
    double t = 0, dist = 0;
    boneDistance(t, dist, o, q, p);

    if (t > 0.5) {
        // Towards the child end: the junction is K.
        if (!K || !K->isBone() || !K->m_children) return single(o, I);
        const Na3DPoint up = naScaledDirection(q - p).normalized();
        const double hu = (q - p).length() / 2;
        Na3DViewFigureGroup* below = nullptr;
        double bestBelow = NaHugeValue;
        for (Na3DViewFigureGroup* c : *K->m_children) {
            if (c->m_kind == 0) continue;
            double tc = 0, dc = 0;
            if (!boneDistance(tc, dc, o, p, c->m_centre)) dc = (c->m_centre - o).length();
            if (dc < bestBelow) bestBelow = dc, below = c;
        }
        if (!below) return single(o, I);
        const double lowerLength = (below->m_centre - p).length();
        if (noLength(lowerLength, below->m_centre, p)) return single(o, I);
        const Na3DPoint down = (below->m_centre - p) * (1.0 / lowerLength);
        const double hd = lowerLength / 2;
        const Na3DPoint d = o - p;
        const double sUp = (1 - clampedWeight(I->m_tipWeight)) * hu;
        const double sDown = (1 - clampedWeight(K->m_originWeight)) * hd;
        const double w = (dotProduct(d, down) - dotProduct(d, up)) / 2;
        if (-sUp > w) return single(o, I);
        if (w >= sDown) return single(o, K);
        const double s = smoothstep5((sUp + w) / (sUp + sDown));
        return blend(o, I, 1 - s, K, s);
    }

    // Towards I's own origin: the junction is I, the upper bone runs to its parent.
    Na3DViewFigureGroup* parent = I->m_parent;
    if (I == n || !parent || !parent->isBone()) return single(o, I);
    const double upperLength = (parent->m_centre - q).length();
    if (noLength(upperLength, parent->m_centre, q)) return single(o, parent);
    const Na3DPoint up = (parent->m_centre - q) * (1.0 / upperLength);
    const double hu = upperLength / 2;
    const Na3DPoint down = naScaledDirection(p - q).normalized();
    const double hd = (p - q).length() / 2;
    const Na3DPoint d = o - q;
    const double sUp = (1 - clampedWeight(parent->m_tipWeight)) * hu;
    const double sDown = (1 - clampedWeight(I->m_originWeight)) * hd;
    const double w = (dotProduct(d, down) - dotProduct(d, up)) / 2;
    if (-sUp > w) return single(o, parent);
    if (w >= sDown) return single(o, I);
    const double s = smoothstep5((sUp + w) / (sUp + sDown));
    return blend(o, I, s, parent, 1 - s);
}

}  // namespace

void Na3DViewFigureGroup::accumulateBindMatrices() {
    for (auto& m : m_members) {
        if (!m.second) continue;
        for (auto& e : m.second->m_bindMatrices) premultiply(e.first->m_deltaMatrix, e.second);
    }
}

void Na3DViewFigureGroup::transformBoundMembers(const Na3DTMatrix& m) {
    if (m_kind < 1 || m_kind > 4 || !m_boneJoint) return;
    for (auto& member : m_members) {
        OneFigData* d = member.second;
        if (!d || !d->m_bonePoints) continue;
        for (auto& e : d->m_bindMatrices) premultiply(m, e.second);
        member.first->transform(m);
    }
}

NaBoneInfPoint* Na3DViewFigureGroup::computeBoneInfluence(const Na3DPoint& point) {
    if (!isBone()) return nullptr;
    return influenceFrom(this, reachableBones(this), point);
}

void Na3DViewFigureGroup::rebindMember(Na3DViewFigureBase* figure) {
    if (!isBone() || memberCount() == 0) return;
    OneFigData* record = nullptr;
    if (!findFigureData(figure, record)) return;
    if (record) {
        record->clearBoneData();
    } else {
        record = new OneFigData();
        replaceFigureData(figure, record);
    }
    const std::vector<Na3DViewFigureGroup*> bones = reachableBones(this);
    std::vector<Na3DPoint> points;
    figure->getVertices(points);
    auto* list = new std::vector<NaBoneInfPoint*>();
    list->reserve(points.size());
    for (const Na3DPoint& p : points) {
        NaBoneInfPoint* b = influenceFrom(this, bones, p);
        list->push_back(b);
        if (!b) continue;
        for (uint32_t k = 0; k < b->count(); ++k)
            if (!record->findBindMatrix(b->joint(k)))
                record->m_bindMatrices.emplace_back(b->joint(k), BindMatrix());
    }
    record->m_bonePoints = list;
}

void Na3DViewFigureGroup::rebindAllMembers() {
    if (!isBone()) return;
    std::vector<Na3DViewFigureBase*> members;
    getFigures(members);
    for (Na3DViewFigureBase* f : members) rebindMember(f);
}
