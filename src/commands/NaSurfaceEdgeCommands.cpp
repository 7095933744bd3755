// Commands at the boundary edges of surfaces, chosen by partly selected boundary break lines:
// two surfaces joined along one edge each, and edges extruded by a new strip of control points.
#include <algorithm>
#include <cmath>

#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "commands/NaJoinedFigure.h"
#include "commands/NaNurbsFrame.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"
#include "figures/NaModelTolerance.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaKnotBasis.h"

namespace NaCurveCommands {

namespace {

// Whether two control points agree within NaEpsilon: the weights as they stand, the weighted
// coordinates within NaEpsilon as it stands for surfaces of the given size.
bool equalH(const Na3DHPoint& a, const Na3DHPoint& b, double size) {
    // Only the three weighted coordinates grow with the drawing; the weight in the fourth place
    // has no length and keeps the plain NaEpsilon. The negated comparison also makes a NaN count
    // as unequal.
    const double length = naLengthTolerance(NaEpsilon, size);
    for (unsigned i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) < (i < 3 ? length : NaEpsilon))) return false;
    return true;
}

// Divides the weight out, so the weight must not be zero.
Na3DPoint cartesian(const Na3DHPoint& p) {
    return Na3DPoint(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}

// The inverse of cartesian for the same weight: (2, 3, 4) with weight 0.5 is stored as (1, 1.5, 2,
// 0.5).
Na3DHPoint weighted(const Na3DPoint& p, double w) {
    return Na3DHPoint(p.x * w, p.y * w, p.z * w, w);
}

// The net is stored with u running fastest, so point (iu, iv) lies at iu + iv * nu. The indices
// are not checked here; callers keep them within the control point counts.
const Na3DHPoint& at(const Na3DNurbsSurface& s, int iu, int iv) {
    return s
        .getHControlNet()[static_cast<size_t>(iu) +
                          static_cast<size_t>(iv) * static_cast<size_t>(s.getControlPointCount(1))];
}

// The boundary edge of a selected break line: which of the four edges of the surface it is, or
// -1. Only the boundary lines of open directions are edges.
int edgeOfLine(const Na3DViewNurbsSurface* f, int line) {
    // Break lines are numbered through both directions, the K lines of u first and then the Kv
    // lines of v. With K = 4 and Kv = 3 the boundary lines are 0, 3, 4 and 6. An inner line, or a
    // boundary line of a closed direction, gives -1.
    const Na3DNurbsSurface* s = f->surface();
    const int K = f->getBreakLineCount(1), Kv = f->getBreakLineCount(2);
    if (!s || K == 0 || Kv == 0) return -1;
    if (line == 0 && !s->isClosed(1)) return kSurfaceEdgeUMin;
    if (line == K - 1 && !s->isClosed(1)) return kSurfaceEdgeUMax;
    if (line == K && !s->isClosed(2)) return kSurfaceEdgeVMin;
    if (line == K + Kv - 1 && !s->isClosed(2)) return kSurfaceEdgeVMax;
    return -1;
}

// The four boundary lines in the order the commands try them: u minimum, u maximum, v minimum,
// v maximum.
std::vector<int> boundaryLines(const Na3DViewNurbsSurface* f) {
    // The position in this list matters: extrudeSurfaceEdgeFigures compares it with the edge
    // number from edgeOfLine and uses it as the bit of its mask, so the order must not change
    // alone.
    const int K = f->getBreakLineCount(1), Kv = f->getBreakLineCount(2);
    return {0, K - 1, K, K + Kv - 1};
}

// The direction that runs along an edge: v along the u edges, u along the v edges.
int alongDirection(int edge) {
    return edge == kSurfaceEdgeUMin || edge == kSurfaceEdgeUMax ? 2 : 1;
}

}  // namespace

// ---- surface join ---------------------------------------------------------------------------

namespace {

// Turns copies of both surfaces until the edges face each other in u, brings them to common
// degrees and common v knots, then joins them row by row. Edges that coincide are spliced with the
// shared line kept once; otherwise a bridging span is put between them. joined is written only on
// success.
bool joinInFrame(Na3DNurbsSurface& joined, const Na3DNurbsSurface& a, int edgeA,
                 const Na3DNurbsSurface& b, int edgeB) {
    using namespace NaCurveSurfaceOps;
    if (a.isEmpty() || b.isEmpty()) return false;
    // A's edge becomes the u maximum of S1, B's the u minimum of S2.
    Na3DNurbsSurface S1 = a, S2 = b;
    // Swapping u and v turns a v edge into the u edge at the same end, and reversing u moves it to
    // the other end. A's v minimum thus becomes the u minimum and then the u maximum. An edge
    // already in place falls to the default.
    switch (edgeA) {
        case kSurfaceEdgeUMin:
            S1.reverse(1);
            break;
        case kSurfaceEdgeVMin:
            swapSurfaceUV(S1);
            S1.reverse(1);
            break;
        case kSurfaceEdgeVMax:
            swapSurfaceUV(S1);
            break;
        default:
            break;
    }
    switch (edgeB) {
        case kSurfaceEdgeUMax:
            S2.reverse(1);
            break;
        case kSurfaceEdgeVMin:
            swapSurfaceUV(S2);
            break;
        case kSurfaceEdgeVMax:
            swapSurfaceUV(S2);
            S2.reverse(1);
            break;
        default:
            break;
    }
    // The joint needs open u directions and matching v directions.
    if (S1.isClosed(1) || S2.isClosed(1) || S1.isClosed(2) != S2.isClosed(2)) return false;
    // At least cubic in u, since the bridge adds du - 1 control points per row and needs a handle
    // at either end: degree 3 gives exactly two.
    const int du = std::max({3, S1.getDegree(1), S2.getDegree(1)});
    const int dv = std::max(S1.getDegree(2), S2.getDegree(2));
    for (Na3DNurbsSurface* s : {&S1, &S2})
        for (int dir : {1, 2}) {
            const int d = dir == 1 ? du : dv;
            if (s->getDegree(dir) < d && !elevateSurfaceDegree(*s, d - s->getDegree(dir), dir))
                return false;
        }
    // Each surface receives the v knots that only the other has. Inserting knots leaves the shape
    // alone, and afterwards the rows of both nets correspond one to one. The count check below
    // stops surfaces where that did not come about.
    std::vector<double> forS1, forS2;
    if (!collectKnotsToUnify(forS1, forS2, S1.getKnots(2), S2.getKnots(2), dv)) return false;
    for (double t : forS1) insertSurfaceKnot(S1, t, 1, 2);
    for (double t : forS2) insertSurfaceKnot(S2, t, 1, 2);
    const int nv = S1.getControlPointCount(2);
    const int nu1 = S1.getControlPointCount(1), nu2 = S2.getControlPointCount(1);
    if (S2.getControlPointCount(2) != nv || nu1 < 2 || nu2 < 2) return false;

    // One pair of points that disagrees is enough to bridge the whole edge, because all rows must
    // have the same number of points.
    bool splice = true;
    const double size = naSurfacesControlExtent({&S1, &S2});
    for (int j = 0; j < nv && splice; ++j) splice = equalH(at(S1, nu1 - 1, j), at(S2, 0, j), size);
    std::vector<Na3DHPoint> net;
    int nu = 0;
    // S1's last u knot is dropped, so du copies of the end value remain at the joint. For degree
    // 3, 0 0 0 0 1 1 1 1 becomes 0 0 0 0 1 1 1, and t0 is 1.
    std::vector<double> ku(S1.getKnots(1).begin(), S1.getKnots(1).end() - 1);
    const double t0 = ku.back();
    const std::vector<double>& k2 = S2.getKnots(1);
    if (splice) {
        nu = nu1 + nu2 - 1;
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu1; ++i) net.push_back(at(S1, i, j));
            for (int i = 1; i < nu2; ++i) net.push_back(at(S2, i, j));
        }
        // The first du + 1 knots of S2 are left out, as the joint already has its knots, and the
        // rest is shifted to start at t0. Two cubic pieces over 0 to 1 give 0 0 0 0 1 1 1 2 2 2 2:
        // 11 knots for 4 + 4 - 1 = 7 points.
        for (size_t i = static_cast<size_t>(du) + 1; i < k2.size(); ++i)
            ku.push_back(k2[i] + t0 - k2[static_cast<size_t>(du)]);
    } else {
        // Each row bridged like two curves: one span of length 1 that leaves each surface along
        // its last leg, the handles half the gap long.
        nu = nu1 + nu2 + du - 1;
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu1; ++i) net.push_back(at(S1, i, j));
            appendBridge(net, at(S1, nu1 - 2, j), at(S1, nu1 - 1, j), at(S2, 0, j), at(S2, 1, j),
                         du);
            for (int i = 0; i < nu2; ++i) net.push_back(at(S2, i, j));
        }
        // Only S2's first knot is left out here, and its start lands at t0 + 1, which leaves the
        // span of length 1 for the bridge. Two cubic pieces over 0 to 1 give 0 0 0 0 1 1 1 2 2 2 3
        // 3 3 3: 14 knots for 10 points.
        for (size_t i = 1; i < k2.size(); ++i) ku.push_back(k2[i] + (t0 + 1) - k2[1]);
    }
    Na3DNurbsSurface result(ku, S1.getKnots(2), nu, nv, net, du, dv, false, S1.isClosed(2), true,
                            0.1);
    if (result.isEmpty()) return false;
    joined = result;
    return true;
}

}  // namespace

// Collects one edge per usable surface and joins the first two found; further candidates are
// ignored.
void joinSurfaceFigures(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kJoinSurfaces);
    std::vector<int> indices;
    if (!frame.selectParts({kFigNurbsSurface}, indices)) return;
    struct Candidate {
        int index;
        int edge;
    };
    std::vector<Candidate> candidates;
    bool boneMet = false, firstFound = false, along = false;
    for (int i : indices) {
        auto* f = dynamic_cast<Na3DViewNurbsSurface*>(frame.figure(i));
        if (!f || !f->surface()) continue;
        // Any group marked as a bone refuses the figure here, whatever its joint kind.
        if (f->getGroup() && f->getGroup()->m_boneJoint) {
            boneMet = true;
            continue;
        }
        const Na3DNurbsSurface* s = f->surface();
        // A surface closed in both directions has no edge at all, so it is passed over even when
        // parts of it are selected.
        if (!f->hasPartSelection() || (s->isClosed(1) && s->isClosed(2))) continue;
        const std::vector<int> lines = boundaryLines(f);
        if (!firstFound) {
            // The first surface is treated more leniently than later ones: selected lines that are
            // no edges are skipped until one fits. Its edge also sets along, whether the edge
            // itself is a closed loop, which the second edge has to match because joinInFrame
            // refuses a closed edge against an open one.
            for (int line : lines) {
                const int edge = f->isBreakLineSelected(line) ? edgeOfLine(f, line) : -1;
                if (edge < 0) continue;
                candidates.push_back({i, edge});
                along = s->isClosed(alongDirection(edge));
                firstFound = true;
                break;
            }
            continue;
        }
        // Later surfaces are tried at their first selected boundary line only. That line must be
        // an edge: a closed direction has none to join at.
        for (int line : lines) {
            if (!f->isBreakLineSelected(line)) continue;
            const int edge = edgeOfLine(f, line);
            if (edge >= 0 && s->isClosed(alongDirection(edge)) == along)
                candidates.push_back({i, edge});
            break;
        }
    }
    if (candidates.size() < 2) {
        NaCommandFrame::message(
            boneMet ? kNaBoneVertexMessage
                    : L"この操作は、二つの曲面の端を部分選択してから行ってください。");
        return;
    }
    // The static casts hold because only figures that passed the dynamic_cast above became
    // candidates.
    auto* a = static_cast<Na3DViewNurbsSurface*>(frame.figure(candidates[0].index));
    auto* b = static_cast<Na3DViewNurbsSurface*>(frame.figure(candidates[1].index));
    frame.beginUpdate();
    Na3DNurbsSurface joined;
    // Surfaces that give no valid joint stay as they are.
    if (!joinSurfaces(joined, *a->surface(), candidates[0].edge, *b->surface(), candidates[1].edge))
        return;
    replaceByJoinedFigure(frame, a, candidates[0].index, b, candidates[1].index, joined,
                          L"曲面の連結");
    frame.endUpdate();
}

// ---- surface edge extrusion -----------------------------------------------------------------

bool edgeCentreAndNormal(Na3DPoint& centre, Na3DPoint& normal,
                         const std::vector<Na3DPoint>& points) {
    // An empty list returns false and leaves centre and normal as they were.
    if (points.empty()) return false;
    Na3DPoint c(0, 0, 0);
    for (const Na3DPoint& p : points) c = c + p;
    c = c * (1.0 / static_cast<double>(points.size()));
    // The polygon's normal, judged against the lengths its parts were made of: a straight edge
    // has none, however large or small it is drawn.
    Na3DPoint n(0, 0, 0);
    double reference = 0;
    // Sums the cross products of neighbouring points as seen from the centre, without a pair from
    // last back to first. For the square (0,0), (2,0), (2,2), (0,2), three pairs contribute 2
    // each, so n is 6 along z with a reference of 6. On a straight edge the products cancel to
    // nothing while the reference stays positive.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Na3DPoint a = points[i] - c, b = points[i + 1] - c;
        n = n + crossProduct(a, b);
        reference += a.length() * b.length();
    }
    centre = c;
    normal = naDirection(n, reference);
    return true;
}

namespace {

// Declared ahead because extrudeSurfaceEdges calls it before its definition further down.
bool extrudeInFrame(Na3DNurbsSurface& out, const Na3DNurbsSurface& surface, int edgeMask,
                    double inward, double upward);
bool joinInFrame(Na3DNurbsSurface& joined, const Na3DNurbsSurface& a, int edgeA,
                 const Na3DNurbsSurface& b, int edgeB);

}  // namespace

bool extrudeSurfaceEdges(Na3DNurbsSurface& out, const Na3DNurbsSurface& surface, int edgeMask,
                         double inward, double upward) {
    // Worked on as a surface of 1 to 1024 units.
    const double f = naSurfacesFrameScale({&surface});
    if (f == 1) return extrudeInFrame(out, surface, edgeMask, inward, upward);
    Na3DNurbsSurface grown;
    // Both offsets are lengths and must be scaled with the surface. At f = 0.5 an inward offset of
    // 10 is worked as 5, and scaling the result by 2 restores it.
    if (!extrudeInFrame(grown, naScaled(surface, f), edgeMask, inward * f, upward * f))
        return false;
    out = naScaled(grown, 1 / f);
    return true;
}

bool joinSurfaces(Na3DNurbsSurface& joined, const Na3DNurbsSurface& a, int edgeA,
                  const Na3DNurbsSurface& b, int edgeB) {
    // Worked on as surfaces of 1 to 1024 units.
    const double f = naSurfacesFrameScale({&a, &b});
    if (f == 1) return joinInFrame(joined, a, edgeA, b, edgeB);
    Na3DNurbsSurface out;
    if (!joinInFrame(out, naScaled(a, f), edgeA, naScaled(b, f), edgeB)) return false;
    joined = naScaled(out, 1 / f);
    return true;
}

namespace {

bool extrudeInFrame(Na3DNurbsSurface& out, const Na3DNurbsSurface& surface, int edgeMask,
                    double inward, double upward) {
    if (surface.isEmpty() || edgeMask == 0) return false;
    std::vector<double> ku = surface.getKnots(1), kv = surface.getKnots(2);
    std::vector<Na3DHPoint> net = surface.getHControlNet();
    int nu = surface.getControlPointCount(1), nv = surface.getControlPointCount(2);
    const int du = surface.getDegree(1), dv = surface.getDegree(2);
    // Reads net and nu by reference, so it follows the surface as it grows. The two have to change
    // together, with no call to point in between.
    auto point = [&](int iu, int iv) -> Na3DHPoint& {
        return net[static_cast<size_t>(iu) + static_cast<size_t>(iv) * static_cast<size_t>(nu)];
    };
    // Bits 1, 2, 4 and 8 stand for u minimum, u maximum, v minimum and v maximum. The edges are
    // grown in turn, each on the result of the one before, so a v edge taken after a u edge
    // includes the points of the new u strip and the corner is covered too.
    for (int bit : {1, 2, 4, 8}) {
        if (!(edgeMask & bit)) continue;
        const bool uEdge = bit == 1 || bit == 2, minimum = bit == 1 || bit == 4;
        const int p = uEdge ? du : dv;
        std::vector<double>& k = uEdge ? ku : kv;
        const int n = static_cast<int>(k.size());
        // Two full ends of p + 1 knots are the least a clamped direction has; fewer would put the
        // indices below out of range.
        if (n < 2 * p + 2) return false;
        std::vector<double> nk;
        if (minimum) {
            // The new span is as long as the first one and goes in front, and all later knots move
            // up by delta. For degree 3, 0 0 0 0 1 1 1 1 becomes 0 0 0 0 1 1 1 2 2 2 2. The p
            // added knots match the p added control lines.
            const double delta = k[static_cast<size_t>(p + 1)] - k[static_cast<size_t>(p)];
            nk.assign(k.begin(), k.begin() + p + 1);
            nk.insert(nk.end(), static_cast<size_t>(p), k[static_cast<size_t>(p)] + delta);
            for (int i = p + 1; i < n; ++i) nk.push_back(k[static_cast<size_t>(i)] + delta);
        } else {
            // j is the first knot of the closing group, so delta is the length of the last span.
            // For degree 2, 0 0 0 1 3 3 3 has j = 4 and delta = 2 and becomes 0 0 0 1 3 3 5 5 5.
            // The old parameter range keeps its values here.
            const int j = n - p - 1;
            const double delta = k[static_cast<size_t>(j)] - k[static_cast<size_t>(j - 1)];
            nk.assign(k.begin(), k.begin() + j);
            nk.insert(nk.end(), static_cast<size_t>(p), k[static_cast<size_t>(j - 1)] + delta);
            for (int i = j; i < n; ++i) nk.push_back(k[static_cast<size_t>(i)] + delta);
        }
        k = nk;
        // The edge's points, their frame, and the strip of p new lines between the edge and the
        // edge moved by the full offset.
        const int count = uEdge ? nv : nu;
        std::vector<Na3DHPoint> edge;
        for (int i = 0; i < count; ++i)
            edge.push_back(uEdge ? point(bit == 1 ? 0 : nu - 1, i)
                                 : point(i, bit == 4 ? 0 : nv - 1));
        std::vector<Na3DPoint> positions;
        for (const Na3DHPoint& e : edge) positions.push_back(cartesian(e));
        Na3DPoint c, N;
        edgeCentreAndNormal(c, N, positions);
        // The edge points are read in rising parameter order, which runs round the boundary one
        // way at u minimum and v maximum and the other way at the remaining two. Turning N there
        // gives upward the same sense on all four edges.
        if (bit == 2 || bit == 4) N = N * -1.0;
        // strip[f - 1][i]: edge point i moved by f/p of its offset.
        std::vector<std::vector<Na3DHPoint>> strip(static_cast<size_t>(p));
        for (int i = 0; i < count; ++i) {
            const Na3DPoint& pe = positions[static_cast<size_t>(i)];
            // The inward part has the same length for every point, whatever its distance from the
            // centre. With p = 3 the new lines lie at 1/3, 2/3 and the whole of D, and each new
            // point takes over the weight of its edge point.
            const Na3DPoint D = (c - pe).normalized() * inward + N * upward;
            for (int f = 1; f <= p; ++f)
                strip[static_cast<size_t>(f - 1)].push_back(
                    weighted(pe + D * (double(f) / p), edge[static_cast<size_t>(i)][3]));
        }
        std::vector<Na3DHPoint> grown;
        if (uEdge) {
            // u runs fastest in the net, so a u strip has to be woven into every row. At the
            // minimum side the farthest line comes first, hence f counts down.
            for (int iv = 0; iv < nv; ++iv) {
                if (minimum)
                    for (int f = p; f >= 1; --f)
                        grown.push_back(strip[static_cast<size_t>(f - 1)][static_cast<size_t>(iv)]);
                for (int iu = 0; iu < nu; ++iu) grown.push_back(point(iu, iv));
                if (!minimum)
                    for (int f = 1; f <= p; ++f)
                        grown.push_back(strip[static_cast<size_t>(f - 1)][static_cast<size_t>(iv)]);
            }
            // Raised only after the loops, because point still computes its index with the old nu.
            nu += p;
        } else {
            if (minimum)
                for (int f = p; f >= 1; --f)
                    grown.insert(grown.end(), strip[static_cast<size_t>(f - 1)].begin(),
                                 strip[static_cast<size_t>(f - 1)].end());
            // A v strip consists of whole rows, so it can be set before or after the existing net
            // in one piece.
            grown.insert(grown.end(), net.begin(), net.end());
            if (!minimum)
                for (int f = 1; f <= p; ++f)
                    grown.insert(grown.end(), strip[static_cast<size_t>(f - 1)].begin(),
                                 strip[static_cast<size_t>(f - 1)].end());
            nv += p;
        }
        net = grown;
    }
    Na3DNurbsSurface result(ku, kv, nu, nv, net, du, dv, surface.isClosed(1), surface.isClosed(2),
                            true, 0.1);
    if (result.isEmpty()) return false;
    out = result;
    return true;
}

}  // namespace

// Gathers a mask of edges for each usable surface, asks for the offsets once, and replaces the
// geometry of the figures in place. All changed surfaces share one undo step.
void extrudeSurfaceEdgeFigures(CTalvixDoc& doc, const Ask<NaEdgeExtrusionOptions>& ask) {
    NaCommandFrame frame(doc, kExtrudeSurfaceEdges);
    std::vector<int> indices;
    if (!frame.selectParts({kFigNurbsSurface}, indices)) return;
    std::vector<std::pair<Na3DViewNurbsSurface*, int>> candidates;
    bool boneMet = false;
    for (int i : indices) {
        auto* f = dynamic_cast<Na3DViewNurbsSurface*>(frame.figure(i));
        if (!f || !f->surface()) continue;
        if (NaCommandFrame::isBoneBound(f)) {
            boneMet = true;
            continue;
        }
        if (!f->hasPartSelection()) continue;
        int mask = 0;
        const std::vector<int> lines = boundaryLines(f);
        // Only a selected line that is a real edge sets its bit, so a closed direction adds
        // nothing to the mask. Selecting u minimum and v maximum gives 1 + 8 = 9.
        for (int k = 0; k < 4; ++k)
            if (f->isBreakLineSelected(lines[static_cast<size_t>(k)]) &&
                edgeOfLine(f, lines[static_cast<size_t>(k)]) == k)
                mask |= 1 << k;
        if (mask) candidates.emplace_back(f, mask);
    }
    if (candidates.empty()) {
        NaCommandFrame::message(
            boneMet ? kNaBoneMoveMessage
                    : L"この操作は、閉じていない曲面の端を部分選択してから行ってください。");
        return;
    }
    NaEdgeExtrusionOptions options;
    if (ask && !ask(options)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"曲面の縁の押し出し");
    for (const auto& [f, mask] : candidates) {
        Na3DNurbsSurface result;
        // A surface that cannot be extruded is left out before any command is made for it, and the
        // others go on.
        if (!extrudeSurfaceEdges(result, *f->surface(), mask, options.inward, options.upward))
            continue;
        // Both commands are created while the figure still holds its old surface, so they must
        // stay ahead of setGeometry.
        step->add(new Na3DVNSurfaceCPropCommand(f));
        step->add(new NaChangeFigureCommand(f));
        f->setGeometry(new Na3DNurbsSurface(result));
        f->rebindToBone();
    }
    // If no surface could be extruded, step has no commands in it, which is why it is not recorded
    // unconditionally.
    frame.recordUnlessEmpty(step);
}

}  // namespace NaCurveCommands
