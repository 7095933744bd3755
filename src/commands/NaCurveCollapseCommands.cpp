// Collapse and flatten at the partly selected break points (break lines): both first give the
// chosen knots full multiplicity on a working copy, so that the shape passes through one control
// point at each (the gathering), and then move control points only.
#include <cmath>
#include <functional>
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "commands/NaCurveSurfaceScan.h"
#include "document/CTalvixDoc.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/nurbs/Na3DVNCurveCPropCommand.h"
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "nurbs/NaBreakPoints.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaCurveCommands {

namespace {

using NaBreakPoints::wrapIndex;
// Knot values closer than this count as the same knot, so 1.00003 after 1.0 is a repeat, while
// 1.0001 is a new value.
constexpr double kSame = 5e-5;

// The knots of one direction of the working copy, and the two edits the gathering makes on it.
class WorkDirection {
public:
    virtual ~WorkDirection() = default;
    // Refers to the knots as they stand now. An index found before shiftSeam or insert need not
    // fit afterwards, so the gathering passes knot values on and looks up indices last.
    virtual const std::vector<double>& knots() const = 0;
    virtual int multiplicity(double t) const = 0;
    virtual void shiftSeam(int shift) = 0;
    // r is the number of further copies, not the multiplicity to reach: at degree 3 a knot present
    // once needs r = 2.
    virtual void insert(double t, int r) = 0;
};

// Keeps only a reference, so each edit lands directly in the caller's working curve, which must
// outlive this object.
class CurveWork : public WorkDirection {
public:
    explicit CurveWork(Na3DNurbsCurve& c) : m_c(c) {}
    const std::vector<double>& knots() const override { return m_c.getKnots(); }
    int multiplicity(double t) const override { return m_c.getKnotMultiplicity(t); }
    void shiftSeam(int shift) override { NaCurveSurfaceOps::shiftClosedCurveSeam(m_c, shift); }
    void insert(double t, int r) override { NaCurveSurfaceOps::insertCurveKnot(m_c, t, r); }

private:
    Na3DNurbsCurve& m_c;
};

// The same view on one direction of a working surface: dir 1 goes with the u selection and dir 2
// with the v selection. It too refers to the caller's surface, so that must outlive it.
class SurfaceWork : public WorkDirection {
public:
    SurfaceWork(Na3DNurbsSurface& s, int dir) : m_s(s), m_dir(dir) {}
    const std::vector<double>& knots() const override { return m_s.getKnots(m_dir); }
    int multiplicity(double t) const override { return m_s.getKnotMultiplicity(t, m_dir); }
    void shiftSeam(int shift) override {
        NaCurveSurfaceOps::shiftClosedSurfaceSeam(m_s, shift, m_dir);
    }
    void insert(double t, int r) override {
        NaCurveSurfaceOps::insertSurfaceKnot(m_s, t, r, m_dir);
    }

private:
    Na3DNurbsSurface& m_s;
    int m_dir;
};

// What the gathering reads of the figure's own geometry (unchanged until the end): the knots of
// the direction, its degree and closed flag, the multiplicities, and the selection bits.
struct SourceDirection {
    // Break point i lies at knots[degree + i]. As this refers to the source and not to the working
    // copy, that index stays right while insertions lengthen the working knots.
    const std::vector<double>& knots;
    int degree;
    bool closed;
    // Answers from the source geometry, so the result does not change when copies are inserted
    // into the working knots.
    std::function<int(double)> multiplicity;
    // One bit per break point; its size is also taken as the number of break points.
    std::vector<bool> selected;
};

// The seam made a crease: it lies at the range start, so it is raised one span further on.
void seamCrease(WorkDirection& work, int d) {
    // The shift has to come before the lookup: index d + 1 and the multiplicity are both read from
    // the shifted knots. t is held by value because insert edits the vector that knots() refers
    // to.
    work.shiftSeam(1);
    const double t = work.knots()[static_cast<size_t>(d + 1)];
    const int r = d - work.multiplicity(t);
    // A seam that already has d copies gets none added.
    if (r > 0) work.insert(t, r);
    work.shiftSeam(0);
}

// Appends t unless it is the value gathered last: each knot value counts once, however many
// selected break points repeat it.
void gather(std::vector<double>& values, double t) {
    // Only the last value is compared, so callers must pass values in ascending order for repeats
    // to be caught.
    if (!values.empty() && std::fabs(t - values.back()) < kSame) return;
    values.push_back(t);
}

// Walks the selected break points in ascending order, raises inner knots of the working copy to
// multiplicity d, and returns the distinct values for gatheredIndices. Any selected break point
// counts, with or without a selected neighbour.
std::vector<double> gatherForCollapse(WorkDirection& work, const SourceDirection& src) {
    const int d = src.degree, c = static_cast<int>(src.selected.size());
    std::vector<double> values;
    if (c == 0) return values;
    auto sel = [&src](int i) { return bool(src.selected[static_cast<size_t>(i)]); };
    // Must run before the loop, which starts at 1 and so never raises the seam itself.
    if (src.closed && sel(0)) seamCrease(work, d);
    // No insertion is needed here: a closed seam has just been raised, and gatheredIndices maps an
    // open start to control point 0.
    if (sel(0)) gather(values, src.knots[static_cast<size_t>(d)]);
    bool run = false;
    double runValue = 0;
    for (int i = 1; i <= c - 1; ++i) {
        if (!sel(i)) {
            run = false;
            continue;
        }
        const double t = src.knots[static_cast<size_t>(d + i)];
        // The end of an open direction is gathered without inserting a knot. In a closed direction
        // the last break point is an inner one and goes through the steps below.
        if (!src.closed && i == c - 1) {
            gather(values, t);
            break;
        }
        // A run means that the previous selected break point lay on a knot with full multiplicity.
        // Further break points at that value add nothing; a different value ends the run.
        if (run && std::fabs(runValue - t) > kSame) run = false;
        const int m = src.multiplicity(t);
        if (!run) gather(values, t);
        if (m < d) {
            // Tops the knot up to d copies: with d = 3 and m = 1, two are added.
            work.insert(t, d - m);
        } else {
            run = true;
            runValue = t;
        }
    }
    return values;
}

// Like gatherForCollapse, but a break point counts only if it can bound a stretch to flatten, so
// its neighbour must be selected too. The neighbour of the first one may be the last one when the
// direction is closed.
std::vector<double> gatherForFlatten(WorkDirection& work, const SourceDirection& src) {
    const int d = src.degree, c = static_cast<int>(src.selected.size());
    std::vector<double> values;
    if (c == 0) return values;
    // Indices outside the range read as not selected, so i - 1 and i + 1 can be asked for at both
    // ends.
    auto sel = [&src, c](int i) {
        return i >= 0 && i < c && bool(src.selected[static_cast<size_t>(i)]);
    };
    // The seam is raised only if a stretch on one of its sides is to be flattened.
    if (src.closed && sel(0) && (sel(1) || sel(c - 1))) seamCrease(work, d);
    for (int i = 0; i < c; ++i) {
        if (!sel(i)) continue;
        const bool neighbour = sel(i - 1) || sel(i + 1) || (src.closed && i == 0 && sel(c - 1));
        // The last break point passes even without a neighbour. The closed case is tested below;
        // an open end gathered alone does no harm, since flattenLine skips pairs more than d
        // indices apart.
        if (i != c - 1 && !neighbour) continue;
        const double t = src.knots[static_cast<size_t>(d + i)];
        // A signed difference is enough because the source knots ascend.
        if (!values.empty() && t - values.back() < kSame) continue;
        if (i == c - 1) {
            if (!src.closed) {
                values.push_back(t);
                break;
            }
            // In a closed direction the neighbours of the last break point are the one before it
            // and, across the seam, break point 0.
            if (!sel(i - 1) && !sel(0)) continue;
        }
        const int m = src.multiplicity(t);
        values.push_back(t);
        if (m < d) work.insert(t, d - m);
    }
    return values;
}

// The control-point index the shape passes through at each gathered value, in the working knots.
std::vector<int> gatheredIndices(const std::vector<double>& K, int d, bool closed,
                                 const std::vector<double>& values) {
    // Walks knots and values together once, so the values must ascend; one that is not found keeps
    // all later ones out. With d = 3, open knots 0,0,0,0,1,1,1,2,2,2,2 and values 0, 1, 2, the
    // matches at G = 3, 4 and 7 give the indices 0, 3 and 6.
    std::vector<int> out;
    size_t j = 0;
    for (int G = d; G < static_cast<int>(K.size()) - d && j < values.size(); ++G) {
        if (std::fabs(values[j] - K[static_cast<size_t>(G)]) >= kSame) continue;
        // The first of d equal knots at G belongs to control point G - 1. An open start is the
        // exception: K[d] is the last of its repeated knots, and the shape begins at point 0.
        out.push_back(G == d && !closed ? 0 : G - 1);
        ++j;
        // Jumps over the other d - 1 copies of the knot just matched. At G == d there is no jump,
        // since in an open direction the next value may already stand at d + 1.
        if (G != d) G += d - 1;
    }
    return out;
}

// The flatten's pairs around the seam of a closed direction: the seam's index pairs with break
// point 1 when that is gathered too, and with the last index across the seam.
void seamPairs(std::vector<int>& indices, int d, int n, bool closed) {
    if (!closed || indices.size() < 2 || indices.front() != d - 1) return;
    // The seam has index d - 1 and a raised break point 1 has 2d - 1. If the next index is another
    // one, the seam starts no stretch and is dropped from the front.
    if (indices[1] != 2 * d - 1) indices.erase(indices.begin());
    // Appending the seam again closes the stretch over the end. With d = 3 and n = 6, the indices
    // 2, 5 become 2, 5, 2, so both spans are flattened.
    if (indices.back() == n - 1) indices.push_back(d - 1);
}

// The control points between neighbouring gathered indices at most d apart spread evenly on the
// line between them, weights alike: that span becomes straight.
void flattenLine(const std::function<Na3DHPoint&(int)>& point, const std::vector<int>& indices,
                 int d, int n) {
    for (size_t k = 0; k + 1 < indices.size(); ++k) {
        const int a = wrapIndex(indices[k], n), b = wrapIndex(indices[k + 1], n);
        // Raised neighbours lie exactly d apart; a larger gap means that an unselected break point
        // lies between them. For the pair across the seam b is less than a, so it passes.
        if (b - a > d) continue;
        // The ends are copied because point() returns references into the array being written. For
        // d = 3 the two points between become (2A + B) / 3 and (A + 2B) / 3.
        const Na3DHPoint A = point(a), B = point(b);
        for (int j = 1; j <= d - 1; ++j)
            point(wrapIndex(a + j, n)) = (B * j + A * (d - j)) * (1.0 / d);
    }
}

// Moves the point to position c and keeps its weight h[3]; the coordinates are stored multiplied
// by the weight, so c is scaled by it.
Na3DHPoint atMean(const Na3DHPoint& h, const Na3DPoint& c) {
    return Na3DHPoint(c.x * h[3], c.y * h[3], c.z * h[3], h[3]);
}

// Divides by the weight, so p[3] must not be zero.
Na3DPoint cartesian(const Na3DHPoint& p) {
    return Na3DPoint(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}

bool hasNeighbouringPair(const std::vector<bool>& bits, bool closed) {
    const size_t c = bits.size();
    // Written as i + 1 < c because c - 1 would wrap round for an empty selection.
    for (size_t i = 0; i + 1 < c; ++i)
        if (bits[i] && bits[i + 1]) return true;
    // Last and first are neighbours across the seam: bits 1,0,0,1 form a pair when closed and none
    // when open. c > 1 keeps a single bit from pairing with itself.
    return closed && c > 1 && bits[c - 1] && bits[0];
}

}  // namespace

// Raises the selected knots on a copy, then moves the control points found there to their common
// mean; `out` is written only after setData has accepted the result.
bool collapseCurve(Na3DNurbsCurve& out, const Na3DNurbsCurve& curve,
                   const std::vector<bool>& selection) {
    if (curve.isEmpty()) return false;
    Na3DNurbsCurve work = curve;
    CurveWork w(work);
    const SourceDirection src{curve.getKnots(), curve.getDegree(), curve.isClosed(),
                              [&curve](double t) { return curve.getKnotMultiplicity(t); },
                              selection};
    const std::vector<double> values = gatherForCollapse(w, src);
    const std::vector<int> indices =
        gatheredIndices(work.getKnots(), curve.getDegree(), curve.isClosed(), values);
    // Also guards the division by the number of indices below.
    if (indices.empty()) return false;
    const int n = work.getControlPointCount();
    Na3DPoint c(0, 0, 0);
    // The mean is taken over positions, so each gathered point counts equally whatever its weight:
    // (0,0,0) and (4,0,0) meet at (2,0,0).
    for (int i : indices) c = c + cartesian(work.getHControlPoints()[static_cast<size_t>(wrapIndex(i, n))]);
    c = c * (1.0 / static_cast<double>(indices.size()));
    std::vector<Na3DHPoint> points = work.getHControlPoints();
    for (int i : indices) {
        Na3DHPoint& h = points[static_cast<size_t>(wrapIndex(i, n))];
        h = atMean(h, c);
    }
    if (!work.setData(work.getKnots(), points, work.getDegree(), work.isClosed())) return false;
    out = work;
    return true;
}

bool flattenCurve(Na3DNurbsCurve& out, const Na3DNurbsCurve& curve,
                  const std::vector<bool>& selection) {
    if (curve.isEmpty()) return false;
    Na3DNurbsCurve work = curve;
    CurveWork w(work);
    const int d = curve.getDegree();
    const SourceDirection src{curve.getKnots(), d, curve.isClosed(),
                              [&curve](double t) { return curve.getKnotMultiplicity(t); },
                              selection};
    const std::vector<double> values = gatherForFlatten(w, src);
    std::vector<int> indices = gatheredIndices(work.getKnots(), d, curve.isClosed(), values);
    // The count must be read after the gathering, because inserted knots add control points.
    const int n = work.getControlPointCount();
    seamPairs(indices, d, n, curve.isClosed());
    std::vector<Na3DHPoint> points = work.getHControlPoints();
    // With fewer than two indices no point moves, and the curve still counts as made if setData
    // accepts it.
    flattenLine([&points](int i) -> Na3DHPoint& { return points[static_cast<size_t>(i)]; },
                indices, d, n);
    if (!work.setData(work.getKnots(), points, d, work.isClosed())) return false;
    out = work;
    return true;
}

bool collapseOrFlattenSurface(Na3DNurbsSurface& out, const Na3DNurbsSurface& surface,
                              const std::vector<bool>& uSelection,
                              const std::vector<bool>& vSelection, bool flatten) {
    if (surface.isEmpty()) return false;
    Na3DNurbsSurface work = surface;
    // The second direction starts from the result of the first, while its knots and selection
    // still come from the source surface. All of it happens on a local copy, so a failure in
    // either direction leaves `out` untouched.
    for (int dir : {1, 2}) {
        SurfaceWork w(work, dir);
        const int d = surface.getDegree(dir);
        const SourceDirection src{surface.getKnots(dir), d, surface.isClosed(dir),
                                  [&surface, dir](double t) {
                                      return surface.getKnotMultiplicity(t, dir);
                                  },
                                  dir == 1 ? uSelection : vSelection};
        const std::vector<double> values =
            flatten ? gatherForFlatten(w, src) : gatherForCollapse(w, src);
        std::vector<int> indices =
            gatheredIndices(work.getKnots(dir), d, surface.isClosed(dir), values);
        // Read afresh for each direction and after its gathering, since insertion enlarges the
        // net.
        const int nu = work.getControlPointCount(1), nv = work.getControlPointCount(2);
        const int n = dir == 1 ? nu : nv, m = dir == 1 ? nv : nu;
        std::vector<Na3DHPoint> net = work.getHControlNet();
        // Point `i` of line `j` of this direction.
        auto at = [&](int i, int j) -> Na3DHPoint& {
            // The net stores u fastest. With nu = 4, at(1, 2) is net[9] in direction 1 and net[6]
            // in direction 2.
            return dir == 1 ? net[static_cast<size_t>(i + j * nu)]
                            : net[static_cast<size_t>(j + i * nu)];
        };
        if (flatten) {
            seamPairs(indices, d, n, surface.isClosed(dir));
            for (int j = 0; j < m; ++j)
                flattenLine([&at, j](int i) -> Na3DHPoint& { return at(i, j); }, indices, d, n);
        } else {
            // Each gathered line shrinks to the mean of its points.
            for (int index : indices) {
                const int b = wrapIndex(index, n);
                Na3DPoint c(0, 0, 0);
                for (int j = 0; j < m; ++j) c = c + cartesian(at(b, j));
                // Each line has its own mean, unlike collapseCurve, where all gathered points
                // share one.
                c = c * (1.0 / m);
                for (int j = 0; j < m; ++j) at(b, j) = atMean(at(b, j), c);
            }
        }
        Na3DNurbsSurface next;
        if (!next.setData(work.getKnots(1), work.getKnots(2), nu, nv, net, work.getDegree(1),
                          work.getDegree(2), work.isClosed(1), work.isClosed(2)))
            return false;
        work = next;
    }
    out = work;
    return true;
}

namespace {

void collapseOrFlatten(CTalvixDoc& doc, bool flatten) {
    NaCommandFrame frame(doc, flatten ? kFlatten : kCollapse);
    if (!selectCurveOrSurfaceParts(frame)) return;
    // The part selections of the whole list count, hidden figures included.
    auto verdict = [flatten](Na3DViewFigureBase* f, bool pair) {
        if (!f->hasPartSelection()) return NaScanVerdict::Skip;
        // Tested before the pair, so a bone-bound figure with a part selection is reported even if
        // flatten would find no neighbouring pair on it.
        if (NaCommandFrame::isBoneBound(f)) return NaScanVerdict::Bone;
        return !flatten || pair ? NaScanVerdict::Take : NaScanVerdict::Skip;
    };
    const NaCurveSurfaceScan scan = scanCurvesAndSurfaces(
        frame,
        [&verdict](Na3DViewNurbsCurve* c) {
            return verdict(c, hasNeighbouringPair(breakPointBits(*c), c->curve()->isClosed()));
        },
        [&verdict](Na3DViewNurbsSurface* s) {
            return verdict(s, hasNeighbouringPair(breakLineBits(*s, 1), s->surface()->isClosed(1)) ||
                                  hasNeighbouringPair(breakLineBits(*s, 2), s->surface()->isClosed(2)));
        });
    const std::vector<Na3DViewNurbsCurve*>& curves = scan.curves;
    const std::vector<Na3DViewNurbsSurface*>& surfaces = scan.surfaces;
    if (flatten) {
        // A bone-bound figure among the partly selected ones refuses the whole command.
        if (scanRefused(scan,
                        L"この操作は、曲線や曲面の隣同士の区切りを部分選択してから行って下さい。"))
            return;
    } else if (curves.empty() && surfaces.empty()) {
        // Collapse stops only when the scan yields no figure to work on; boneMet then merely picks
        // the message.
        NaCommandFrame::message(scan.boneMet
                                    ? kNaBoneVertexMessage
                                    : L"この操作は、曲線や曲面を部分選択してから行って下さい。");
        return;
    }
    frame.beginUpdate();
    auto* step = new NaCommandComposite(flatten ? L"曲線、曲面を平らにする" : L"一点に集める");
    for (Na3DViewNurbsCurve* f : curves) {
        Na3DNurbsCurve result;
        const bool made = flatten ? flattenCurve(result, *f->curve(), breakPointBits(*f))
                                  : collapseCurve(result, *f->curve(), breakPointBits(*f));
        // A figure whose kernel fails keeps its geometry and adds nothing to the step, and the
        // remaining ones go on.
        if (!made) continue;
        // The commands are created before setGeometry, while f still has its old geometry; keep
        // this order.
        step->add(new Na3DVNCurveCPropCommand(f));
        if (flatten) step->add(new NaChangeFigureCommand(f));
        f->setGeometry(new Na3DNurbsCurve(result));
    }
    for (Na3DViewNurbsSurface* f : surfaces) {
        Na3DNurbsSurface result;
        if (!collapseOrFlattenSurface(result, *f->surface(), breakLineBits(*f, 1), breakLineBits(*f, 2),
                                      flatten))
            continue;
        step->add(new Na3DVNSurfaceCPropCommand(f));
        if (flatten) step->add(new NaChangeFigureCommand(f));
        f->setGeometry(new Na3DNurbsSurface(result));
    }
    // Handed over even if no figure could be changed, in which case the step holds no commands.
    frame.recordUnlessEmpty(step);
}

}  // namespace

void collapseToPoint(CTalvixDoc& doc) {
    collapseOrFlatten(doc, false);
}

void flattenCurvesAndSurfaces(CTalvixDoc& doc) {
    collapseOrFlatten(doc, true);
}

}  // namespace NaCurveCommands
