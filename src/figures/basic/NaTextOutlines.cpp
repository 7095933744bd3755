// Glyph outlines of a text figure for exploding: the font engine's outline of every line as
// moves, lines and cubic Bezier points in pixels, turned into NURBS curves or segment loops.
#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QString>
#include <cmath>

#include "figures/basic/NaTextFigure.h"
#include "figures/basic/NaTextOutlines.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/Na3DNurbsCurve.h"

namespace {

using PathPoint = NaTextPathPoint;
constexpr unsigned char kMoveTo = kNaPathMoveTo, kLineTo = kNaPathLineTo,
                        kBezierTo = kNaPathBezierTo, kCloseFigure = kNaPathCloseFigure;

// The outline of one line written with its cell bottom at pen height `bottom` (pixels, y down),
// as the point stream of a path: figures start with a move, continue with lines or three Bezier
// points per curve, and the last point of a closed figure carries the close flag.
std::vector<PathPoint> linePath(const QString& line, const QFont& font, double bottom,
                                bool flatten) {
    const QFontMetricsF fm(font);
    QPainterPath path;
    // addText takes the baseline, which lies one descent above the bottom of the cell.
    path.addText(0, bottom - fm.descent(), font, line);
    std::vector<PathPoint> out;
    auto closeLast = [&](size_t first) {
        // A lone move gets no flag: its type would become 7, and the equality tests that recognise
        // a move would miss it.
        if (out.size() > first + 1) out.back().type |= kCloseFigure;
    };
    if (flatten) {
        for (const QPolygonF& poly : path.toSubpathPolygons()) {
            if (poly.size() < 2) continue;
            int n = static_cast<int>(poly.size());
            const bool closed = poly.first() == poly.last();
            if (closed) --n;  // the closing point comes back through the close flag
            const size_t first = out.size();
            for (int i = 0; i < n; ++i)
                out.push_back({poly[i].x(), poly[i].y(), i == 0 ? kMoveTo : kLineTo});
            // A square thus arrives as five points and leaves as four, the fourth one flagged.
            if (closed) closeLast(first);
        }
        return out;
    }
    size_t first = 0;
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                // A move ends the figure before it. Here the repeated closing point stays in the
                // stream, unlike in the flattened case; naCurvesOfPath notices that it equals the
                // start and adds no further piece.
                if (!out.empty() && QPointF(out.back().x, out.back().y) == start) closeLast(first);
                first = out.size();
                start = QPointF(e.x, e.y);
                out.push_back({e.x, e.y, kMoveTo});
                break;
            case QPainterPath::LineToElement:
                out.push_back({e.x, e.y, kLineTo});
                break;
            case QPainterPath::CurveToElement:
            case QPainterPath::CurveToDataElement:
                out.push_back({e.x, e.y, kBezierTo});
                break;
        }
    }
    if (!out.empty() && QPointF(out.back().x, out.back().y) == start) closeLast(first);
    return out;
}

struct OutlineFrame {
    Na3DTMatrix placement;  // Translate(corner 0) * RotateXYZ(angles)
    double scale;
    Na3DPoint map(double x, double y) const {
        // Pixels become world units before the placement, which only turns and moves.
        Na3DPoint p(x * scale, y * scale, 0);
        placement.transformPoint(p, p);
        return p;
    }
};

OutlineFrame frameOf(const NaTextFigure& t) {
    OutlineFrame f;
    Na3DTMatrix tr, r;
    // Corner 0 already contains the alignment, so the paths can start at x = 0 with the last
    // line's bottom at y = 0 whatever the alignment codes are.
    const Na3DPoint c0 = t.corner(0);
    setTranslateMatrix(tr, c0.x, c0.y, c0.z);
    setRotateXYZMatrix(r, t.angleX, t.angleY, t.angleZ);
    f.placement = tr * r;
    f.scale = t.scale;
    return f;
}

// Writes each line, the last first, and hands its path (y up) to `take`.
template <class Take>
void forEachLinePath(const NaTextFigure& t, bool flatten, Take take) {
    const QFont font = naFontFromLogFont(t.font);
    const QFontMetricsF fm(font);
    const std::vector<std::wstring> lines = NaTextFigure::splitLines(t.text);
    // The lines stack upwards from the last one. Qt's y points down, so y falls by one line height
    // per step, and the sign change below turns it upwards: with 20 pixels a line, the bottoms end
    // up at 0, 20 and 40.
    double y = 0;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const QString line = it->empty() ? QStringLiteral(" ") : QString::fromStdWString(*it);
        const double cy = std::ceil(fm.height());
        std::vector<PathPoint> points = linePath(line, font, y, flatten);
        // Stepped before the skip below, so a line without outline still takes up its height.
        y -= cy;
        if (points.size() < 2) continue;
        for (PathPoint& p : points) p.y = -p.y;
        take(line, points);
    }
}

std::unique_ptr<Na3DNurbsCurve> curveFrom(const std::vector<Na3DPoint>& cp) {
    // Neighbouring cubic pieces share an end point, so m pieces need 3m + 1 points. Each inner
    // knot stands three times, which makes each piece a Bezier curve of its own: two pieces give 7
    // points and 11 knots, four 0, three 0.5 and four 1.
    const size_t m = cp.size() / 3;
    std::vector<double> knots(4, 0.0);
    for (size_t j = 1; j < m; ++j)
        for (int r = 0; r < 3; ++r) knots.push_back(static_cast<double>(j) / m);
    for (int r = 0; r < 4; ++r) knots.push_back(1.0);
    std::vector<Na3DHPoint> points;
    for (size_t i = 0; i < 3 * m + 1 && i < cp.size(); ++i)
        points.emplace_back(cp[i].x, cp[i].y, cp[i].z, 1.0);
    auto curve = std::make_unique<Na3DNurbsCurve>(knots, points, 3, false, true, 0.1);
    // A figure of a single point makes no curve.
    if (curve->isEmpty()) return nullptr;
    return curve;
}

}  // namespace

// Collects the mapped control points of one figure in cp and makes a curve of them when the next
// move or the end of the path arrives. The path must begin with a move, since p[0] is taken as a
// first point without a look at its type; s is the index of the current figure's first point.
void naCurvesOfPath(std::vector<std::unique_ptr<Na3DNurbsCurve>>& curves,
                    const std::vector<NaTextPathPoint>& p, const NaTextPathMap& map) {
    if (p.empty()) return;
    std::vector<Na3DPoint> cp{map(p[0].x, p[0].y)};
    size_t s = 0;
    auto line = [&](const PathPoint& a, const PathPoint& b) {
        // A straight piece as a cubic one: the points at a third, two thirds and the end.
        for (int g = 1; g <= 3; ++g)
            cp.push_back(map((g * b.x + (3 - g) * a.x) / 3, (g * b.y + (3 - g) * a.y) / 3));
    };
    auto closes = [&](size_t last) {
        // A closing piece is needed only when the last point differs from the first; otherwise it
        // would have no length.
        return (p[last].type & kCloseFigure) && (p[last].x != p[s].x || p[last].y != p[s].y);
    };
    auto finish = [&] {
        if (auto c = curveFrom(cp)) curves.push_back(std::move(c));
    };
    for (size_t k = 1; k < p.size(); ++k) {
        // Tested first and by equality: the move value 6 contains both the line bit 2 and the
        // Bezier bit 4, so the bit tests below would also accept a move.
        if (p[k].type == kMoveTo) {
            if (closes(k - 1)) line(p[k - 1], p[s]);
            finish();
            cp.assign(1, map(p[k].x, p[k].y));
            s = k;
        } else if (p[k].type & kBezierTo) {
            cp.push_back(map(p[k].x, p[k].y));
        } else if (p[k].type & kLineTo) {
            line(p[k - 1], p[k]);
        }
    }
    if (closes(p.size() - 1)) line(p.back(), p[s]);
    if (!cp.empty()) finish();
}

void NaTextFigure::makeOutlineCurves(CurveLines& out) const {
    const OutlineFrame frame = frameOf(*this);
    const NaTextPathMap map = [&frame](double x, double y) { return frame.map(x, y); };
    forEachLinePath(*this, false, [&](const QString&, const std::vector<PathPoint>& p) {
        std::vector<std::unique_ptr<Na3DNurbsCurve>> curves;
        naCurvesOfPath(curves, p, map);
        if (!curves.empty()) out.push_back(std::move(curves));
    });
}

void naPolyLinesOfPath(std::vector<std::unique_ptr<NaPolyLine>>& out,
                       const std::vector<NaTextPathPoint>& p, const std::vector<double>& starts,
                       const NaTextPathMap& map) {
    const size_t n = p.size();
    if (n < 2) return;
    std::vector<std::unique_ptr<NaPolyLine>> polylines;
    polylines.push_back(std::make_unique<NaPolyLine>());
    NaPolyLine* current = polylines.back().get();
    size_t c = 1, s = 0;
    bool figureStart = true;
    auto add = [&](size_t from, size_t to) {
        current->addSegment(Na3DSegment(map(p[from].x, p[from].y), map(p[to].x, p[to].y)), 0);
    };
    for (size_t q = 1; q < n; ++q) {
        // p[q - 1] is the figure's first point and starts[c] the start of the next character, both
        // in pixels. With starts 0 and 10, a figure beginning at x = 4 stays in the current
        // polyline and one beginning at 12 opens the next.
        if (figureStart && q < n - 1 && c < starts.size() && starts[c] + NaEpsilon < p[q - 1].x) {
            polylines.push_back(std::make_unique<NaPolyLine>());
            current = polylines.back().get();
            ++c;
        }
        if (p[q].type == kMoveTo) {
            // The closing segment runs backwards like the others: a closed figure of points 0, 1,
            // 2 gives the segments 1 to 0, 2 to 1 and 0 to 2, one continuous loop.
            if (p[q - 1].type & kCloseFigure) add(s, q - 1);
            s = q;
            figureStart = true;
        } else {
            add(q, q - 1);
            figureStart = false;
        }
    }
    if (p[n - 1].type & kCloseFigure) add(s, n - 1);
    // A character without outline (a space) leaves an empty polyline: it is left out.
    for (auto& pl : polylines)
        if (pl->getSegmentCount() > 0) out.push_back(std::move(pl));
}

void NaTextFigure::makeOutlinePolyLines(PolyLineLines& out) const {
    const OutlineFrame frame = frameOf(*this);
    const NaTextPathMap map = [&frame](double x, double y) { return frame.map(x, y); };
    const QFont qfont = naFontFromLogFont(font);
    const QFontMetricsF fm(qfont);
    forEachLinePath(*this, true, [&](const QString& line, const std::vector<PathPoint>& p) {
        // Where each character starts along the line.
        std::vector<double> starts;
        // Kept in unscaled pixels, because naPolyLinesOfPath compares the starts with path points
        // before it maps them.
        double x = 0;
        for (QChar ch : line) {
            starts.push_back(x);
            const double a = fm.leftBearing(ch), c = fm.rightBearing(ch);
            // The width without the bearings: an advance of 10 with bearings 1 and 2 leaves 7, and
            // adding both back moves x by 10.
            const double b = fm.horizontalAdvance(ch) - a - c;
            if (a > 0) x += a;
            x += b;
            if (c > 0) x += c;
        }
        std::vector<std::unique_ptr<NaPolyLine>> polylines;
        naPolyLinesOfPath(polylines, p, starts, map);
        if (!polylines.empty()) out.push_back(std::move(polylines));
    });
}
