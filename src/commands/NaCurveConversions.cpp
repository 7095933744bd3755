// Conversions between straight and circular figures, NURBS curves and surfaces, polylines and
// triangle meshes; the availability of the curve and surface menu.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/nurbs/NaSurfaceTexMapping.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTriangleTexCoords.h"
#include "mesh/NaPointWeld.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaKnotBasis.h"

namespace NaCurveCommands {

// ---- availability -----------------------------------------------------------------------------

const std::vector<NaCurveMenuItem>& curveMenuItems() {
    using R = NaCurveMenuRule;
    // Lookup is by id and stops at the first match, so an id must stand here once: a second entry
    // would have no effect. A command whose id is absent gets no answer from
    // curveCommandEnabled().
    static const std::vector<NaCurveMenuItem> items = {
        {33079, R::Curves},           {33100, R::Curves},           {33102, R::Curves},
        {33140, R::Curves},           {33093, R::Curves},           {33080, R::Surfaces},
        {33099, R::Surfaces},         {33113, R::Surfaces},         {33141, R::Surfaces},
        {33094, R::Surfaces},         {33095, R::Surfaces},         {33098, R::Surfaces},
        {33097, R::Surfaces},         {33075, R::PolyLines},        {33086, R::CurvesOrSurfaces},
        {33088, R::CurvesOrSurfaces}, {33096, R::CurvesOrSurfaces}, {33108, R::CurvesOrSurfaces},
        {33114, R::CurvesOrSurfaces}, {33167, R::CurvesOrSurfaces}, {33139, R::CurvesOrSurfaces},
        {33162, R::CurvesOrSurfaces}, {33166, R::CurvesOrSurfaces},
    };
    return items;
}

// The return value says whether the id is in the table, not whether the command is available; that
// goes into `enabled`, which is left unwritten for an unknown id. `shown` is indexed by figure
// type and must reach every kFig index used below.
bool curveCommandEnabled(unsigned id, const int* shown, bool& enabled) {
    for (const NaCurveMenuItem& item : curveMenuItems()) {
        if (item.id != id) continue;
        long sum = 0;
        switch (item.rule) {
            case NaCurveMenuRule::PolyLines:
                sum = long(shown[kFigPolyline]) + shown[kFigSegment] + shown[kFigArc];
                break;
            case NaCurveMenuRule::Curves:
                sum = shown[kFigNurbsCurve];
                break;
            case NaCurveMenuRule::Surfaces:
                sum = shown[kFigNurbsSurface];
                break;
            case NaCurveMenuRule::CurvesOrSurfaces:
                // Either kind is enough: with 0 curves and 2 surfaces the sum is 2 and the command
                // is enabled.
                sum = long(shown[kFigNurbsCurve]) + shown[kFigNurbsSurface];
                break;
        }
        enabled = sum != 0;
        return true;
    }
    return false;
}

// ---- curves from polylines, segments and arcs
// ----------------------------------------------------

namespace {

// Weight 1 on every point makes the resulting curves non-rational, and lets x, y and z go in
// without being multiplied by the weight.
std::vector<Na3DHPoint> homogeneous(const std::vector<Na3DPoint>& points) {
    std::vector<Na3DHPoint> out;
    out.reserve(points.size());
    for (const Na3DPoint& p : points) out.emplace_back(p.x, p.y, p.z, 1.0);
    return out;
}

// The point a third of the way from a to b, so the argument order matters: for a = 0 and b = 3,
// third(a, b) is 1 and third(b, a) is 2.
Na3DPoint third(const Na3DPoint& a, const Na3DPoint& b) {
    return (a * 2.0 + b) * (1.0 / 3.0);
}

// The vertices as control points, knots first uniform (then spaced at least 0.1 apart), then
// following the lengths of the spans that gives.
bool controlPointCurve(Na3DNurbsCurve& out, std::vector<Na3DPoint> P, bool closed) {
    // A cubic needs four control points when open and three here when closed, so short chains are
    // filled up. Two points get evenly spaced points between them. Three open points are raised
    // from a quadratic to a cubic Bézier, which keeps the same parabola: 0, 3, 0 becomes 0, 2, 2,
    // 0.
    if (closed && P.size() == 2) {
        P = {P[0], (P[0] + P[1]) * 0.5, P[1]};
    } else if (!closed && P.size() == 2) {
        P = {P[0], third(P[0], P[1]), third(P[1], P[0]), P[1]};
    } else if (!closed && P.size() == 3) {
        P = {P[0], third(P[1], P[0]), third(P[1], P[2]), P[2]};
    }
    const int n = static_cast<int>(P.size());
    // After the filling only chains of no or one vertex are this short. An open chain now has n >=
    // 4, so the division by n - 3 below is never by zero.
    if (n < 3) return false;
    std::vector<double> knots;
    if (closed) {
        // A closed cubic takes n + 7 knots, the extra ones extending the range by three intervals
        // at each end.
        for (int l = 0; l <= n + 6; ++l) knots.push_back(double(l) / (n + 6));
    } else {
        knots = {0, 0, 0};
        // An open cubic takes n + 4 knots with each end value four times. For n = 5 this gives 0,
        // 0, 0, 0, 0.5, 1, 1, 1, 1.
        for (int l = 0; l <= n - 3; ++l) knots.push_back(double(l) / (n - 3));
        knots.insert(knots.end(), {1, 1, 1});
    }
    const std::vector<Na3DHPoint> H = homogeneous(P);
    Na3DNurbsCurve curve(knots, H, 3, closed, true, 0.1);
    if (curve.isEmpty()) return false;
    std::vector<double> second;
    if (!closed) {
        // The lengths are measured between curve points at neighbouring knots, read from the curve
        // because its constructor may have respaced the knots passed in. k[3] is the start of the
        // range and k[n] its end.
        const std::vector<double>& k = curve.getKnots();
        second = {0, 0, 0, 0};
        Na3DPoint previous;
        if (!curve.getPoint(previous, k[3])) return false;
        double sum = 0;
        for (int i = 4; i <= n; ++i) {
            Na3DPoint next;
            if (!curve.getPoint(next, k[static_cast<size_t>(i)])) return false;
            sum += (next - previous).length();
            second.push_back(sum);
            previous = next;
        }
        // With the last sum pushed in the loop this makes the end value fourfold, matching the
        // four zeros at the start; the count stays n + 4.
        second.insert(second.end(), {sum, sum, sum});
    } else {
        // Closed spans use the control polygon instead of curve points: span i gets the length of
        // the edge from vertex i + 1 to vertex i + 2, wrapped round.
        auto D = [&](int i) {
            const int a = (i + 1) % n, b = (i + 2) % n;
            return (P[static_cast<size_t>(b)] - P[static_cast<size_t>(a)]).length();
        };
        double sum = 0;
        second = {0};
        // The three intervals before the range repeat the last three inside it, and the three
        // after repeat the first three. Without that the knots would not be periodic and the curve
        // would not join smoothly at the seam. For n = 4 the spans run 1, 2, 3, then 0 to 3, then
        // 0, 1, 2, giving 11 knots.
        for (int i : {n - 3, n - 2, n - 1}) second.push_back(sum += D(i));
        for (int i = 0; i < n; ++i) second.push_back(sum += D(i));
        for (int i : {0, 1, 2}) second.push_back(sum += D(i));
    }
    // Chord lengths that collapse every span leave the uniform knots in place.
    curve.setData(second, H, 3, closed);
    // `out` is assigned only once everything has succeeded, so a false return leaves the caller's
    // curve unchanged.
    out = curve;
    return true;
}

// Every edge of the chain traced straight by one cubic span.
bool exactShapeCurve(Na3DNurbsCurve& out, const std::vector<Na3DPoint>& P, bool closed) {
    const int n = static_cast<int>(P.size());
    if (n < 2 || (closed && n < 2)) return false;
    std::vector<Na3DPoint> points;
    std::vector<double> knots;
    if (!closed) {
        // Each edge contributes its start and its two third points, and the last vertex closes the
        // list, giving 3(n - 1) + 1 control points. The thirds keep each span straight and evenly
        // parameterised.
        for (int i = 0; i + 1 < n; ++i) {
            const Na3DPoint& a = P[static_cast<size_t>(i)];
            const Na3DPoint& b = P[static_cast<size_t>(i + 1)];
            points.insert(points.end(), {a, third(a, b), third(b, a)});
        }
        points.push_back(P.back());
        knots = {0, 0, 0, 0};
        // Triple inner knots make the cubic pass through each vertex and allow a sharp corner
        // there. For n = 3 the knots are 0 four times, 0.5 three times and 1 four times: 11 for 7
        // control points.
        for (int l = 1; l <= n - 2; ++l) knots.insert(knots.end(), 3, double(l) / (n - 1));
        knots.insert(knots.end(), {1, 1, 1, 1});
    } else {
        for (int i = 0; i < n; ++i) {
            const Na3DPoint& a = P[static_cast<size_t>(i)];
            const Na3DPoint& b = P[static_cast<size_t>((i + 1) % n)];
            // Here the vertex ends its group of three, because with triple knots from the first
            // one on the curve passes through control points 2, 5, 8 and so on. The curve
            // therefore starts at the second vertex of the chain.
            points.insert(points.end(), {third(a, b), third(b, a), b});
        }
        // A closed chain has 3n control points and needs 3n + 7 knots: n + 2 triples and one
        // single. For n = 3 that is 0, 0.25, 0.5, 0.75 and 1 three times each, then 1.25, which
        // makes 16.
        for (int l = 0; l <= n + 1; ++l) knots.insert(knots.end(), 3, 0.25 * l);
        knots.push_back(0.25 * (n + 2));
    }
    Na3DNurbsCurve curve(knots, homogeneous(points), 3, closed, true, 0.1);
    if (curve.isEmpty()) return false;
    out = curve;
    return true;
}

// Ends a conversion: the originals of the figures made are erased in the step that added them;
// where nothing was made no step is recorded.
void finishReplacement(NaCommandFrame& frame, NaCommandComposite* step,
                       const std::vector<int>& replaced) {
    if (replaced.empty()) {
        delete step;
    } else {
        step->add(frame.erase(replaced));
        frame.record(step);
    }
    // Runs on both paths, since the callers have already called beginUpdate() and it must be
    // balanced even when nothing was converted.
    frame.endUpdate();
}

}  // namespace

// A single cubic Bézier span with control points at 0, 1/3, 2/3 and 1 of the segment, so equal
// parameter steps give equal distances along the line.
Na3DNurbsCurve curveFromSegment(const Na3DPoint& a, const Na3DPoint& b) {
    return Na3DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 1}, homogeneous({a, third(a, b), third(b, a), b}),
                          3, false);
}

// Mode 0 takes the vertices as control points, 1 interpolates them, 2 keeps the edges straight and
// 3 fits within options.tolerance, which no other mode reads. Any other mode returns false.
// `curve` is written only on success.
bool curveFromChain(Na3DNurbsCurve& curve, const std::vector<Na3DPoint>& vertices, bool closed,
                    const NaCurveFromPLineOptions& options) {
    switch (options.mode) {
        case 0:
            return controlPointCurve(curve, vertices, closed);
        case 1: {
            std::vector<Na3DPoint> P = vertices;
            // Two-point chains are filled up as in controlPointCurve(), but three open points pass
            // unchanged: moving the middle one to the thirds would make the interpolation miss the
            // original vertex.
            if (closed && P.size() == 2)
                P = {P[0], (P[0] + P[1]) * 0.5, P[1]};
            else if (!closed && P.size() == 2)
                P = {P[0], third(P[0], P[1]), third(P[1], P[0]), P[1]};
            Na3DNurbsCurve made;
            if (!NaCurveSurfaceOps::makeInterpolatingCurve(made, P, closed) || made.isEmpty())
                return false;
            curve = made;
            return true;
        }
        case 2:
            return exactShapeCurve(curve, vertices, closed);
        case 3: {
            Na3DNurbsCurve made;
            if (!NaCurveSurfaceOps::makeCurveFromPoints(made, vertices, closed,
                                                        options.tolerance) ||
                made.isEmpty())
                return false;
            curve = made;
            return true;
        }
        default:
            return false;
    }
}

void polyLineChains(std::vector<std::vector<Na3DPoint>>& out, std::vector<bool>& closedOut,
                    const NaPolyLine& polyline) {
    // Results are appended, and `out` and `closedOut` stay parallel: one entry in each for every
    // chain that is not empty.
    std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
    polyline.getConnectedChains(chains);
    for (const auto& chain : chains) {
        if (chain.empty()) continue;
        std::vector<Na3DSegment> s;
        for (const auto& it : chain) s.push_back(it.getSegment().first);
        // The vertices follow the direction of the segments, whichever end the chain is listed
        // from.
        if (s.size() >= 2 && !(s[0].getPoint1() == s[1].getPoint0()))
            std::reverse(s.begin(), s.end());
        // Only the first two segments decide the direction. Listed as B-C, A-B, the end C differs
        // from the start A, so the list was reversed and the vertices come out as A, B, C.
        std::vector<Na3DPoint> vertices;
        for (const Na3DSegment& seg : s) vertices.push_back(seg.getPoint0());
        // A closed chain does not repeat its first vertex: three segments give three vertices when
        // closed and four when open. A lone segment with equal ends becomes a closed chain of one
        // vertex, which modes 0 and 2 refuse.
        const bool closed = s.back().getPoint1() == vertices.front();
        if (!closed) vertices.push_back(s.back().getPoint1());
        out.push_back(std::move(vertices));
        closedOut.push_back(closed);
    }
}

void curveFromPolyLines(CTalvixDoc& doc, const Ask<NaCurveFromPLineOptions>& ask) {
    NaCommandFrame frame(doc, kCurveFromPolyLine);
    std::vector<int> indices;
    NaCommandSelection request;
    // Every curve kind but the curve itself, in the prompt's order.
    static constexpr std::array<NaFigureType, 3> kConverted = {kFigPolyline, kFigSegment, kFigArc};
    static_assert(listsExactly(
        kConverted, [](NaFigureType t) { return isCurveFigureType(t) && t != kFigNurbsCurve; }));
    request.types.assign(kConverted.begin(), kConverted.end());
    if (!frame.select(request, indices) || !frame.dropBoneBound(indices)) return;
    // The limits start inverted so that the first polyline's box replaces them. The first three
    // values of b feed the maxima and the last three the minima.
    double lo[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    double hi[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    bool anyPolyLine = false;
    for (int i : indices) {
        auto* p = dynamic_cast<Na3DViewPolyLine*>(frame.figure(i));
        if (!p) continue;
        anyPolyLine = true;
        double b[6];
        p->polyline().getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int a = 0; a < 3; ++a) {
            hi[a] = std::max(hi[a], b[a]);
            lo[a] = std::min(lo[a], b[a + 3]);
        }
    }
    NaCurveFromPLineOptions options;
    // The default tolerance is a twentieth of the longest side of the common box: 0.5 for
    // polylines spanning 10 by 4 by 2. With no polyline selected the limits are still inverted and
    // the value means nothing, but segments and arcs do not read it.
    options.tolerance = 0.05 * std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // Segments and arcs convert without options, so the dialog appears only when a polyline is
    // among them. Cancelling returns before beginUpdate() and before anything is allocated.
    if (anyPolyLine && ask && !ask(options)) return;

    frame.beginUpdate(true);
    auto* step = new NaCommandComposite(L"ポリラインから曲線の作成");
    auto* add = new NaAddCommand(&doc);
    // The additions go into the step before the erasure that finishReplacement() appends, and
    // `add` is filled through this pointer while the step already holds it.
    step->add(add);
    std::vector<int> replaced;
    for (int i : indices) {
        Na3DViewFigureBase* f = frame.figure(i);
        std::vector<Na3DNurbsCurve> made;
        float radius = 0.0f;
        bool complete = true;
        if (auto* s = dynamic_cast<Na3DViewSegment*>(f)) {
            made.push_back(curveFromSegment(s->segment().getPoint0(), s->segment().getPoint1()));
        } else if (auto* a = dynamic_cast<Na3DViewArc*>(f)) {
            const Na3DArc& arc = a->arc();
            Na3DNurbsCurve curve;
            complete = NaCurveSurfaceOps::makeArcCurve(curve, arc.getCenter(), arc.getNormal(),
                                                       arc.getStartVector(), arc.getAngle()) &&
                       !curve.isEmpty();
            if (complete) made.push_back(curve);
        } else if (auto* p = dynamic_cast<Na3DViewPolyLine*>(f)) {
            radius = p->getRadius();
            std::vector<std::vector<Na3DPoint>> chains;
            std::vector<bool> closed;
            polyLineChains(chains, closed, p->polyline());
            // One polyline can hold several chains and so make several curves. The loop stops at
            // the first chain that fails, because the figure is then kept whole and the curves
            // already made are dropped.
            for (size_t c = 0; c < chains.size() && complete; ++c) {
                Na3DNurbsCurve curve;
                complete = curveFromChain(curve, chains[c], closed[c], options);
                if (complete) made.push_back(curve);
            }
        }
        // A figure that does not convert in full stays as it is: erasing it would lose the part
        // that made no curve.
        if (!complete || made.empty()) continue;
        for (const Na3DNurbsCurve& curve : made) {
            auto* figure = new Na3DViewNurbsCurve(new Na3DNurbsCurve(curve), f->getMaterial());
            // Only polylines have a radius to pass on; curves from segments and arcs get 0.
            figure->m_renderRadius = radius;
            figure->setSelected(true);
            frame.append(add, figure, f->getGroup());
        }
        // Originals are only noted here and erased together after the loop, so nothing is removed
        // while `indices` is still being read.
        replaced.push_back(i);
    }
    finishReplacement(frame, step, replaced);
}

// ---- polylines from curves
// ------------------------------------------------------------------------

std::vector<Na3DPoint> sampleCurve(const Na3DNurbsCurve& curve, int divisions) {
    std::vector<Na3DPoint> out;
    const std::vector<double>& k = curve.getKnots();
    const int p = curve.getDegree();
    const int m = static_cast<int>(k.size());
    // At least 2p + 2 knots are needed for one span within the range. Anything less, or fewer than
    // one division, gives an empty result.
    if (curve.isEmpty() || divisions < 1 || m < 2 * p + 2) return out;
    for (int i = p + 1; i <= m - p - 1; ++i) {
        const double a = k[static_cast<size_t>(i - 1)], b = k[static_cast<size_t>(i)];
        // Neighbouring spans share a knot, so every span but the last stops one step short and the
        // shared point is sampled once. Two spans with 4 divisions give 4 + 5 = 9 points. A
        // repeated knot makes an empty span whose samples all coincide.
        const int last = i == m - p - 1 ? divisions : divisions - 1;
        for (int j = 0; j <= last; ++j) {
            Na3DPoint point;
            // A parameter that cannot be evaluated is left out, and a polyline built from the
            // result then joins the points on either side of it.
            if (curve.getPoint(point, a + j * (b - a) / divisions)) out.push_back(point);
        }
    }
    return out;
}

void polyLinesFromCurves(CTalvixDoc& doc, const Ask<NaCurveDivisionOptions>& ask) {
    NaCommandFrame frame(doc, kPolyLineFromCurve);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigNurbsCurve};
    if (!frame.select(request, indices) || !frame.dropBoneBound(indices)) return;
    NaCurveDivisionOptions options;
    // The first selected curve supplies the default for all. The unchecked cast relies on the
    // request having admitted NURBS curves only, and front() on a successful selection not being
    // empty.
    options.divisions =
        static_cast<Na3DViewNurbsCurve*>(frame.figure(indices.front()))->m_divisions;
    if (ask && !ask(options)) return;
    // sampleCurve() returns nothing below one division, so smaller entries are raised to 1.
    const int d = std::max(1, options.divisions);

    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"曲線からポリラインの作成");
    auto* add = new NaAddCommand(&doc);
    step->add(add);
    std::vector<int> replaced;
    for (int i : indices) {
        auto* c = dynamic_cast<Na3DViewNurbsCurve*>(frame.figure(i));
        if (!c || !c->curve()) continue;
        const std::vector<Na3DPoint> points = sampleCurve(*c->curve(), d);
        auto polyline = std::make_unique<NaPolyLine>();
        // Starting at the second point means that fewer than two samples add no segment, and the
        // count test below then keeps the curve.
        for (size_t k = 1; k < points.size(); ++k)
            polyline->addSegment(Na3DSegment(points[k - 1], points[k]), 0);
        // A curve with nothing to sample (empty geometry) stays as it is.
        if (polyline->getSegmentCount() == 0) continue;
        auto* f = new Na3DViewPolyLine;
        f->setRadius(c->m_renderRadius);
        // The raw pointer is handed over only now; until here the unique_ptr frees the polyline
        // when a curve is skipped.
        f->setGeometry(polyline.release());
        f->setMaterial(c->getMaterial());
        f->setSelected(true);
        frame.append(add, f, c->getGroup());
        replaced.push_back(i);
    }
    finishReplacement(frame, step, replaced);
}

// ---- meshes from surfaces
// -------------------------------------------------------------------------

std::vector<double> surfaceSamples(const Na3DNurbsSurface& surface, int dir, int divisions) {
    std::vector<double> out;
    const std::vector<double>& k = surface.getKnots(dir);
    const int p = surface.getDegree(dir);
    const int m = static_cast<int>(k.size());
    if (surface.isEmpty() || divisions < 1 || m < 2 * p + 2) return out;
    // Spans are walked as in sampleCurve(), but parameters are returned instead of points, so that
    // both directions can be combined into a grid. They never decrease, and a repeated knot yields
    // equal neighbours.
    for (int i = p + 1; i <= m - p - 1; ++i) {
        const double a = k[static_cast<size_t>(i - 1)], b = k[static_cast<size_t>(i)];
        const int last = i == m - p - 1 ? divisions : divisions - 1;
        for (int j = 0; j <= last; ++j) out.push_back(a + j * (b - a) / divisions);
    }
    return out;
}

namespace {

// The grid of an untrimmed surface: two triangles a cell, rows along u. Grid points whose
// evaluation fails take no part; their triangles are left out.
bool meshOfGrid(NaTPolyMesh& solid, std::vector<Na3DViewTPolyMesh::TexList*>& textures,
                const Na3DViewNurbsSurface& figure, const NaSurfaceDivisionOptions& options) {
    const Na3DNurbsSurface& s = *figure.surface();
    const std::vector<double> us = surfaceSamples(s, 1, std::max(1, options.divisionsU));
    const std::vector<double> vs = surfaceSamples(s, 2, std::max(1, options.divisionsV));
    const size_t W = us.size(), H = vs.size();
    // Leaving here comes before any texture list is allocated, so the caller can skip the surface
    // with nothing to free.
    if (W < 2 || H < 2) return false;
    double u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 2);
    // Parameters are scaled to 0..1 for texturing. A range without extent gets the factor 0, which
    // avoids a division by zero and leaves the coordinate at the mapping's offset.
    const double su = u1 - u0 > 0 ? 1.0 / (u1 - u0) : 0.0;
    const double sv = v1 - v0 > 0 ? 1.0 / (v1 - v0) : 0.0;
    std::vector<Na3DPoint> grid(W * H);
    std::vector<char> valid(W * H, 0);
    for (size_t r = 0; r < H; ++r)
        for (size_t c = 0; c < W; ++c)
            valid[r * W + c] = s.getPoint(grid[r * W + c], us[c], vs[r]) ? 1 : 0;
    // Indexed by channel like `textures`: a channel without a mapping stays null in both and gets
    // no records.
    std::vector<const NaSurfaceTexMapping*> maps(textures.size(), nullptr);
    for (size_t ch = 0; ch < textures.size(); ++ch) {
        maps[ch] = figure.getTexture(static_cast<int>(ch));
        if (maps[ch]) textures[ch] = new Na3DViewTPolyMesh::TexList;
    }
    // A grid index gives column a % W and row a / W, so with W = 5 index 13 is column 3 of row 2.
    // It must be called once for each accepted triangle, in order, so that record t of a channel
    // belongs to triangle t.
    auto texCoords = [&](size_t a, size_t b, size_t c) {
        for (size_t ch = 0; ch < maps.size(); ++ch) {
            const NaSurfaceTexMapping* m = maps[ch];
            if (!m) continue;
            auto* rec = new NaTriangleTexCoords;
            rec->texture = m->texture;
            const size_t corner[3] = {a, b, c};
            for (int j = 0; j < 3; ++j) {
                const double sN = (us[corner[j] % W] - u0) * su;
                const double tN = (vs[corner[j] / W] - v0) * sv;
                rec->u[j] = static_cast<float>(m->offsetU + m->scaleU * sN);
                rec->v[j] = static_cast<float>(m->offsetV + m->scaleV * tN);
            }
            textures[ch]->push_back(rec);
        }
    };
    // The cells' triangles in order: (r, c), (r, c + 1), (r + 1, c), then (r + 1, c), (r, c + 1),
    // (r + 1, c + 1).
    auto forEachTriangle = [&](const std::function<void(size_t, size_t, size_t)>& f) {
        for (size_t r = 0; r + 1 < H; ++r)
            for (size_t c = 0; c + 1 < W; ++c) {
                // With W = 5, r = 1 and c = 2 the corners are 7, 8, 12 and 13, giving triangles 7,
                // 8, 12 and 12, 8, 13. Both turn the same way and share the diagonal 8-12.
                const size_t p00 = r * W + c, p01 = p00 + 1, p10 = p00 + W, p11 = p10 + 1;
                f(p00, p01, p10);
                f(p10, p01, p11);
            }
    };
    // Adding the triangles one by one joins sides by position. The same solid comes from the
    // indexed rebuild, several times faster, when coinciding grid points (a closed direction's
    // seam, a pole) are one index and every triangle goes in; otherwise the triangles are added.
    std::vector<int> rep;
    // Validity is tested first because a grid point whose evaluation failed holds no usable
    // position to weld.
    if (std::all_of(valid.begin(), valid.end(), [](char v) { return v != 0; }) &&
        weldCoincidentPoints(rep, grid)) {
        std::vector<int> i0, i1, i2;
        std::vector<size_t> cornerOf;
        const size_t cells = (W - 1) * (H - 1) * 2;
        i0.reserve(cells);
        i1.reserve(cells);
        i2.reserve(cells);
        forEachTriangle([&](size_t a, size_t b, size_t c) {
            const int ra = rep[a], rb = rep[b], rc = rep[c];
            // Corners at one place: the solid refuses such a triangle.
            if (ra == rb || ra == rc || rb == rc) return;
            i0.push_back(ra);
            i1.push_back(rb);
            i2.push_back(rc);
            // The unwelded indices are kept for texturing. On a seam the last column is welded to
            // the first, and the welded index would give it the parameter of the wrong end.
            cornerOf.push_back(a);
            cornerOf.push_back(b);
            cornerOf.push_back(c);
        });
        std::vector<bool> accepted;
        if (!i0.empty() && solid.setIndexedTriangles(accepted, grid, i0, i1, i2) &&
            std::all_of(accepted.begin(), accepted.end(), [](bool a) { return a; })) {
            // Texture records are made only after every triangle was accepted, so the lists are
            // still empty if the fallback below has to run.
            for (size_t t = 0; t < i0.size(); ++t)
                texCoords(cornerOf[3 * t], cornerOf[3 * t + 1], cornerOf[3 * t + 2]);
            return true;
        }
        // Removes whatever a partly accepted rebuild left, so the one-by-one pass starts from an
        // empty solid and adds no triangle twice.
        solid.clear();
    }
    forEachTriangle([&](size_t a, size_t b, size_t c) {
        if (!valid[a] || !valid[b] || !valid[c]) return;
        // A refused triangle must skip the texture step too, or every later record would be one
        // triangle off.
        if (!solid.addTriangle(Na3DTriangle(grid[a], grid[b], grid[c]), 0)) return;
        texCoords(a, b, c);
    });
    // True means only that the grid could be built; the caller still checks whether the solid
    // received any triangle.
    return true;
}

}  // namespace

void meshesFromSurfaces(CTalvixDoc& doc, const Ask<NaSurfaceDivisionOptions>& ask) {
    NaCommandFrame frame(doc, kMeshFromSurface);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigNurbsSurface};
    if (!frame.select(request, indices) || !frame.dropBoneBound(indices)) return;
    NaSurfaceDivisionOptions options;
    const int fineness =
        static_cast<Na3DViewNurbsSurface*>(frame.figure(indices.front()))->m_divisions;
    options.divisionsU = options.divisionsV = fineness;
    // The divisions matter only to untrimmed surfaces: trimmed ones keep their display mesh.
    const bool anyUntrimmed = std::any_of(indices.begin(), indices.end(), [&](int i) {
        auto* s = dynamic_cast<Na3DViewNurbsSurface*>(frame.figure(i));
        return s && !s->isTrimmed();
    });
    // With trimmed surfaces alone there is nothing to ask. A cancelled dialog returns before the
    // update begins.
    if (anyUntrimmed && ask && !ask(options)) return;

    frame.beginUpdate(true);
    auto* step = new NaCommandComposite(L"曲面から三角形メッシュの作成");
    auto* add = new NaAddCommand(&doc);
    step->add(add);
    std::vector<int> replaced;
    for (int i : indices) {
        auto* s = dynamic_cast<Na3DViewNurbsSurface*>(frame.figure(i));
        if (!s || !s->surface()) continue;
        auto solid = std::make_unique<NaTPolyMesh>();
        std::vector<Na3DViewTPolyMesh::TexList*> textures(Na3DViewTPolyMesh::kChannels, nullptr);
        if (!s->isTrimmed()) {
            if (!meshOfGrid(*solid, textures, *s, options)) continue;
        } else {
            // Brings the display mesh up to date before its triangles are counted and read.
            s->updateTessellation();
            for (int k = 0; k < s->getTriangleCount(); ++k) {
                Na3DPoint p[3], n[3];
                if (s->getTriangle(p, n, k)) solid->addTriangle(Na3DTriangle(p[0], p[1], p[2]), 0);
            }
        }
        // A surface that gives no triangle stays as it is rather than vanish without a mesh.
        if (solid->getTriangleCount() == 0) {
            // The lists and their records are plain allocations that no mesh has taken over yet,
            // so they are freed here; the solid goes with its unique_ptr.
            for (auto* list : textures)
                if (list) {
                    for (auto* rec : *list) delete rec;
                    delete list;
                }
            continue;
        }
        if (!solid->isLocked()) solid->lock();
        auto* mesh = new Na3DViewTPolyMesh;
        mesh->setGeometry(solid.release());
        mesh->setMaterial(s->getMaterial());
        // Each list filled by meshOfGrid() goes to its own channel. A trimmed surface leaves every
        // entry null, so no texture coordinates are set for its mesh.
        for (int ch = 0; ch < Na3DViewTPolyMesh::kChannels; ++ch)
            if (textures[static_cast<size_t>(ch)])
                mesh->setTexCoords(textures[static_cast<size_t>(ch)], ch);
        mesh->setSmoothDrawing(true);
        mesh->updateNormals();
        mesh->setSelected(true);
        frame.append(add, mesh, s->getGroup());
        replaced.push_back(i);
    }
    finishReplacement(frame, step, replaced);
}

}  // namespace NaCurveCommands
