// Splitting lines where they cross each other, and cutting lines where they pass through faces.
// Both look their candidates up in an octree of element boxes, so that a line is tested only
// against the elements near it.
#include <algorithm>
#include <cmath>
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaLineCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/Na3DOctree.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaLineCommands {

using namespace NaCurveSurfaceOps;

// ---- arcs ----------------------------------------------------------------------------------

double angleOnArc(const Na3DArc& arc, const Na3DPoint& point) {
    // Directions from the centre, judged against the arc's radius.
    const double radius = arc.getStartVector().length();
    const Na3DPoint v = naDirection(point - arc.getCenter(), radius);
    const Na3DPoint s = naDirection(arc.getStartVector(), radius);
    double angle = std::acos(std::clamp(dotProduct(v, s), -1.0, 1.0));
    // Measured in the sense of the sweep: anticlockwise about the normal for a positive sweep,
    // clockwise for a negative one.
    const double side =
        dotProduct(crossProduct(s, v), arc.getNormal()) * (arc.getAngle() < 0 ? -1 : 1);
    if (side < 0) angle = NaTwoPi - angle;
    // A point at the start whose side test fell the wrong way by rounding is at 0, not 2 pi.
    if (angle > NaTwoPi - NaEpsilon) angle = 0.0;
    return angle;
}

std::vector<Na3DArc> splitArc(const Na3DArc& arc, std::vector<double> angles) {
    const double sweep = std::fabs(arc.getAngle());
    const double sense = arc.getAngle() < 0 ? -1.0 : 1.0;
    std::sort(angles.begin(), angles.end());
    std::vector<double> cuts;
    for (double a : angles) {
        a = std::clamp(a, 0.0, sweep);
        if (a < NaEpsilon || a > sweep - NaEpsilon) continue;
        if (!cuts.empty() && a - cuts.back() < NaEpsilon) continue;
        cuts.push_back(a);
    }
    std::vector<Na3DArc> out;
    if (cuts.empty()) return out;
    cuts.push_back(sweep);
    double previous = 0.0;
    for (double a : cuts) {
        out.emplace_back(arc.getCenter(), arc.getNormal(),
                         naTurnAbout(arc.getStartVector(), arc.getNormal(), sense * previous),
                         sense * (a - previous));
        previous = a;
    }
    return out;
}

namespace {

// ---- curves --------------------------------------------------------------------------------

// The pieces of a curve cut at the given parameters. Parameters within NaEpsilon of the ends of
// its range, or of one already taken, cut nothing; empty when none is left.
std::vector<std::unique_ptr<Na3DNurbsCurve>> splitCurve(const Na3DNurbsCurve& curve,
                                                        std::vector<double> params) {
    std::vector<std::unique_ptr<Na3DNurbsCurve>> out;
    double t0 = 0, t1 = 0;
    if (!curve.getParamRange(t0, t1)) return out;
    std::sort(params.begin(), params.end());
    std::vector<double> kept;
    for (double t : params) {
        if (t < t0 + NaEpsilon || t > t1 - NaEpsilon) continue;
        if (!kept.empty() && t - kept.back() < NaEpsilon) continue;
        kept.push_back(t);
    }
    if (kept.empty()) return out;
    Na3DNurbsCurve copy(curve);
    const int p = copy.getDegree();
    auto knotIndexNear = [&copy, p](double t) {
        const std::vector<double>& k = copy.getKnots();
        for (int i = p; i <= static_cast<int>(k.size()) - p - 2; ++i)
            if (std::fabs(k[static_cast<size_t>(i)] - t) < NaEpsilon) return i;
        return -1;
    };
    for (double t : kept)
        if (knotIndexNear(t) < 0) insertCurveKnot(copy, t, 1);
    std::vector<int> cuts;
    for (double t : kept)
        if (const int i = knotIndexNear(t); i >= 0) cuts.push_back(i);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    if (cuts.empty()) return out;
    std::vector<Na3DNurbsCurve*> pieces;
    splitCurveAtKnots(pieces, cuts, copy);
    for (Na3DNurbsCurve* c : pieces) out.emplace_back(c);
    return out;
}

void growBox(double box[6], const double b[6]) {
    for (int a = 0; a < 3; ++a) {
        box[a] = std::max(box[a], b[a]);
        box[a + 3] = std::min(box[a + 3], b[a + 3]);
    }
}

void boxOfSegment(double b[6], const Na3DSegment& s) {
    const Na3DPoint& p = s.getPoint0();
    const Na3DPoint& q = s.getPoint1();
    b[0] = std::max(p.x, q.x);
    b[1] = std::max(p.y, q.y);
    b[2] = std::max(p.z, q.z);
    b[3] = std::min(p.x, q.x);
    b[4] = std::min(p.y, q.y);
    b[5] = std::min(p.z, q.z);
}

// An octree holding element numbers with boxes grown by NaEpsilon (as it stands for elements of
// the size of all of them together, so that a small drawing's elements do not all overlap and a
// large one's still meet where they touch). Its root is a cube around
// all elements rather than their own box: lines drawn in one plane have a flat box, and an
// octree split along a flat axis lists every element in every one of its slabs, so each level
// doubled the work. In the cube the plane lies off every dyadic division (at 1/12 of the side),
// so each element sits in one slab.
class ElementIndex {
public:
    explicit ElementIndex(const double box[6])
        : m_grow(growthOf(box)),
          m_tree(rootOf(box, 0), rootOf(box, 1), rootOf(box, 2), rootOf(box, 3), rootOf(box, 4),
                 rootOf(box, 5)) {}
    void insert(const double b[6], int element) {
        m_tree.insert(up(b[0]), up(b[1]), up(b[2]), down(b[3]), down(b[4]), down(b[5]), element);
    }
    void find(std::vector<int>& out, const double b[6]) {
        out.clear();
        m_tree.findInBox(out, up(b[0]), up(b[1]), up(b[2]), down(b[3]), down(b[4]), down(b[5]), 2);
        std::sort(out.begin(), out.end());
    }

private:
    // NaEpsilon for elements that together span the box's largest extent.
    static double growthOf(const double box[6]) {
        return naLengthTolerance(NaEpsilon, naBoxExtent(box));
    }
    // Coordinate k of the root cube (max x, y, z, min x, y, z): a side of 1.2 times the largest
    // extent (grown), starting a tenth of it below each axis' minimum.
    float rootOf(const double box[6], int k) const {
        double side = 2.0 * m_grow;
        for (int a = 0; a < 3; ++a) side = std::max(side, box[a] - box[a + 3] + 2.0 * m_grow);
        const int a = k % 3;
        const double low = box[a + 3] - m_grow - 0.1 * side;
        return k < 3 ? up(low + 1.2 * side) : down(low);
    }
    // Grown and rounded outwards to single precision.
    float up(double v) const { return naFloatAtLeast(v + m_grow); }
    float down(double v) const { return naFloatAtMost(v - m_grow); }
    double m_grow;
    Na3DOctree<int> m_tree;
};

// The elements in the order of their box centres along a Z-order curve through the common
// box: neighbours in space come one after another, so that consecutive octree inserts and
// lookups walk the same nodes while they are still in the cache (in list order, every lookup of
// a large drawing went to memory).
template <class Element>
std::vector<int> spatialOrder(const std::vector<Element>& elements, const double all[6]) {
    auto spread = [](uint64_t v) {  // the low 21 bits of v to every third bit
        v &= 0x1fffff;
        v = (v | v << 32) & 0x1f00000000ffffULL;
        v = (v | v << 16) & 0x1f0000ff0000ffULL;
        v = (v | v << 8) & 0x100f00f00f00f00fULL;
        v = (v | v << 4) & 0x10c30c30c30c30c3ULL;
        v = (v | v << 2) & 0x1249249249249249ULL;
        return v;
    };
    std::vector<std::pair<uint64_t, int>> keys;
    keys.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        uint64_t key = 0;
        for (int a = 0; a < 3; ++a) {
            const double extent = all[a] - all[a + 3];
            const double centre = (elements[i].box[a] + elements[i].box[a + 3]) * 0.5;
            const double f = extent > 0 ? std::clamp((centre - all[a + 3]) / extent, 0.0, 1.0) : 0;
            key |= spread(static_cast<uint64_t>(f * 0x1fffff)) << a;
        }
        keys.emplace_back(key, static_cast<int>(i));
    }
    std::sort(keys.begin(), keys.end());
    std::vector<int> order;
    order.reserve(keys.size());
    for (const auto& k : keys) order.push_back(k.second);
    return order;
}

// The figure-building common to both commands: a new line figure joins its source's group
// with bone data, shown and not selected, with the source's display settings and material.
Na3DViewFigureBase* derivedLine(Na3DViewFigureBase* figure, Na3DViewFigureBase* source) {
    figure->copyDisplayAttributes(source);
    figure->setMaterial(source->getMaterial());
    return figure;
}

struct Pieces {
    std::vector<int> erase;
    std::vector<std::pair<Na3DViewFigureBase*, Na3DViewFigureGroup*>> made;
};

// Pieces of a segment figure through the sorted cut points: consecutive points within `same`
// of each other make no piece. The segment is replaced once it falls into `least` pieces.
void segmentPieces(Pieces& out, int index, Na3DViewSegment* s, std::vector<Na3DPoint> points,
                   bool clones, size_t least, double same) {
    std::vector<Na3DPoint> chain{s->segment().getPoint0()};
    chain.insert(chain.end(), points.begin(), points.end());
    chain.push_back(s->segment().getPoint1());
    std::vector<Na3DSegment> parts;
    for (size_t k = 0; k + 1 < chain.size(); ++k)
        if (!naSameWithin(chain[k], chain[k + 1], same)) parts.emplace_back(chain[k], chain[k + 1]);
    if (parts.empty() || parts.size() < least) return;
    out.erase.push_back(index);
    for (const Na3DSegment& part : parts) {
        Na3DViewFigureBase* f;
        if (clones) {
            f = s->clone();
            f->setSelected(false);
            static_cast<Na3DViewSegment*>(f)->segment() = part;
        } else {
            f = derivedLine(new Na3DViewSegment(part, nullptr), s);
        }
        out.made.emplace_back(f, s->getGroup());
    }
}

// Pieces of a polyline whose segments are cut at the given points (one list per segment, in
// order along it); the polyline is divided at them (with `innerOnly`, only at those that are
// not the ends of their segment). Points within `same` of each other are one.
void polyLinePieces(Pieces& out, int index, Na3DViewPolyLine* p,
                    const std::vector<std::vector<Na3DPoint>>& points, bool clones, bool innerOnly,
                    double same) {
    NaPolyLine cut;
    std::vector<Na3DPoint> cutPoints;
    bool any = false;
    const NaPolyLine& source = p->polyline();
    for (int k = 0; k < source.getSegmentCount(); ++k) {
        const Na3DSegment s = source.getSegment(k).first;
        const std::vector<Na3DPoint>& at = points[static_cast<size_t>(k)];
        if (at.empty()) {
            cut.addSegment(s, 0);
            continue;
        }
        any = true;
        std::vector<Na3DPoint> chain{s.getPoint0()};
        chain.insert(chain.end(), at.begin(), at.end());
        chain.push_back(s.getPoint1());
        for (size_t j = 0; j + 1 < chain.size(); ++j)
            if (!naSameWithin(chain[j], chain[j + 1], same))
                cut.addSegment(Na3DSegment(chain[j], chain[j + 1]), 0);
        for (const Na3DPoint& q : at)
            if (!innerOnly ||
                !(naSameWithin(q, s.getPoint0(), same) || naSameWithin(q, s.getPoint1(), same)))
                cutPoints.push_back(q);
    }
    if (!any) return;
    std::vector<NaPolyLine*> parts;
    cut.divPLine(parts, cutPoints);
    if (parts.empty()) return;
    out.erase.push_back(index);
    for (NaPolyLine* part : parts) {
        Na3DViewFigureBase* f;
        if (clones) {
            f = p->clone();
            f->setSelected(false);
        } else {
            f = derivedLine(new Na3DViewPolyLine, p);
        }
        f->setGeometry(part);
        if (!clones) f->setMaterial(p->getMaterial());
        out.made.emplace_back(f, p->getGroup());
    }
}

void curvePieces(Pieces& out, int index, Na3DViewNurbsCurve* c, const std::vector<double>& params) {
    if (!c->curve()) return;
    auto pieces = splitCurve(*c->curve(), params);
    if (pieces.empty()) return;
    out.erase.push_back(index);
    for (auto& piece : pieces) {
        auto* f = new Na3DViewNurbsCurve;
        f->copyDisplayAttributes(c);
        f->setGeometry(piece.release());
        f->setMaterial(c->getMaterial());
        out.made.emplace_back(f, c->getGroup());
    }
}

void arcPieces(Pieces& out, int index, Na3DViewArc* a, const std::vector<double>& angles) {
    const std::vector<Na3DArc> pieces = splitArc(a->arc(), angles);
    if (pieces.empty()) return;
    out.erase.push_back(index);
    for (const Na3DArc& piece : pieces)
        out.made.emplace_back(derivedLine(new Na3DViewArc(piece, nullptr), a), a->getGroup());
}

// Files the pieces: new figures after the old list, sources erased, in the given order of the
// two records.
void filePieces(NaCommandFrame& frame, NaCommandComposite* step, Pieces& pieces, bool eraseFirst) {
    if (pieces.made.empty()) return;
    auto* add = new NaAddCommand(&frame.document());
    if (eraseFirst) {
        step->add(frame.erase(pieces.erase));
        step->add(add);
        for (auto& [f, group] : pieces.made) frame.append(add, f, group);
    } else {
        step->add(add);
        for (auto& [f, group] : pieces.made) frame.append(add, f, group);
        step->add(frame.erase(pieces.erase));
    }
}

// ---- line elements ---------------------------------------------------------------------------

enum class Kind { Straight, Curve, Arc };

struct LineElement {
    Kind kind = Kind::Straight;
    int figure = 0;    // position in the command's list of lines
    int segment = -1;  // the polyline segment, or -1
    Na3DSegment straight;
    std::shared_ptr<Na3DNurbsCurve> curve;  // the curve, or the arc's NURBS form
    double box[6];
    std::vector<Na3DPoint> points;
    std::vector<double> params;
    std::vector<int> partners;
};

// The elements of the line figures: a segment, every segment of a polyline, a curve, an arc.
std::vector<LineElement> lineElements(NaCommandFrame& frame, const std::vector<int>& lines) {
    std::vector<LineElement> out;
    for (size_t k = 0; k < lines.size(); ++k) {
        Na3DViewFigureBase* f = frame.figure(lines[k]);
        LineElement e;
        e.figure = static_cast<int>(k);
        if (auto* s = dynamic_cast<Na3DViewSegment*>(f)) {
            e.straight = s->segment();
            boxOfSegment(e.box, e.straight);
            out.push_back(e);
        } else if (auto* p = dynamic_cast<Na3DViewPolyLine*>(f)) {
            for (int j = 0; j < p->polyline().getSegmentCount(); ++j) {
                LineElement s = e;
                s.segment = j;
                s.straight = p->polyline().getSegment(j).first;
                boxOfSegment(s.box, s.straight);
                out.push_back(s);
            }
        } else if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(f)) {
            if (!c->curve() || c->curve()->getDegree() == 0) continue;
            e.kind = Kind::Curve;
            e.curve = std::make_shared<Na3DNurbsCurve>(*c->curve());
            e.curve->getBoundingBox(e.box[0], e.box[1], e.box[2], e.box[3], e.box[4], e.box[5]);
            out.push_back(e);
        } else if (auto* a = dynamic_cast<Na3DViewArc*>(f)) {
            e.kind = Kind::Arc;
            e.curve = std::make_shared<Na3DNurbsCurve>();
            const Na3DArc& arc = a->arc();
            if (!makeArcCurve(*e.curve, arc.getCenter(), arc.getNormal(), arc.getStartVector(),
                              arc.getAngle()))
                continue;
            e.curve->getBoundingBox(e.box[0], e.box[1], e.box[2], e.box[3], e.box[4], e.box[5]);
            out.push_back(e);
        }
    }
    return out;
}

// The crossing points, parameters and angles of every element with every other one, found
// through the element index.
void findCrossings(std::vector<LineElement>& elements, const std::vector<Na3DViewArc*>& arcOf) {
    if (elements.empty()) return;
    double all[6] = {-NaHugeValue, -NaHugeValue, -NaHugeValue,
                     NaHugeValue,  NaHugeValue,  NaHugeValue};
    for (const LineElement& e : elements) growBox(all, e.box);
    ElementIndex index(all);
    const std::vector<int> order = spatialOrder(elements, all);
    for (int i : order) index.insert(elements[static_cast<size_t>(i)].box, i);

    // What an arc element records of a curve parameter: the angle of its point.
    auto record = [&arcOf](LineElement& e, double t) {
        if (e.kind == Kind::Arc) {
            Na3DPoint p;
            if (e.curve->getPoint(p, t))
                e.params.push_back(angleOnArc(arcOf[static_cast<size_t>(e.figure)]->arc(), p));
        } else {
            e.params.push_back(t);
        }
    };
    std::vector<int> candidates;
    std::vector<double> pe, pc;
    for (int ii : order) {
        const size_t i = static_cast<size_t>(ii);
        LineElement& e = elements[i];
        index.find(candidates, e.box);
        for (int ci : candidates) {
            if (ci == static_cast<int>(i)) continue;
            LineElement& c = elements[static_cast<size_t>(ci)];
            if (std::find(c.partners.begin(), c.partners.end(), static_cast<int>(i)) !=
                c.partners.end())
                continue;
            bool found = false;
            if (e.kind == Kind::Straight && c.kind == Kind::Straight) {
                // A polyline's own segments are never tested against each other.
                if (e.segment >= 0 && e.figure == c.figure) continue;
                Na3DPoint x;
                if (intersectSegments(x, e.straight, c.straight)) {
                    e.points.push_back(x);
                    c.points.push_back(x);
                    found = true;
                }
            } else if (e.kind == Kind::Straight || c.kind == Kind::Straight) {
                LineElement& s = e.kind == Kind::Straight ? e : c;
                LineElement& k = e.kind == Kind::Straight ? c : e;
                pe.clear();
                if (intersectCurveSegment(pe, *k.curve, s.straight))
                    for (double t : pe) {
                        Na3DPoint x;
                        if (!k.curve->getPoint(x, t)) continue;
                        s.points.push_back(x);
                        record(k, t);
                        found = true;
                    }
            } else {
                pe.clear();
                pc.clear();
                if (intersectCurves(pe, pc, *e.curve, *c.curve)) {
                    for (double t : pe) record(e, t);
                    for (double t : pc) record(c, t);
                    found = !pe.empty();
                }
            }
            if (found) e.partners.push_back(ci);
        }
    }
}

// The largest extent of the elements' common box.
template <class Element>
double extentOf(const std::vector<Element>& elements) {
    double all[6] = {-NaHugeValue, -NaHugeValue, -NaHugeValue,
                     NaHugeValue,  NaHugeValue,  NaHugeValue};
    for (const Element& e : elements) growBox(all, e.box);
    double extent = 0;
    for (int a = 0; a < 3; ++a) extent = std::max(extent, all[a] - all[a + 3]);
    return extent;
}

// Orders the points along a segment's direction.
std::vector<Na3DPoint> alongSegment(const Na3DSegment& s, std::vector<Na3DPoint> points) {
    if (points.size() < 2) return points;
    std::vector<Na3DPoint*> refs;
    for (Na3DPoint& p : points) refs.push_back(&p);
    std::vector<int> order;
    if (!sortPointsAlongDirection(order, refs, s.getPoint1() - s.getPoint0())) return points;
    std::vector<Na3DPoint> out;
    for (int k : order) out.push_back(points[static_cast<size_t>(k)]);
    return out;
}

}  // namespace

void intersectLines(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kIntersectLines);
    std::vector<int> lines;
    NaCommandSelection request;
    request.types.assign(kCurveFigureTypes.begin(), kCurveFigureTypes.end());
    request.part = true;
    if (!frame.select(request, lines) || !frame.dropBoneBound(lines)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"線の交差計算");

    std::vector<Na3DViewArc*> arcOf;
    for (int i : lines) arcOf.push_back(dynamic_cast<Na3DViewArc*>(frame.figure(i)));
    std::vector<LineElement> elements = lineElements(frame, lines);
    findCrossings(elements, arcOf);

    // Per figure: the straight points (per polyline segment) and the parameters or angles.
    std::vector<std::vector<std::vector<Na3DPoint>>> points(lines.size());
    std::vector<std::vector<double>> params(lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
        if (auto* p = dynamic_cast<Na3DViewPolyLine*>(frame.figure(lines[k])))
            points[k].resize(static_cast<size_t>(p->polyline().getSegmentCount()));
        else
            points[k].resize(1);
    for (const LineElement& e : elements) {
        const size_t k = static_cast<size_t>(e.figure);
        if (e.kind == Kind::Straight)
            points[k][static_cast<size_t>(std::max(0, e.segment))] =
                alongSegment(e.straight, e.points);
        else
            params[k].insert(params[k].end(), e.params.begin(), e.params.end());
    }

    // Points are one within the points' 1e-7 as it stands for lines of this size.
    const double same = naLengthTolerance(1e-7, extentOf(elements));
    Pieces pieces;
    for (size_t k = 0; k < lines.size(); ++k) {
        Na3DViewFigureBase* f = frame.figure(lines[k]);
        if (auto* s = dynamic_cast<Na3DViewSegment*>(f)) {
            if (!points[k][0].empty())
                segmentPieces(pieces, lines[k], s, points[k][0], false, 1, same);
        } else if (auto* p = dynamic_cast<Na3DViewPolyLine*>(f)) {
            polyLinePieces(pieces, lines[k], p, points[k], false, false, same);
        } else if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(f)) {
            if (!params[k].empty()) curvePieces(pieces, lines[k], c, params[k]);
        } else if (auto* a = dynamic_cast<Na3DViewArc*>(f)) {
            if (!params[k].empty()) arcPieces(pieces, lines[k], a, params[k]);
        }
    }
    filePieces(frame, step, pieces, false);
    frame.record(step);
    frame.endUpdate();
}

// ---- cutting lines by faces ----------------------------------------------------------------

namespace {

struct FaceElement {
    Na3DTriangle triangle;
    const Na3DNurbsSurface* surface = nullptr;  // a surface element, else a triangle
    double box[6];
};

// Sorted cut parameters; each kept one lies at least NaEpsilon above the one kept before.
std::vector<double> merged(std::vector<double> params) {
    std::sort(params.begin(), params.end());
    std::vector<double> out;
    for (double t : params)
        if (out.empty() || t >= out.back() + NaEpsilon) out.push_back(t);
    return out;
}

}  // namespace

void cutLinesByFaces(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kCutLinesByFaces);
    std::vector<int> selection;
    NaCommandSelection request;
    request.types = {kFigPolyline, kFigSegment,      kFigNurbsCurve,  kFigArc,
                     kFigTriangle, kFigTriangleMesh, kFigNurbsSurface};
    request.part = true;
    if (!frame.select(request, selection)) return;
    std::vector<int> lines, faces;
    bool boneSkipped = false;
    for (int i = 0; i < frame.figureCount(); ++i) {
        Na3DViewFigureBase* f = frame.figure(i);
        if (!f->isSelected()) continue;
        if (NaCommandFrame::isBoneBound(f)) {
            boneSkipped = true;
            continue;
        }
        switch (f->getType()) {
            case kFigSegment:
            case kFigArc:
            case kFigPolyline:
            case kFigNurbsCurve:
                lines.push_back(i);
                break;
            case kFigTriangle:
            case kFigTriangleMesh:
            case kFigNurbsSurface:
                faces.push_back(i);
                break;
            NA_FIG_CASES_METABALL:
            case kFigPoint:
            case kFigLight:
            case kFigCameraPath:
            case kFigSubdivisionSurface:
            case kFigHeightField:
            case kFigJoint:
            case kFigPartReference:
            case kFigText:
                break;
        }
    }
    if (lines.empty() || faces.empty()) {
        NaCommandFrame::message(
            boneSkipped ? kNaBoneVertexMessage
                        : L"この操作は、線とそれを切断する面を選択してから行ってください。");
        return;
    }
    frame.beginUpdate(true);
    auto* step = new NaCommandComposite(L"線を面で切断");

    // The face elements: triangle figures, every triangle of a mesh, surfaces.
    std::vector<FaceElement> elements;
    double all[6] = {-NaHugeValue, -NaHugeValue, -NaHugeValue,
                     NaHugeValue,  NaHugeValue,  NaHugeValue};
    auto addTriangle = [&elements](const Na3DTriangle& t) {
        FaceElement e;
        e.triangle = t;
        const Na3DPoint* p[3] = {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()};
        e.box[0] = std::max({p[0]->x, p[1]->x, p[2]->x});
        e.box[1] = std::max({p[0]->y, p[1]->y, p[2]->y});
        e.box[2] = std::max({p[0]->z, p[1]->z, p[2]->z});
        e.box[3] = std::min({p[0]->x, p[1]->x, p[2]->x});
        e.box[4] = std::min({p[0]->y, p[1]->y, p[2]->y});
        e.box[5] = std::min({p[0]->z, p[1]->z, p[2]->z});
        elements.push_back(e);
    };
    for (int i : faces) {
        Na3DViewFigureBase* f = frame.figure(i);
        if (auto* t = dynamic_cast<Na3DViewTriangle*>(f)) {
            addTriangle(t->triangle());
        } else if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) {
            NaTPolyMesh* s = m->getSolid();
            for (int k = 0; s && k < s->getTriangleCount(); ++k) {
                Na3DTriangle t;
                s->getTriangle(t, k);
                addTriangle(t);
            }
        } else if (auto* sf = dynamic_cast<Na3DViewNurbsSurface*>(f)) {
            if (!sf->surface()) continue;
            FaceElement e;
            e.surface = sf->surface();
            e.surface->getBoundingBox(e.box[0], e.box[1], e.box[2], e.box[3], e.box[4], e.box[5]);
            elements.push_back(e);
        }
    }
    for (const FaceElement& e : elements) growBox(all, e.box);

    Pieces pieces;
    if (!elements.empty()) {
        ElementIndex index(all);
        // Points are one within the points' 1e-7 as it stands for faces of this size.
        const double same = naLengthTolerance(1e-7, extentOf(elements));
        for (int k : spatialOrder(elements, all))
            index.insert(elements[static_cast<size_t>(k)].box, k);
        std::vector<int> near;

        // Cut parameters of a straight piece a..b: |q - a| / |b - a|.
        auto straightCuts = [&](const Na3DSegment& s) {
            std::vector<double> out;
            const double length = (s.getPoint1() - s.getPoint0()).length();
            if (length <= 0) return out;
            double b[6];
            boxOfSegment(b, s);
            index.find(near, b);
            for (int k : near) {
                const FaceElement& e = elements[static_cast<size_t>(k)];
                if (!e.surface) {
                    Na3DPoint q;
                    if (intersectSegmentTriangle(q, s, e.triangle))
                        out.push_back((q - s.getPoint0()).length() / length);
                    continue;
                }
                std::vector<double> us, vs;
                if (!intersectSurfaceSegment(us, vs, *e.surface, s)) continue;
                for (size_t j = 0; j < us.size() && j < vs.size(); ++j) {
                    Na3DPoint q;
                    if (e.surface->getPoint(q, us[j], vs[j]) && isPointOnSegment(q, s))
                        out.push_back((q - s.getPoint0()).length() / length);
                }
            }
            return merged(out);
        };
        // Cut parameters of a curve (or an arc's NURBS form).
        auto curveCuts = [&](const Na3DNurbsCurve& c) {
            std::vector<double> out;
            double b[6];
            c.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            index.find(near, b);
            for (int k : near) {
                const FaceElement& e = elements[static_cast<size_t>(k)];
                if (!e.surface) {
                    std::vector<double> ts;
                    if (!intersectCurveTrianglePlane(ts, c, e.triangle)) continue;
                    for (double t : ts) {
                        Na3DPoint q;
                        if (c.getPoint(q, t) && isPointInTriangle(q, e.triangle)) out.push_back(t);
                    }
                    continue;
                }
                std::vector<double> us, vs, ts;
                if (intersectSurfaceCurve(us, vs, ts, *e.surface, c))
                    out.insert(out.end(), ts.begin(), ts.end());
            }
            return out;
        };

        for (int i : lines) {
            Na3DViewFigureBase* f = frame.figure(i);
            auto pointsOf = [](const Na3DSegment& s, const std::vector<double>& ts) {
                std::vector<Na3DPoint> out;
                for (double t : ts)
                    out.push_back(s.getPoint0() + (s.getPoint1() - s.getPoint0()) * t);
                return out;
            };
            if (auto* s = dynamic_cast<Na3DViewSegment*>(f)) {
                const std::vector<double> ts = straightCuts(s->segment());
                // A segment whose only cuts are at its ends stays: it would give itself and a
                // piece of no length.
                if (!ts.empty())
                    segmentPieces(pieces, i, s, pointsOf(s->segment(), ts), true, 2, same);
            } else if (auto* p = dynamic_cast<Na3DViewPolyLine*>(f)) {
                std::vector<std::vector<Na3DPoint>> at;
                for (int k = 0; k < p->polyline().getSegmentCount(); ++k) {
                    const Na3DSegment s = p->polyline().getSegment(k).first;
                    at.push_back(pointsOf(s, straightCuts(s)));
                }
                polyLinePieces(pieces, i, p, at, true, true, same);
            } else if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(f)) {
                if (!c->curve()) continue;
                const std::vector<double> ts = merged(curveCuts(*c->curve()));
                if (!ts.empty()) curvePieces(pieces, i, c, ts);
            } else if (auto* a = dynamic_cast<Na3DViewArc*>(f)) {
                const Na3DArc& arc = a->arc();
                Na3DNurbsCurve form;
                if (!makeArcCurve(form, arc.getCenter(), arc.getNormal(), arc.getStartVector(),
                                  arc.getAngle()))
                    continue;
                std::vector<double> ts = curveCuts(form);
                std::sort(ts.begin(), ts.end());
                std::vector<double> angles;
                for (double t : ts) {
                    Na3DPoint q;
                    if (form.getPoint(q, t)) angles.push_back(angleOnArc(arc, q));
                }
                if (!angles.empty()) arcPieces(pieces, i, a, angles);
            }
        }
    }
    filePieces(frame, step, pieces, true);
    frame.setWaitCursor(false);
    frame.record(step);
    frame.endUpdate();
}

}  // namespace NaLineCommands
