// Division of chosen triangles: a new point on every side to split (its midpoint, or the middle
// of a cubic through the smoothed corner normals), and each affected triangle replaced by two,
// three or four by a fixed pattern per combination of split sides.
#include <cmath>

#include "foundation/NaLinePlane.h"
#include "mesh/NaMeshWorkFrame.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "mesh/NaTPolyMesh_SplitPatterns.h"

namespace {

using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

class NaTPolyMesh_AddedDataForDivPart : public NaTSolidBase_AddedData {
public:
    bool toDivide = false;
    bool selected = false;
    bool split[3] = {false, false, false};
    Na3DPoint normals[3];
};

class NaTPolyMesh_AddedDataForDivPartForSide : public NaTSolidBase_AddedData {
public:
    Na3DPoint point;
    bool computed = false;
};

NaTPolyMesh_AddedDataForDivPart* trec(const Tri* t) {
    return static_cast<NaTPolyMesh_AddedDataForDivPart*>(t->addedData);
}
NaTPolyMesh_AddedDataForDivPartForSide* srec(const Side* s) {
    return static_cast<NaTPolyMesh_AddedDataForDivPartForSide*>(s->addedData);
}

// The angle between two vectors, 0 for a zero vector (a corner normal along its side gives no
// tangent; the zero tangent adds nothing to the point either way).
double angleOrZero(const Na3DPoint& a, const Na3DPoint& b) {
    double angle = 0;
    return getAngleBetween(angle, a, b) ? angle : 0.0;
}

// The curved new point of side k of t: the middle of the cubic Bezier from the side's start to
// its end whose inner control points follow the corner normals' tangent planes.
Na3DPoint curvedPoint(const Tri* t, int k) {
    const Na3DPoint start = *t->getCorner(k);
    const Na3DPoint end = *t->getCorner((k + 1) % 3);
    const Na3DPoint& n0 = trec(t)->normals[k];
    const Na3DPoint& n1 = trec(t)->normals[(k + 1) % 3];
    const Na3DPoint e = end - start;
    Na3DPoint t0 = crossProduct(crossProduct(n0, e), n0).normalized();
    Na3DPoint t1 = crossProduct(crossProduct(n1, e * -1.0), n1).normalized();
    const double a0 = angleOrZero(t0, e);
    const double a1 = angleOrZero(t1, e * -1.0);
    const double ds = std::sin(a0) - std::sin(a1);
    const double denominator = std::cos(a0) + std::cos(a1) + std::sqrt(std::fmax(0.0, 1 - ds * ds));
    const Na3DPoint middle = (start + end) * 0.5;
    if (!(denominator >= NaEpsilon)) return middle;
    const double L = 0.7 * e.length() / denominator;
    return middle + (t0 * L + t1 * L) * 0.375;
}

// The patterns for one or two split sides; p corners, m new points.
void splitSome(std::vector<Na3DTriangle>& out, const bool split[3], const Na3DPoint p[3],
               const Na3DPoint m[3]) {
    const int mask = (split[0] ? 1 : 0) | (split[1] ? 2 : 0) | (split[2] ? 4 : 0);
    auto len = [](const Na3DPoint& a, const Na3DPoint& b) { return (a - b).length(); };
    switch (mask) {
        case 0:
            out.emplace_back(p[0], p[1], p[2]);
            break;
        case 1:
            out.emplace_back(p[0], m[0], p[2]);
            out.emplace_back(m[0], p[1], p[2]);
            break;
        case 2:
            out.emplace_back(p[1], m[1], p[0]);
            out.emplace_back(m[1], p[2], p[0]);
            break;
        case 4:
            out.emplace_back(p[1], m[2], p[0]);
            out.emplace_back(m[2], p[1], p[2]);
            break;
        case 3:
            out.emplace_back(p[1], m[1], m[0]);
            if (len(p[0], m[1]) > len(p[2], m[0])) {
                out.emplace_back(m[0], p[2], p[0]);
                out.emplace_back(m[1], p[2], m[0]);
            } else {
                out.emplace_back(m[0], m[1], p[0]);
                out.emplace_back(p[2], p[0], m[1]);
            }
            break;
        case 5:
            out.emplace_back(p[0], m[0], m[2]);
            if (len(p[2], m[0]) > len(p[1], m[2])) {
                out.emplace_back(m[2], p[1], p[2]);
                out.emplace_back(m[0], p[1], m[2]);
            } else {
                out.emplace_back(m[2], m[0], p[2]);
                out.emplace_back(m[0], p[1], p[2]);
            }
            break;
        case 6:
            out.emplace_back(p[2], m[2], m[1]);
            if (len(p[1], m[2]) > len(p[0], m[1])) {
                out.emplace_back(m[1], p[0], p[1]);
                out.emplace_back(m[2], p[0], m[1]);
            } else {
                out.emplace_back(m[1], m[2], p[1]);
                out.emplace_back(m[2], p[0], p[1]);
            }
            break;
        default:
            splitAllThreeSides(out, p, m, p);
            break;
    }
}

}  // namespace

void NaTPolyMesh::divPart(std::vector<bool>& selection, const std::vector<bool>& toDivide,
                          bool curved, bool around, const double* smoothingAngle) {
    // The tangents, the wide corners and the rebuild judge alike at any size (NaMeshWorkFrame).
    const NaMeshWorkFrame<char> frame(*this);
    const int nT = getTriangleCount();
    auto bit = [](const std::vector<bool>& bits, int i) {
        return static_cast<size_t>(i) < bits.size() && bits[static_cast<size_t>(i)];
    };

    // ---- Records, with the smoothed corner normals in curved mode.
    std::vector<NaTPolyMesh_AddedDataForDivPart> triRecs(static_cast<size_t>(nT));
    std::vector<NaTPolyMesh_AddedDataForDivPartForSide> sideRecs(m_sides.size());
    if (curved) {
        std::vector<float> normals;
        calcNVectors(normals, smoothingAngle ? *smoothingAngle : 90.0);
        for (int i = 0; i < nT; ++i)
            for (int k = 0; k < 3; ++k) {
                const float* n = &normals[static_cast<size_t>(i) * 9 + 3 * static_cast<size_t>(k)];
                triRecs[static_cast<size_t>(i)].normals[k] = Na3DPoint(n[0], n[1], n[2]);
            }
    }
    for (int i = 0; i < nT; ++i) {
        auto& r = triRecs[static_cast<size_t>(i)];
        r.toDivide = bit(toDivide, i);
        r.selected = bit(selection, i);
        m_triangles[i]->addedData = &r;
    }
    for (size_t i = 0; i < m_sides.size(); ++i) m_sides[i]->addedData = &sideRecs[i];

    // ---- The sides to split; both triangles of a side always agree.
    for (Tri* t : m_triangles) {
        auto* r = trec(t);
        for (int k = 0; k < 3; ++k) {
            const Tri* across = t->sides[k]->otherTriangle(t);
            const bool neighbourDivides = across && trec(across)->toDivide;
            if (curved || around)
                r->split[k] = r->toDivide || neighbourDivides;
            else
                r->split[k] = r->toDivide && neighbourDivides;
        }
    }

    // ---- New triangles in index order; each side's point computed once, by the first
    // triangle that splits it.
    std::vector<Na3DTriangle> made;
    std::vector<bool> madeBits;
    for (Tri* t : m_triangles) {
        auto* r = trec(t);
        Na3DPoint p[3], m[3];
        for (int k = 0; k < 3; ++k) p[k] = *t->getCorner(k);
        for (int k = 0; k < 3; ++k) {
            if (!r->split[k]) continue;
            auto* sr = srec(t->sides[k]);
            if (!sr->computed) {
                sr->point = curved ? curvedPoint(t, k) : (p[k] + p[(k + 1) % 3]) * 0.5;
                sr->computed = true;
            }
            m[k] = sr->point;
        }
        const size_t before = made.size();
        splitSome(made, r->split, p, m);
        madeBits.insert(madeBits.end(), made.size() - before, r->selected);
    }

    // ---- Rebuild.
    for (Tri* t : m_triangles) t->addedData = nullptr;
    for (Side* s : m_sides) s->addedData = nullptr;
    clear();
    selection.clear();
    for (size_t i = 0; i < made.size(); ++i)
        if (addTriangle(made[i], 0)) selection.push_back(madeBits[i]);
    lock();
}
