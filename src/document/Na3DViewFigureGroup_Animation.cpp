// Animation curves of joint values over the document's animation time, their keys, and the move
// paths of members' control points.
#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaBoneInfPoint.h"
#include "document/NaChangeGroupAnimationDataCommand.h"
#include "document/NaCommandComposite.h"
#include "foundation/Na3DSegment.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace NaCurveSurfaceOps;

namespace {

constexpr double kCurveSpacing = 0.1;

// Keeps the time strictly inside 0..1, so a lookup does not land exactly on an end of the curve.
// The upper bound survives the narrowing to float: 0.9999999 becomes about 0.99999988, still below
// 1.
float clampedTime(double t) {
    return static_cast<float>(std::clamp(t, 1e-7, 0.9999999));
}

// The 2D curve as a 3D curve in the plane z = 0 (same knots, degree and weights).
Na3DNurbsCurve lift(const Na2DNurbsCurve& c) {
    std::vector<Na3DHPoint> points;
    points.reserve(c.getControlPointCount());
    // The homogeneous coordinates go over undivided (x*w, y*w, 0, w), so the lifted curve has the
    // same shape as the plane one, weights included.
    for (const Na2DHPoint& h : c.getHControlPoints()) points.emplace_back(h[0], h[1], 0.0, h[2]);
    return Na3DNurbsCurve(c.getKnots(), points, c.getDegree(), c.isClosed());
}

// The plane curve of a lifted curve's Cartesian x and y, with weights 1.
bool flatten(Na2DNurbsCurve& out, const Na3DNurbsCurve& c) {
    std::vector<Na2DHPoint> points;
    points.reserve(c.getControlPointCount());
    for (int i = 0; i < c.getControlPointCount(); ++i) {
        Na3DPoint p;
        if (!c.getControlPoint(p, i)) return false;
        // Weights end here: a lifted point (2, 4, 0) with weight 2 comes back as (1, 2) with
        // weight 1. A curve with unequal weights therefore changes shape between its control
        // points on the way through `lift` and `flatten`.
        points.emplace_back(p.x, p.y, 1.0);
    }
    return out.setData(c.getKnots(), points, c.getDegree(), false, true, kCurveSpacing);
}

double valueAt(const Na2DNurbsCurve& c, double u, double& x) {
    // The curve's x is the time and its y the joint value. The parameter u is a third quantity
    // that in general equals neither, which is why callers first look u up from the time.
    Na2DPoint p;
    c.getPoint(p, u);
    x = p.x;
    return p.y;
}

// Keeps the control points' x non-decreasing: an inner point outside its neighbours moves to
// their mean, pass after pass, until nothing changes.
void repairMonotone(Na2DNurbsCurve& c) {
    // A time lookup needs a single value per time, hence the ordering of x. The two end points
    // stay put. Example: x = 0, 0.6, 0.4, 1 gives mean(0, 0.4) = 0.2 for the second point; the
    // third then lies between 0.2 and 1, and the next pass changes nothing.
    std::vector<Na2DHPoint> points = c.getHControlPoints();
    const size_t n = points.size();
    bool changed = true;
    for (int pass = 0; changed && pass < 1000; ++pass) {
        changed = false;
        for (size_t i = 1; i + 1 < n; ++i) {
            const double w = points[i][2];
            const double x = points[i][0] / w;
            const double xa = points[i - 1][0] / points[i - 1][2];
            const double xb = points[i + 1][0] / points[i + 1][2];
            if (x < xa || x > xb) {
                const double mean = (xa + xb) / 2;
                // When the neighbours themselves are in the wrong order, a point at their mean
                // still counts as outside. Skipping it keeps `changed` from being set forever by a
                // move that moves nothing.
                if (mean == x) continue;
                // Coordinates are stored multiplied by the weight, so the mean is scaled by w
                // before it is written to component 0.
                points[i].set(mean * w, 0);
                changed = true;
            }
        }
    }
    c.setData(c.getKnots(), points, c.getDegree(), c.isClosed(), true, kCurveSpacing);
}

// Cubic through the keys (time, value): every key time is a knot, so the keys can be read back
// from the curve's distinct knots.
bool cubicThroughKeys(Na3DNurbsCurve& out, const std::vector<double>& times,
                      const std::vector<Na3DPoint>& values) {
    const size_t n = times.size();
    if (n < 2) return false;
    std::vector<Na3DHPoint> q;
    for (const Na3DPoint& v : values) q.emplace_back(v.x, v.y, v.z, 1.0);
    std::vector<Na3DHPoint> cp;
    if (!interpolateCubicControlPoints(cp, times, q, false)) return false;
    // A cubic needs four more knots than control points. With n >= 4 keys this makes n + 6 knots
    // for n + 2 control points; two or three keys make 8 knots for one segment of 4 control
    // points.
    std::vector<double> knots(4, times.front());
    if (n >= 4)
        for (size_t i = 1; i + 1 < n; ++i) knots.push_back(times[i]);
    for (int k = 0; k < 4; ++k) knots.push_back(times.back());
    if (!out.setData(knots, cp, 3, false)) return false;
    // Three keys make one segment through all three: the middle time becomes a knot.
    if (n == 3) insertCurveKnot(out, times[1], 1);
    return true;
}

}  // namespace

// ---- curves and display ranges ----------------------------------------------------------------

void Na3DViewFigureGroup::getAnimationData(const Na2DNurbsCurve*& curve1, float& top1,
                                           float& bottom1, const Na2DNurbsCurve*& curve2,
                                           float& top2, float& bottom2) const {
    curve1 = m_animationCurve1;
    curve2 = m_animationCurve2;
    // Curve 1 alone decides: with it the stored ranges of both values are given, without it both
    // pairs are defaults, even when curve 2 exists.
    if (m_animationCurve1) {
        top1 = m_rangeTop1;
        bottom1 = m_rangeBottom1;
        top2 = m_rangeTop2;
        bottom2 = m_rangeBottom2;
        return;
    }
    const float pi = 3.1415927f;
    // Doubling the present value leaves room beyond it in the default range. A rotation of 2
    // radians gives a = 4, so the range is -pi..4; a rotation of 1 gives a = 2 and the range stays
    // -pi..pi.
    const float a = static_cast<float>(2 * m_value1), b = static_cast<float>(2 * m_value2);
    top1 = 1, bottom1 = 0, top2 = 1, bottom2 = 0;
    switch (m_kind) {
        case 1: top1 = std::max(a, 1.0f), bottom1 = std::min(a, 0.0f); break;
        case 2: top1 = std::max(a, pi), bottom1 = std::min(a, -pi); break;
        case 3: top1 = std::max(a, 10.0f), bottom1 = std::min(a, 0.0f); break;
        case 4:
            top1 = std::max(a, pi), bottom1 = std::min(a, 0.0f);
            top2 = std::max(b, pi), bottom2 = std::min(b, -pi);
            break;
        default: break;
    }
}

void Na3DViewFigureGroup::setAnimationData(Na2DNurbsCurve* curve1, float top1, float bottom1,
                                           Na2DNurbsCurve* curve2, float top2, float bottom2) {
    // The comparison is made slot by slot: a curve handed back in its own slot stays alive. The
    // node's two curves must not be passed in exchanged slots, since each would be deleted before
    // it is stored.
    if (m_animationCurve1 != curve1) delete m_animationCurve1;
    if (m_animationCurve2 != curve2) delete m_animationCurve2;
    m_animationCurve1 = curve1;
    m_animationCurve2 = curve2;
    m_rangeTop1 = top1;
    m_rangeBottom1 = bottom1;
    m_rangeTop2 = top2;
    m_rangeBottom2 = bottom2;
    // Must follow the assignments above, because it reads the new curves and widens the ranges
    // just stored.
    fitAnimationRanges();
    refreshJointFigure();
}

void Na3DViewFigureGroup::fitAnimationRanges() {
    // Ranges only grow here; they do not shrink when a key is lowered. Control points are measured
    // rather than curve points: with positive weights the curve stays within their extent, so the
    // range covers it.
    auto widen = [](const Na2DNurbsCurve* c, float& top, float& bottom) {
        if (!c) return;
        for (const Na2DHPoint& h : c->getHControlPoints()) {
            const float y = static_cast<float>(h[1] / h[2]);
            top = std::max(top, y);
            bottom = std::min(bottom, y);
        }
    };
    widen(m_animationCurve1, m_rangeTop1, m_rangeBottom1);
    widen(m_animationCurve2, m_rangeTop2, m_rangeBottom2);
}

void Na3DViewFigureGroup::makeConstantAnimationCurves(Na2DNurbsCurve& curve1,
                                                      Na2DNurbsCurve& curve2) const {
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<Na2DHPoint> p1, p2;
    for (int i = 0; i < 4; ++i) {
        // Evenly spaced x at 0, 1/3, 2/3, 1 makes x(u) = u, so on these curves the parameter
        // equals the time.
        p1.emplace_back(i / 3.0, m_value1, 1.0);
        p2.emplace_back(i / 3.0, m_value2, 1.0);
    }
    curve1.setData(knots, p1, 3, false, true, kCurveSpacing);
    curve2.setData(knots, p2, 3, false, true, kCurveSpacing);
}

// Finds the time by crossing the curve with the vertical line x = t. Each non-empty knot span is
// tried from several starting parameters, and the first that converges is the answer; u is written
// only on success.
bool Na3DViewFigureGroup::findAnimationCurveParameter(const Na2DNurbsCurve& curve, double& u,
                                                      double t) {
    const int p = curve.getDegree();
    if (p < 1) return false;
    const Na3DNurbsCurve c = lift(curve);
    if (c.isEmpty()) return false;
    double lo = 1e9, hi = -1e9;
    for (const Na2DHPoint& h : curve.getHControlPoints()) {
        const double y = h[1] / h[2];
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    // The line reaches 10 beyond the lowest and highest control point, so its ends do not cut off
    // a crossing.
    const Na3DSegment line(Na3DPoint(t, lo - 10, 0), Na3DPoint(t, hi + 10, 0));
    double bmax[3], bmin[3];
    c.getBoundingBox(bmax[0], bmax[1], bmax[2], bmin[0], bmin[1], bmin[2]);
    // Rejects times outside the curve's x extent before any iteration; the 1e-9 slack keeps times
    // that miss an end by rounding.
    if (t - bmax[0] > 1e-9 || bmin[0] - t > 1e-9) return false;
    if ((lo - 10) - bmax[1] > 1e-9 || bmin[1] - (hi + 10) > 1e-9) return false;
    const std::vector<double>& knots = curve.getKnots();
    const int n = static_cast<int>(knots.size());
    // Walks the spans of the curve's domain and passes repeated knots by. For a single cubic
    // segment with 8 knots, j is only 4, the span from knots[3] to knots[4].
    for (int j = p + 1; j <= n - p - 1; ++j) {
        if (knots[j] <= knots[j - 1]) continue;
        for (int k = 0; k < 2 * p; ++k) {
            // Starting points sit at the middles of 2p equal parts of the span: for a cubic at
            // 1/12, 3/12, up to 11/12.
            const double d = (k + 0.5) / (2 * p);
            double s = (1 - d) * knots[j - 1] + d * knots[j];
            if (!refineCurveLineCrossing(s, c, line)) continue;
            u = s;
            return true;
        }
    }
    return false;
}

// ---- keys -------------------------------------------------------------------------------------

namespace {

// The curve through its points at its distinct knots and the new key, as one cubic: the fallback
// for curves the piecewise insertion cannot handle (degree other than 3, singular systems).
void resampleWithKey(Na2DNurbsCurve& curve, double xKey, double value) {
    // Samples the curve at its distinct knots and works the key in by time, so the rebuilt cubic
    // is parametrised by time. With samples at 0, 0.5, 1 and a key at 0.3 the times become 0, 0.3,
    // 0.5, 1. Detail between the samples is replaced by the interpolation.
    std::vector<double> times;
    std::vector<Na3DPoint> values;
    double last = -1e300;
    bool placed = false;
    for (double k : curve.getKnots()) {
        if (k - last < 1e-9) continue;
        last = k;
        Na2DPoint p;
        if (!curve.getPoint(p, k)) continue;
        // The first sample at or past the key's time settles its place: a sample at the same time
        // takes the new value, otherwise the key goes in before it.
        if (!placed && xKey <= p.x + 1e-9) {
            if (std::fabs(xKey - p.x) > 1e-9) {
                times.push_back(xKey);
                values.emplace_back(xKey, value, 0);
            } else {
                p.y = value;
            }
            placed = true;
        }
        // Drops samples that do not advance in time, so the interpolation gets strictly increasing
        // times.
        if (!times.empty() && p.x <= times.back() + 1e-9) continue;
        times.push_back(p.x);
        values.emplace_back(p.x, p.y, 0);
    }
    // The key lies after every sample and becomes the last one.
    if (!placed) {
        times.push_back(xKey);
        values.emplace_back(xKey, value, 0);
    }
    Na3DNurbsCurve c;
    // If the interpolation fails, the curve keeps its old shape and the key is not set.
    if (!cubicThroughKeys(c, times, values)) return;
    Na2DNurbsCurve result;
    if (flatten(result, c)) curve = result;
}

}  // namespace

void Na3DViewFigureGroup::setAnimationKey(Na2DNurbsCurve& curve, double u, double value) {
    // Three ways to set the key: a key already at u is moved, a cubic is rebuilt only between the
    // neighbouring keys, and anything else is resampled as a whole. All three finish with
    // `repairMonotone`, as each can disturb the order of the times.
    const int p = curve.getDegree();
    if (p < 1) return;
    Na2DPoint at;
    if (!curve.getPoint(at, u)) return;
    // The key's time is the curve's x at u. It is kept apart from u because the rebuilt curve may
    // reach that time at another parameter.
    const double xu = at.x, yu = at.y;
    int h = 0;
    for (double k : curve.getKnots())
        if (std::fabs(k - u) < 1e-4) ++h;

    if (h >= p) {
        // The curve passes through a control point here: it takes the value, its neighbours
        // follow by the same amount.
        std::vector<Na2DHPoint> points = curve.getHControlPoints();
        for (size_t i = 0; i < points.size(); ++i) {
            const double w = points[i][2];
            if (std::fabs(points[i][0] / w - xu) >= NaEpsilon ||
                std::fabs(points[i][1] / w - yu) >= NaEpsilon)
                continue;
            // Shifting both neighbours by the same amount keeps the handles' offsets from the key.
            // The shift is scaled by each weight: a neighbour at y = 0.4 with weight 2 stores 0.8,
            // and delta = 0.3 makes it 1.4, which is y = 0.7.
            const double delta = value - yu;
            points[i].set(value * w, 1);
            if (i > 0) points[i - 1].set(points[i - 1][1] + delta * points[i - 1][2], 1);
            if (i + 1 < points.size())
                points[i + 1].set(points[i + 1][1] + delta * points[i + 1][2], 1);
            curve.setData(curve.getKnots(), points, p, curve.isClosed(), true, kCurveSpacing);
            break;
        }
        repairMonotone(curve);
        return;
    }

    if (p != 3) {
        resampleWithKey(curve, xu, value);
        repairMonotone(curve);
        return;
    }

    Na3DNurbsCurve c = lift(curve);
    // The rebuild interpolates at knots, so u must be one. With h of 1 or 2 it already is, and no
    // insertion is made.
    if (h == 0 && !insertCurveKnot(c, u, 1)) {
        resampleWithKey(curve, xu, value);
        repairMonotone(curve);
        return;
    }
    std::vector<double> knots = c.getKnots();
    const int n = static_cast<int>(knots.size());
    // The key knots: the start, every interior knot repeated p times (first of its run), the end.
    std::vector<int> keys{1};
    for (int i = p + 1; i < n - p - 1;) {
        int run = 1;
        while (i + run < n - p - 1 && std::fabs(knots[i + run] - knots[i]) < NaEpsilon) ++run;
        // A knot repeated p times makes the curve pass through a control point, so the pieces on
        // either side can be rebuilt independently. Knots of lower multiplicity are only samples
        // within a piece.
        if (run >= p) keys.push_back(i);
        i += run;
    }
    keys.push_back(n - p - 1);
    // ka and kb become the nearest key knots before and after u; control points outside this
    // stretch are kept.
    int ka = -1, kb = -1;
    for (int k : keys) {
        if (knots[k] < u - 1e-9) ka = k;
        if (knots[k] > u + 1e-9 && kb < 0) kb = k;
    }
    if (ka < 0 || kb < 0 || kb - ka - p + 2 < 2) {
        resampleWithKey(curve, xu, value);
        repairMonotone(curve);
        return;
    }
    std::vector<double> params;
    std::vector<Na3DHPoint> samples;
    // Starts at the last knot of ka's run and ends at the first of kb's, so each end of the piece
    // is sampled once. At u the new value is used, elsewhere the curve's own point.
    for (int m = ka + p - 1; m <= kb; ++m) {
        Na3DPoint s;
        if (std::fabs(knots[m] - u) < 1e-6)
            s = Na3DPoint(xu, value, 0);
        else if (!c.getPoint(s, knots[m]))
            continue;
        if (!params.empty() && knots[m] - params.back() < 1e-12) continue;
        params.push_back(knots[m]);
        samples.emplace_back(s.x, s.y, 0.0, 1.0);
    }
    std::vector<Na3DHPoint> cp;
    if (samples.size() < 2 || !interpolateCubicControlPoints(cp, params, samples, false)) {
        resampleWithKey(curve, xu, value);
        repairMonotone(curve);
        return;
    }
    // Three samples yield one cubic segment with 4 control points, so the knot at u has no place
    // in it. Example: knots 0 four times, 0.5, 1 four times give ka = 1, kb = 5 and samples at 0,
    // 0.5, 1. Points 0..4 are replaced by 4 new ones, and erasing knots[4] leaves the 8 knots they
    // need.
    const bool twoSpans = samples.size() == 3;
    std::vector<Na3DHPoint> points = c.getHControlPoints();
    // The control point the curve passes through at a key knot has the index of the run's first
    // knot minus one. Both end points of the piece are replaced too, by points interpolated from
    // the same places.
    const int first = ka - 1, last = kb - 1;
    std::vector<Na3DHPoint> rebuilt(points.begin(), points.begin() + first);
    rebuilt.insert(rebuilt.end(), cp.begin(), cp.end());
    rebuilt.insert(rebuilt.end(), points.begin() + last + 1, points.end());
    if (twoSpans) knots.erase(knots.begin() + ka + p);
    Na3DNurbsCurve rc;
    Na2DNurbsCurve result;
    if (!rc.setData(knots, rebuilt, p, false) || !flatten(result, rc)) {
        resampleWithKey(curve, xu, value);
        repairMonotone(curve);
        return;
    }
    // Puts the erased knot back where the rebuilt curve reaches the key's time, so the key remains
    // a knot that later edits can sample. Splitting there does not alter the shape.
    if (twoSpans) {
        double uk = 0;
        if (findAnimationCurveParameter(result, uk, xu)) {
            Na3DNurbsCurve again = lift(result);
            if (insertCurveKnot(again, uk, 1)) flatten(result, again);
        }
    }
    // `curve` is replaced only now, so the fallbacks above still start from the unaltered curve.
    curve = result;
    repairMonotone(curve);
}

void Na3DViewFigureGroup::recordAnimationKeys(NaCommandComposite* composite) {
    if (!m_animationCurve1 && !m_animationCurve2) return;
    if (m_kind < 1 || m_kind > 5) return;
    const double t = clampedTime(s_document ? s_document->m_animationTime : 0.0);
    // A difference smaller than this counts as no change, so posing a joint at its curve's value
    // writes no key.
    const double threshold = m_kind == 4 ? 1e-9 : 1e-6;
    bool recorded = false;
    auto key = [&](Na2DNurbsCurve* c, double value) {
        if (!c) return;
        double u = 0, x = 0;
        if (!findAnimationCurveParameter(*c, u, t)) return;
        if (std::fabs(valueAt(*c, u, x) - value) < threshold) return;
        // Added before the first key is written and at most once, so both curves share one undo
        // record and unchanged curves leave none.
        if (!recorded) {
            composite->add(new NaChangeGroupAnimationDataCommand(this));
            recorded = true;
        }
        setAnimationKey(*c, u, value);
    };
    key(m_animationCurve1, m_value1);
    if (m_kind == 4) key(m_animationCurve2, m_value2);
    if (recorded) {
        fitAnimationRanges();
        refreshJointFigure();
    }
}

bool Na3DViewFigureGroup::animationValuesAt(float t, double& a, double& b) const {
    if (m_kind < 1 || m_kind > 5) return false;
    const double tc = clampedTime(t);
    // A value without a curve keeps its present amount, so a joint with no curves at all still
    // answers true. After a false return a and b may already be overwritten.
    a = m_value1;
    b = m_value2;
    double u = 0, x = 0;
    if (m_animationCurve1) {
        if (!findAnimationCurveParameter(*m_animationCurve1, u, tc)) return false;
        a = valueAt(*m_animationCurve1, u, x);
    }
    if (m_kind == 4 && m_animationCurve2) {
        if (!findAnimationCurveParameter(*m_animationCurve2, u, tc)) return false;
        b = valueAt(*m_animationCurve2, u, x);
    }
    clampToLimits(a, b);
    return true;
}

void Na3DViewFigureGroup::applyAnimationAt(NaCommandComposite* composite, float t) {
    double a = 0, b = 0;
    // Keys are not recorded, since the values come from the curves. The call is made for a joint
    // without curves too, because t also drives the move paths.
    if (animationValuesAt(t, a, b)) setJointValues(composite, a, b, false, t);
}

// ---- move paths -------------------------------------------------------------------------------

Na3DViewFigureGroup::OneFigData* Na3DViewFigureGroup::recordToFill(
    const Na3DViewFigureBase* figure) {
    OneFigData* record = nullptr;
    if (!findFigureData(figure, record)) return nullptr;
    if (!record) {
        record = new OneFigData();
        // The node owns the new record from here on; the pointer stays valid for the caller to
        // fill.
        replaceFigureData(figure, record);
    }
    return record;
}

void Na3DViewFigureGroup::recordMovePathKeys(Na3DViewFigureBase* figure,
                                             const std::vector<Na3DPoint>& displacements,
                                             const std::vector<int>& indices) {
    OneFigData* record = recordToFill(figure);
    if (!record) return;
    if (!record->m_movePaths)
        record->m_movePaths =
            new std::vector<Na3DNurbsCurve*>(static_cast<size_t>(figure->getVertexCount()), nullptr);
    std::vector<Na3DNurbsCurve*>& paths = *record->m_movePaths;
    // Keys go to the node's stored path parameter, not to the document's time, so it must be
    // current before this call.
    const double t = m_pathParameter;
    const size_t count = std::min(displacements.size(), indices.size());
    for (size_t k = 0; k < count; ++k) {
        const int i = indices[k];
        if (i < 0 || static_cast<size_t>(i) >= paths.size()) continue;
        // Points with a bone influence take no move path; `evaluateMovePaths` skips the same ones.
        if (record->m_bonePoints && static_cast<size_t>(i) < record->m_bonePoints->size() &&
            (*record->m_bonePoints)[i])
            continue;
        const Na3DPoint& v = displacements[k];
        const Na3DTMatrix& l = m_unposeMatrix;
        // Only the 3x3 part is applied: a displacement is a direction with length, and the
        // matrix's translation would falsify it.
        const Na3DPoint d(l.get(0, 0) * v.x + l.get(0, 1) * v.y + l.get(0, 2) * v.z,
                          l.get(1, 0) * v.x + l.get(1, 1) * v.y + l.get(1, 2) * v.z,
                          l.get(2, 0) * v.x + l.get(2, 1) * v.y + l.get(2, 2) * v.z);
        std::vector<double> times;
        std::vector<Na3DPoint> values;
        if (Na3DNurbsCurve* path = paths[i]) {
            double last = -1e300;
            // Recovers the keys from the distinct knots, the counterpart of how `cubicThroughKeys`
            // lays them down.
            for (double knot : path->getKnots()) {
                if (knot - last < 1e-12) continue;
                last = knot;
                Na3DPoint pv;
                if (!path->getPoint(pv, knot)) continue;
                times.push_back(knot);
                values.push_back(pv);
            }
            bool merged = false;
            // The displacement adds to what the path already gives at that time. There is no early
            // exit: if two keys both lie within 1e-5 of t, both move.
            for (size_t j = 0; j < times.size(); ++j)
                if (std::fabs(times[j] - t) < 1e-5) {
                    values[j] += d;
                    merged = true;
                }
            if (!merged) {
                // A new key takes the path's present value plus the displacement: 0.2 on the path
                // and 0.1 recorded give 0.3.
                Na3DPoint now;
                path->getPoint(now, t);
                auto at = std::lower_bound(times.begin(), times.end(), t);
                // The position is taken before the insertion, which invalidates the iterator.
                const size_t pos = static_cast<size_t>(at - times.begin());
                times.insert(at, t);
                values.insert(values.begin() + pos, now + d);
            }
        } else if (t < 1e-5) {
            // A first key leaves the other end, or both ends, at zero displacement. With t = 0.4
            // the keys are 0, d, 0 at times 0, 0.4, 1.
            times = {0, 1};
            values = {d, Na3DPoint()};
        } else if (t > 0.99999) {
            times = {0, 1};
            values = {Na3DPoint(), d};
        } else {
            times = {0, t, 1};
            values = {Na3DPoint(), d, Na3DPoint()};
        }
        Na3DNurbsCurve built;
        // On failure the point keeps its previous path, or none, and the loop goes on with the
        // next point.
        if (!cubicThroughKeys(built, times, values)) continue;
        if (times.size() == 2 && t > times.front() + 1e-9 && t < times.back() - 1e-9)
            insertCurveKnot(built, t, 1);
        if (paths[i])
            *paths[i] = built;
        else
            paths[i] = new Na3DNurbsCurve(built);
    }
}

void Na3DViewFigureGroup::evaluateMovePaths(Na3DViewFigureBase* figure,
                                            std::vector<Na3DPoint>& displacements,
                                            const std::vector<int>& indices) {
    // A member without a record gets an empty one even though this only reads. For a figure that
    // is no member, `displacements` is left untouched.
    OneFigData* record = recordToFill(figure);
    if (!record) return;
    // Result k belongs to indices[k]; points that are out of range, bone-influenced or without a
    // path keep the zero set here.
    displacements.assign(indices.size(), Na3DPoint());
    if (!record->m_movePaths) return;
    const Na3DTMatrix& l = m_poseMatrix;
    for (size_t k = 0; k < indices.size(); ++k) {
        const int i = indices[k];
        if (i < 0 || static_cast<size_t>(i) >= record->m_movePaths->size()) continue;
        if (record->m_bonePoints && static_cast<size_t>(i) < record->m_bonePoints->size() &&
            (*record->m_bonePoints)[i])
            continue;
        const Na3DNurbsCurve* path = (*record->m_movePaths)[i];
        Na3DPoint v;
        if (!path || !path->getPoint(v, m_pathParameter)) continue;
        // The pose matrix turns the stored local displacement to the joint's present orientation,
        // again without translation.
        displacements[k] = Na3DPoint(l.get(0, 0) * v.x + l.get(0, 1) * v.y + l.get(0, 2) * v.z,
                                     l.get(1, 0) * v.x + l.get(1, 1) * v.y + l.get(1, 2) * v.z,
                                     l.get(2, 0) * v.x + l.get(2, 1) * v.y + l.get(2, 2) * v.z);
    }
}
