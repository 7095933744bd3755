// Curve join at partly selected end break points: a splice where the ends meet, a bridging
// Bézier span where they do not.
#include <algorithm>
#include <cmath>

#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "commands/NaJoinedFigure.h"
#include "commands/NaNurbsFrame.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaCurveCommands {

namespace {

// Whether two control points agree within NaEpsilon: the weights as they stand, the weighted
// coordinates within NaEpsilon as it stands for curves of the given size.
bool equalH(const Na3DHPoint& a, const Na3DHPoint& b, double size) {
    // Homogeneous points are compared, so two ends at one place with different weights count as
    // apart: (2,0,0,1) and (4,0,0,2) get a bridge, not a splice.
    const double length = naLengthTolerance(NaEpsilon, size);
    for (unsigned i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > (i < 3 ? length : NaEpsilon)) return false;
    return true;
}

// Divides by the weight, so p[3] must not be zero.
Na3DPoint cartesian(const Na3DHPoint& p) {
    return Na3DPoint(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}

}  // namespace

// Appends the degree - 1 inner control points of a Bézier span from e to g, where p is the point
// before e and q the point after g. The caller already has e at the back of out and adds g
// afterwards. The degree must be at least 3, because h1 and h2 are both pushed whatever it is.
void appendBridge(std::vector<Na3DHPoint>& out, const Na3DHPoint& p, const Na3DHPoint& e,
                  const Na3DHPoint& g, const Na3DHPoint& q, int degree) {
    const Na3DPoint E = cartesian(e), P = cartesian(p), G = cartesian(g), Q = cartesian(q);
    // For ends 6 apart d is 3, so each handle reaches 3 units into the gap from its own end, in
    // line with the last leg of the curve there.
    const double d = 0.5 * (E - G).length();
    // The end tangents at half the gap's length; a tangent without a direction adds nothing.
    const Na3DPoint tE = naWithLength(E - P, d, d), tG = naWithLength(G - Q, d, d);
    // A shift of a weighted point has to be multiplied by its weight. h1 then lies at E + tE and
    // keeps the weight of e.
    const Na3DHPoint h1 = e + Na3DHPoint(e[3] * tE.x, e[3] * tE.y, e[3] * tE.z, 0);
    const Na3DHPoint h2 = g + Na3DHPoint(g[3] * tG.x, g[3] * tG.y, g[3] * tG.z, 0);
    out.push_back(h1);
    // Degree 3 adds nothing here. Degree 5 adds points at 1/3 and 2/3 of the way from h1 to h2,
    // four inner points in all.
    for (int j = 1; j <= degree - 3; ++j)
        out.push_back(h1 + (h2 - h1) * (double(j) / (degree - 2)));
    out.push_back(h2);
}

namespace {

// Raises both curves to one degree N, then strings their control points and knots together. joined
// is written only on success.
bool joinInFrame(Na3DNurbsCurve& joined, const Na3DNurbsCurve& curveA, bool startOfA,
                 const Na3DNurbsCurve& curveB, bool startOfB) {
    if (curveA.isEmpty() || curveB.isEmpty() || curveA.isClosed() || curveB.isClosed())
        return false;
    // At least 3, so that a bridge has an inner point for the tangent at each end. Degrees 2 and 5
    // give 5, two straight lines give 3.
    const int N = std::max({3, curveA.getDegree(), curveB.getDegree()});
    Na3DNurbsCurve A = curveA, B = curveB;
    if (A.getDegree() < N && !NaCurveSurfaceOps::elevateCurveDegree(A, N - A.getDegree()))
        return false;
    if (B.getDegree() < N && !NaCurveSurfaceOps::elevateCurveDegree(B, N - B.getDegree()))
        return false;
    // F comes first, S second; which of them runs backwards follows from the chosen ends.
    const bool bReversedSecond = !startOfA && !startOfB;  // A, then B reversed
    const bool bReversedFirst = startOfA && startOfB;     // B reversed, then A
    // Two ends give A, then B reversed; two starts give B reversed, then A; a mixed choice needs
    // no reversal. In all four cases the joint lies at the back of pf and the front of ps.
    const bool aFirst = !startOfA;                        // end of A: A comes first
    const Na3DNurbsCurve& F = aFirst ? A : B;
    const Na3DNurbsCurve& S = aFirst ? B : A;
    std::vector<Na3DHPoint> pf = F.getHControlPoints(), ps = S.getHControlPoints();
    if (bReversedFirst) std::reverse(pf.begin(), pf.end());
    if (bReversedSecond) std::reverse(ps.begin(), ps.end());
    // The bridge reads the last point but one of pf and the second of ps.
    if (pf.size() < 2 || ps.size() < 2) return false;

    const bool splice = equalH(pf.back(), ps.front(), naCurvesControlExtent({&A, &B}));
    std::vector<Na3DHPoint> points = pf;
    if (splice) {
        // The shared point is kept once, as pf has it.
        points.insert(points.end(), ps.begin() + 1, ps.end());
    } else {
        appendBridge(points, pf[pf.size() - 2], pf.back(), ps.front(), ps[1], N);
        points.insert(points.end(), ps.begin(), ps.end());
    }

    std::vector<double> knots;
    // Reversed knots are read backwards and subtracted from a constant, so they still rise.
    // 0,0,0,0,2,2,2,2 becomes -2,-2,-2,-2,0,0,0,0 for a splice and 0,0,0,0,2,2,2,2 for a bridge.
    if (bReversedFirst) {
        const std::vector<double>& K = B.getKnots();
        const int m = static_cast<int>(K.size());
        for (int k = m - 1; k >= 0; --k)
            knots.push_back((splice ? K[0] : K[static_cast<size_t>(m - 1)]) -
                            K[static_cast<size_t>(k)]);
    } else {
        knots = F.getKnots();
    }
    // A clamped end has N + 1 equal knots, but the joint inside the new curve may have only N, so
    // one goes. t0 is the parameter of the joint.
    knots.pop_back();
    const double t0 = knots.back();
    const std::vector<double>& KS = S.getKnots();
    const int mS = static_cast<int>(KS.size());
    auto ks = [&KS](int i) { return KS[static_cast<size_t>(i)]; };
    if (!bReversedSecond) {
        // For a splice, F has already given the knots of the joint, so S adds those past index N,
        // one for each of its control points. A bridge takes up t0 to t0 + 1, and S follows from
        // its second knot. Either way the total is points + N + 1.
        if (splice)
            for (int i = N + 1; i < mS; ++i) knots.push_back(ks(i) + t0 - ks(N));
        else
            for (int i = 1; i < mS; ++i) knots.push_back(ks(i) + (t0 + 1) - ks(1));
    } else {
        // The same two cases with S read from its end. With N = 3, t0 = 1 and knots
        // 0,0,0,0,3,3,3,3 the splice appends 4 four times; the bridge appends 2 three times, then
        // 5 four times.
        if (splice)
            for (int k = mS - N - 2; k >= 0; --k) knots.push_back(t0 + ks(mS - N - 1) - ks(k));
        else
            for (int k = mS - 2; k >= 0; --k) knots.push_back(t0 + 1 + ks(mS - 2) - ks(k));
    }
    Na3DNurbsCurve result(knots, points, N, false, true, 0.1);
    if (result.isEmpty()) return false;
    joined = result;
    return true;
}

}  // namespace

// Both curves take the same factor f, or their ends would drift apart; the result goes back by 1 /
// f.
bool joinCurves(Na3DNurbsCurve& joined, const Na3DNurbsCurve& curveA, bool startOfA,
                const Na3DNurbsCurve& curveB, bool startOfB) {
    // Worked on as curves of 1 to 1024 units.
    const double f = naCurvesFrameScale({&curveA, &curveB});
    if (f == 1) return joinInFrame(joined, curveA, startOfA, curveB, startOfB);
    Na3DNurbsCurve out;
    if (!joinInFrame(out, naScaled(curveA, f), startOfA, naScaled(curveB, f), startOfB))
        return false;
    joined = naScaled(out, 1 / f);
    return true;
}

void joinCurveFigures(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kJoinCurves);
    std::vector<int> indices;
    if (!frame.selectParts({kFigNurbsCurve}, indices)) return;
    // The candidates come from the whole list, hidden figures included.
    struct Candidate {
        int index;
        bool start;
    };
    std::vector<Candidate> candidates;
    // Only chooses the message when fewer than two candidates turn up; it does not stop a join of
    // two others.
    bool boneMet = false;
    for (int i = 0; i < frame.figureCount(); ++i) {
        auto* c = dynamic_cast<Na3DViewNurbsCurve*>(frame.figure(i));
        if (!c || !c->curve() || c->curve()->isClosed()) continue;
        if (NaCommandFrame::isBoneBound(c)) {
            boneMet = true;
            continue;
        }
        if (!c->hasPartSelection()) continue;
        const int L = c->getBreakPointCount();
        // A curve gives at most one candidate, its start winning when both ends are selected, so
        // it is never joined to itself.
        if (c->isBreakPointSelected(0))
            candidates.push_back({i, true});
        else if (L > 0 && c->isBreakPointSelected(L - 1))
            candidates.push_back({i, false});
    }
    if (candidates.size() < 2) {
        NaCommandFrame::message(boneMet ? kNaBoneVertexMessage
                                        : L"この操作は、開いた二つの曲線の端点を部分選択してから"
                                          L"行ってください。");
        return;
    }
    // The first two candidates in list order are joined. The static_cast holds because the loop
    // kept only indices that passed the dynamic_cast.
    auto* a = static_cast<Na3DViewNurbsCurve*>(frame.figure(candidates[0].index));
    auto* b = static_cast<Na3DViewNurbsCurve*>(frame.figure(candidates[1].index));
    Na3DNurbsCurve joined;
    frame.beginUpdate();
    // Degenerate sources that give no valid curve stay as they are.
    if (!joinCurves(joined, *a->curve(), candidates[0].start, *b->curve(), candidates[1].start))
        return;
    replaceByJoinedFigure(frame, a, candidates[0].index, b, candidates[1].index, joined,
                          L"曲線の連結");
    frame.endUpdate();
}

}  // namespace NaCurveCommands
