// Polyline offsets, corners and parts, assembly and splitting, mesh borders, reversal and curve
// interpolation.
#include "commands/NaPolyLineCommands.h"

#include <cmath>
#include <functional>
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaOffsetPlane.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureAllCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/NaPropertyValues.h"
#include "document/NaTurnOverCommand.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DVPolyLineCPropCommand.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/NaBasicFigureCommon.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "foundation/NaConstants.h"
#include "foundation/NaLinePlane.h"
#include "mesh/Na3DSegmentVector.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaPolyLineCommands {

namespace {

NaCommandSelection polyLines(bool whole, bool part) {
    NaCommandSelection r;
    r.types = {kFigPolyline};
    r.whole = whole;
    r.part = part;
    return r;
}

// The vector keeps its length, because the plane search weighs each turn against the lengths of
// its two steps.
Na3DPoint directionOf(const NaPolyLine& p, int k) {
    const Na3DSegment s = p.getSegment(k).first;
    return s.getPoint1() - s.getPoint0();
}

// Whether the first segment ends where the second starts, within the points' 1e-7 as it stands
// for segments of their lengths.
bool joinsOn(const Na3DSegment& first, const Na3DSegment& second) {
    // The longer of the two segments sets the tolerance, so the answer does not depend on which of
    // them is short.
    const double size = std::max((first.getPoint1() - first.getPoint0()).length(),
                                 (second.getPoint1() - second.getPoint0()).length());
    return naSameWithin(first.getPoint1(), second.getPoint0(), naLengthTolerance(1e-7, size));
}

// The segments of one chain in the order they join, walked from its first listed segment
// forwards, or backwards when the first does not end where the second starts.
std::vector<Na3DSegment> chainSegments(const std::vector<NaPolyLine::SegmentIterator>& chain) {
    std::vector<Na3DSegment> out;
    for (const auto& it : chain) out.push_back(it.getSegment().first);
    // Only the first pair decides, and the segments themselves are not flipped. A chain listed as
    // B-C, A-B does not join at C and A, so it is reversed to A-B, B-C. This needs segments that
    // already run the same way round; a single segment has no order to decide.
    if (out.size() >= 2 && !joinsOn(out[0], out[1])) std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

// ---- 2D offset ---------------------------------------------------------------------------

bool offsetPlaneNormal(Na3DPoint& normal, const NaPolyLine& polyline, const Na3DPoint& xAxis,
                       const Na3DPoint& yAxis, const Na3DPoint& zAxis) {
    const int n = polyline.getSegmentCount();
    // Everything below needs at least one segment, for the first step as well as for the overall
    // direction.
    if (n == 0) return false;
    std::vector<Na3DPoint> steps;
    // Steps follow the list order, so two listed neighbours count as a turn even where they do not
    // touch.
    for (int k = 0; k < n; ++k) steps.push_back(directionOf(polyline, k));
    // A straight polyline lies along its overall direction (its one segment's, for one).
    const Na3DPoint overall = n == 1 ? steps.front()
                                     : polyline.getSegment(n - 1).first.getPoint1() -
                                           polyline.getSegment(0).first.getPoint0();
    return naOffsetPlaneNormal(normal, steps, overall, xAxis, yAxis, zAxis);
}

void offsetPolyLine(NaPolyLine& out, const NaPolyLine& polyline, const Na3DPoint& normal,
                    double distance) {
    // Each segment is moved sideways by itself and then cut or lengthened to meet its moved
    // neighbours. With normal (0, 0, 1) and distance 1, the sides (0,0)-(10,0) and (10,0)-(10,10)
    // move to the lines y = -1 and x = 11, and their corner becomes (11, -1).
    out.clear();
    // The segments are offset and crossed as those of a polyline of 1 to 1024 units: scaled by
    // the power of two that brings them there, and the new ends scaled back (no digit changes).
    NaPointBounds box;
    for (int i = 0; i < polyline.getPointCount(); ++i) box.add(*polyline.getPointTag(i));
    const double f = naPowerOfTwoScale(box.extent());
    // The distance is scaled together with the points, as the work is done in the scaled size. A
    // segment without a direction gets a zero vector and stays where it is.
    auto shifted = [&](const Na3DSegment& s) {
        const Na3DPoint a = s.getPoint0() * f, b = s.getPoint1() * f;
        const Na3DPoint u = naOffsetDirection(b - a, normal);
        return Na3DSegment(a + u * (distance * f), b + u * (distance * f));
    };
    for (int k = 0; k < polyline.getSegmentCount(); ++k) {
        const NaPolyLine::SegmentIterator it = polyline.getSegmentIterator(k);
        const Na3DSegment own = shifted(it.getSegment().first);
        Na3DPoint ends[2] = {own.getPoint0(), own.getPoint1()};
        // End 0 is the segment's start and end 1 its end. Each corner is therefore worked out
        // twice, once from either segment.
        for (int e = 0; e < 2; ++e) {
            NaPolyLine::SegmentIterator next;
            // A free end has no neighbour and keeps its plain sideways shift.
            if (!polyline.getNeighbourSegment(next, it, e)) continue;
            // The two segments at a corner take the same point, bit for bit, so that they join
            // however little the corner turns: their crossing in one order of the two, and for
            // lines too near parallel to cross, the middle of their ends there.
            const Na3DSegment other = shifted(next.getSegment().first);
            // Rounding can make a crossing depend on the order of its arguments, so the tags
            // choose an order that is the same from both sides. std::less is used because a plain
            // < on unrelated pointers has no guaranteed order.
            const bool ownFirst = std::less<const void*>()(it.tag, next.tag);
            Na3DPoint crossing;
            // In the parallel case the neighbour before this segment meets it with its end, and
            // the one after it with its start. The sum is the same in either order, so both visits
            // again give equal points.
            if (intersectLines(crossing, ownFirst ? own : other, ownFirst ? other : own))
                ends[e] = crossing;
            else
                ends[e] = (ends[e] + (e == 0 ? other.getPoint1() : other.getPoint0())) * 0.5;
        }
        out.addSegment(Na3DSegment(ends[0] * (1 / f), ends[1] * (1 / f)), 0);
    }
}

void offset2D(CTalvixDoc& doc, const Ask<NaOffsetOptions>& ask) {
    NaCommandFrame frame(doc, kOffset2D);
    std::vector<int> indices;
    if (!frame.select(polyLines(true, false), indices)) return;
    Na3DPoint origin, xAxis, yAxis, zAxis;
    doc.GetCurrentUCSFrame(origin, xAxis, yAxis, zAxis);
    // The two vectors run in step: normals[k] belongs to planar[k].
    std::vector<Na3DViewPolyLine*> planar;
    std::vector<Na3DPoint> normals;
    for (int i : indices) {
        auto* p = dynamic_cast<Na3DViewPolyLine*>(frame.figure(i));
        Na3DPoint n;
        if (p && offsetPlaneNormal(n, p->polyline(), xAxis, yAxis, zAxis)) {
            planar.push_back(p);
            normals.push_back(n);
        }
    }
    // Planarity is settled before the options are asked for, so nobody fills in a dialog for a
    // selection that yields nothing.
    if (planar.empty()) {
        NaCommandFrame::message(L"平面上にないポリラインはオフセットできません。");
        return;
    }
    if (planar.size() < indices.size())
        NaCommandFrame::message(
            L"平面上にないポリラインがありました。これらはオフセットされません。");
    NaOffsetOptions options;
    // An empty ask runs the command with the default options. Cancel leaves here, before the
    // update begins and before anything is allocated.
    if (ask && !ask(options)) return;
    frame.beginUpdate();
    auto* add = new NaAddCommand(&doc);
    for (size_t k = 0; k < planar.size(); ++k) {
        auto* offset = new NaPolyLine;
        offsetPolyLine(*offset, planar[k]->polyline(), normals[k], options.distance);
        auto* f = new Na3DViewPolyLine;
        f->copyDisplayAttributes(planar[k]);
        f->setGeometry(offset);
        f->setMaterial(planar[k]->getMaterial());
        // The new polyline goes into its source's group; the source itself stays in the document
        // unchanged.
        frame.append(add, f, planar[k]->getGroup());
    }
    auto* step = new NaCommandComposite(L"ポリラインの二次元オフセット");
    step->add(add);
    frame.record(step);
    frame.endUpdate();
}

// ---- corners and parts ---------------------------------------------------------------------

namespace {

// Rounding and chamfering share everything but the figure's operation.
template <class Options>
void reshapeCorners(CTalvixDoc& doc, unsigned id, const wchar_t* name, const Ask<Options>& ask,
                    const std::function<void(Na3DViewPolyLine*, const Options&)>& apply) {
    NaCommandFrame frame(doc, id);
    std::vector<int> indices;
    if (!frame.select(polyLines(true, true), indices) || !frame.dropBoneBound(indices)) return;
    Options options;
    // The test is made at compile time, so an options type without figureSize still compiles.
    // Where the member exists it is filled before the dialog runs.
    if constexpr (requires { options.figureSize; }) {
        std::vector<Na3DViewFigureBase*> selected;
        for (int i : indices) selected.push_back(frame.figure(i));
        options.figureSize = naFiguresSize(selected);
    }
    if (ask && !ask(options)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(name);
    for (int i : indices) {
        auto* p = dynamic_cast<Na3DViewPolyLine*>(frame.figure(i));
        if (!p) continue;
        // Both commands are built before apply changes the figure, and this order must stay: built
        // later, they would find only the reshaped polyline.
        step->add(new Na3DVPolyLineCPropCommand(p));
        auto* whole = new NaChangeFigureAllCommand(p);
        apply(p, options);
        step->add(whole);
    }
    frame.record(step);
    frame.endUpdate();
}

}  // namespace

void roundCorners(CTalvixDoc& doc, const Ask<NaRoundCornerOptions>& ask) {
    reshapeCorners<NaRoundCornerOptions>(doc, kRoundCorners, L"丸み付け", ask,
                                         [](Na3DViewPolyLine* p, const NaRoundCornerOptions& o) {
                                             p->roundCorners(o.radius, o.divisions);
                                         });
}

void chamferCorners(CTalvixDoc& doc, const Ask<NaChamferOptions>& ask) {
    reshapeCorners<NaChamferOptions>(
        doc, kChamferCorners, L"面取り", ask,
        [](Na3DViewPolyLine* p, const NaChamferOptions& o) { p->chamferCorners(o.length); });
}

void detachParts(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kDetachParts);
    std::vector<int> indices;
    if (!frame.select(polyLines(false, true), indices) || !frame.dropBoneBound(indices)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"ポリラインの部分の切り離し");
    auto* add = new NaAddCommand(&doc);
    for (int i : indices) {
        auto* p = dynamic_cast<Na3DViewPolyLine*>(frame.figure(i));
        Na3DViewPolyLine* detached = nullptr;
        // The call returns the undo record of the cut and hands out the new polyline through its
        // argument. Without a record the argument is not used.
        NaCommandComposite* r = p ? p->detachSelectedParts(detached) : nullptr;
        if (!r) continue;
        step->add(r);
        detached->setSelected(true);
        frame.append(add, detached, nullptr);  // it has joined the source's group already
    }
    // The added figures are filed after all the records of the cuts, in the same composite, so
    // that one undo step covers both.
    step->add(add);
    frame.record(step);
    frame.endUpdate();
}

// ---- assembly and splitting --------------------------------------------------------------

void assemble(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kAssemble);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigSegment, kFigPolyline, kFigNurbsCurve, kFigArc};
    if (!frame.select(request, indices)) return;
    frame.beginUpdate();
    // The result joins a group only when all sources share it. It starts as the first figure's
    // group and turns null at the first source that differs; from then on it stays null, since a
    // later source either differs from null or has no group.
    Na3DViewFigureGroup* group = frame.figure(indices.front())->getGroup();
    Na3DSegmentVector<int> segments;
    // The limits start the wrong way round, so the first width replaces both.
    float widest = -1e30f, narrowest = 1e30f;
    auto width = [&](float w) {
        widest = std::max(widest, w);
        narrowest = std::min(narrowest, w);
    };
    for (int i : indices) {
        Na3DViewFigureBase* f = frame.figure(i);
        if (f->getGroup() != group) group = nullptr;
        if (auto* s = dynamic_cast<Na3DViewSegment*>(f)) {
            segments.addSegment(s->segment(), 0);
            width(s->getRadius());
        } else if (auto* p = dynamic_cast<Na3DViewPolyLine*>(f)) {
            // A polyline gives its segments one by one, without regard to its chains; the chains
            // are formed again from all the sources together.
            for (int k = 0; k < p->polyline().getSegmentCount(); ++k)
                segments.addSegment(p->polyline().getSegment(k).first, 0);
            width(p->getRadius());
        } else if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(f)) {
            const Na3DNurbsCurve* curve = c->curve();
            width(c->m_renderRadius);
            // A curve of degree 0 has no spans to walk, so it adds no segments.
            if (!curve || curve->getDegree() == 0) continue;
            const std::vector<double>& knots = curve->getKnots();
            // The curve is defined from the knot at the degree to the knot at the control point
            // count. Degree 3 with 5 control points gives the spans starting at knots 3 and 4, and
            // with 4 divisions 8 pieces.
            const int p0 = curve->getDegree();
            const int divisions = std::max(1, c->m_divisions);
            Na3DPoint previous;
            if (!curve->getPoint(previous, knots[static_cast<size_t>(p0)])) continue;
            for (int k = p0; k < curve->getControlPointCount(); ++k) {
                const double a = knots[static_cast<size_t>(k)],
                             b = knots[static_cast<size_t>(k + 1)];
                // The count starts at 1 because previous already holds the point at the start of
                // the span.
                for (int j = 1; j <= divisions; ++j) {
                    Na3DPoint next;
                    // When a point fails, previous stays as it is, so the next piece bridges the
                    // gap and the chain is not broken.
                    if (!curve->getPoint(next, a + j * (b - a) / divisions)) continue;
                    segments.addSegment(Na3DSegment(previous, next), 0);
                    previous = next;
                }
            }
        } else if (auto* a = dynamic_cast<Na3DViewArc*>(f)) {
            const Na3DArc& arc = a->arc();
            width(a->getRenderRadius());
            // floor(|sweep| / angle) + 1 pieces, the sweep taken in degrees as the user gave it:
            // a quarter arc stored in radians is 90 degrees, not a rounding error below.
            const double degrees = std::fabs(arc.getAngle()) * 57.2957795130823;
            // The 1e-9 keeps a quotient that rounding leaves just under a whole number from losing
            // a piece: 90 degrees at a setting of 30 gives 3, and so 4 pieces.
            const int n = static_cast<int>(std::floor(degrees / naArcDivAngleSetting() + 1e-9)) + 1;
            Na3DPoint previous = arc.getCenter() + arc.getStartVector();
            for (int j = 1; j <= n; ++j) {
                // Each point is turned from the start vector by its full angle, not from the point
                // before it, so rounding does not add up along the arc. The signed angle makes a
                // negative sweep run the other way.
                const Na3DPoint next =
                    arc.getCenter() +
                    naTurnAbout(arc.getStartVector(), arc.getNormal(), j * arc.getAngle() / n);
                segments.addSegment(Na3DSegment(previous, next), 0);
                previous = next;
            }
        }
    }
    // The pieces were added in whatever direction each source had, so they are oriented together
    // before being copied into the polyline.
    segments.orientChains();
    // The smart pointer frees the polyline if the command leaves early; after that the figure
    // receives it.
    auto polyline = std::make_unique<NaPolyLine>();
    for (int k = 0; k < segments.getSegmentCount(); ++k)
        polyline->addSegment(segments.getSegment(k).first, 0);
    // Lines that give no segment at all are left as they are.
    if (polyline->getSegmentCount() == 0) return;
    auto* f = new Na3DViewPolyLine;
    f->setGeometry(polyline.release());
    // The sources may have different materials, so none of them is taken; the document's first one
    // is used, and the list must not be empty.
    f->setMaterial(doc.m_materials.front());
    // One width when they differ by less than NaEpsilon as it stands for lines of this size.
    NaPointBounds box;
    for (int k = 0; k < segments.getSegmentCount(); ++k) {
        box.add(segments.getSegment(k).first.getPoint0());
        box.add(segments.getSegment(k).first.getPoint1());
    }
    // A width of 0 stands for sources that disagree: widths 2 and 2 give 2, while 2 and 3 in a
    // drawing of ordinary size give 0.
    f->setRadius(widest - narrowest < naLengthTolerance(NaEpsilon, box.extent()) ? widest : 0.0f);
    f->setSelected(true);
    auto* add = new NaAddCommand(&doc);
    frame.append(add, f, group);
    auto* step = new NaCommandComposite(L"ポリラインの作成");
    step->add(add);
    // Erasing the sources belongs to the same step as adding the result, so undo cannot bring back
    // one without the other.
    step->add(frame.erase(indices));
    frame.record(step);
    frame.endUpdate();
}

void splitByConnection(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kSplitByConnection);
    std::vector<int> indices;
    if (!frame.select(polyLines(true, false), indices) || !frame.dropBoneBound(indices)) return;
    frame.beginUpdate();
    auto add = std::make_unique<NaAddCommand>(&doc);
    // The figure count is compared with this one later to see whether any piece was made.
    const int before = frame.figureCount();
    for (int i : indices) {
        auto* p = dynamic_cast<Na3DViewPolyLine*>(frame.figure(i));
        if (!p) continue;
        std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
        // The chains hold iterators into the source polyline, so the source must stay untouched
        // until its segments are copied. The sources are erased only after all of them have been
        // split.
        p->polyline().getConnectedChains(chains);
        for (const auto& chain : chains) {
            auto* piece = new NaPolyLine;
            for (const auto& it : chain) piece->addSegment(it.getSegment().first, 0);
            // No figure holds the piece yet, so it has to be deleted here.
            if (piece->getSegmentCount() == 0) {
                delete piece;
                continue;
            }
            auto* f = new Na3DViewPolyLine;
            f->copyDisplayAttributes(p);
            f->setGeometry(piece);
            f->setMaterial(p->getMaterial());
            f->setSelected(true);
            frame.append(add.get(), f, p->getGroup());
        }
    }
    // With no pieces the command must stop before the erase below, or the sources would vanish
    // with nothing in their place.
    if (frame.figureCount() == before) {
        frame.endUpdate();
        return;
    }
    auto* step = new NaCommandComposite(L"複数のポリラインに分割");
    step->add(add.release());
    // The indices were taken before the new figures were appended, so this relies on appending not
    // to shift them.
    step->add(frame.erase(indices));
    frame.record(step);
    frame.endUpdate();
}

void bordersOfMeshes(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kBordersOfMeshes);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigTriangleMesh};
    if (!frame.select(request, indices)) return;
    frame.beginUpdate();
    auto add = std::make_unique<NaAddCommand>(&doc);
    int made = 0;
    for (int i : indices) {
        auto* m = dynamic_cast<Na3DViewTPolyMesh*>(frame.figure(i));
        // Each mesh gets a border of its own, so loops of different meshes are never joined into
        // one chain, and the border outlives the iterators taken from it.
        NaPolyLine border;
        // The order of the tests matters: the figure and its solid are checked for null before the
        // loops are asked for.
        if (!m || !m->getSolid() || !m->getSolid()->getBorderLoops(border)) continue;
        std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
        border.getConnectedChains(chains);
        for (const auto& chain : chains) {
            auto* piece = new NaPolyLine;
            for (const auto& it : chain) piece->addSegment(it.getSegment().first, 0);
            if (piece->getSegmentCount() == 0) {
                delete piece;
                continue;
            }
            auto* f = new Na3DViewPolyLine;
            f->setGeometry(piece);
            // Only the material and the group come from the mesh; the polyline keeps its own
            // display attributes otherwise.
            f->setMaterial(m->getMaterial());
            frame.append(add.get(), f, m->getGroup());
            ++made;
        }
    }
    // When no mesh gave a border, no undo step is filed, and the unused add command is freed by
    // its smart pointer.
    if (made == 0) {
        frame.endUpdate(false);
        NaCommandFrame::message(L"境界が見つかりませんでした。");
        return;
    }
    auto* step = new NaCommandComposite(L"境界ポリラインの作成");
    step->add(add.release());
    frame.record(step);
    frame.endUpdate();
    NaCommandFrame::inform(std::to_wstring(made) + L"本のポリライン作成");
}

void reverse(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kReverse);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = allFigureTypesExcept({kFigPoint, kFigLight, kFigJoint, kFigPartReference});
    if (!frame.select(request, indices) || !frame.dropBoneBound(indices)) return;
    frame.beginUpdate();
    auto* record = new NaTurnOverCommand(&doc);
    for (int i : indices) {
        // The figure is turned over here and then reported to the record by its index; this code
        // passes on no copy of the former shape.
        frame.figure(i)->turnOver();
        record->addFigure(i);
    }
    frame.record(record);
    frame.endUpdate();
}

// ---- curve interpolation -------------------------------------------------------------------

void interpolate(CTalvixDoc& doc, const Ask<NaInterpolationOptions>& ask) {
    NaCommandFrame frame(doc, kInterpolate);
    std::vector<int> indices;
    if (!frame.select(polyLines(true, false), indices)) return;
    NaInterpolationOptions options;
    std::vector<Na3DViewFigureBase*> selected;
    for (int i : indices) selected.push_back(frame.figure(i));
    // The size of the selection is filled in before the dialog runs, so it is there for the dialog
    // and for the check that follows.
    options.figureSize = naFiguresSize(selected);
    if (ask && !ask(options)) return;
    // The options are checked even when no dialog was shown, since the piece length is used as a
    // divisor below. Any complaint ends the command before the document is touched.
    if (!checkInterpolationOptions(options).empty()) return;
    frame.beginUpdate();
    const int before = frame.figureCount();
    auto add = std::make_unique<NaAddCommand>(&doc);
    // The add command is itself the undo step here, with no composite around it, so it carries the
    // name.
    add->m_name = L"ポリラインの曲線補間";
    for (int i : indices) {
        auto* p = dynamic_cast<Na3DViewPolyLine*>(frame.figure(i));
        if (!p) continue;
        auto result = std::make_unique<NaPolyLine>();
        std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
        p->polyline().getConnectedChains(chains);
        for (const auto& chain : chains) {
            // A single segment has no corner to smooth. Such a chain is left out of the new
            // polyline.
            if (chain.size() < 2) continue;
            const std::vector<Na3DSegment> walk = chainSegments(chain);
            std::vector<Na3DPoint> vertices;
            for (const Na3DSegment& s : walk) vertices.push_back(s.getPoint0());
            const bool closed = joinsOn(walk.back(), walk.front());
            // A closed chain ends on its first vertex, which must not be listed twice. Three
            // segments give 3 vertices when closed and 4 when open.
            if (!closed) vertices.push_back(walk.back().getPoint1());
            Na3DNurbsCurve curve;
            if (!NaCurveSurfaceOps::makeInterpolatingCurve(curve, vertices, closed)) continue;
            // The count applies to each chain separately, not to the polyline as a whole.
            int m = options.count;
            if (options.mode == 1) {
                double length = 0;
                for (size_t k = 1; k < vertices.size(); ++k)
                    length += (vertices[k] - vertices[k - 1]).length();
                // The vertex list of a closed chain lacks the side back to the start, so its
                // length is added here.
                if (closed) length += (vertices.front() - vertices.back()).length();
                // As many pieces as the length takes, up to a bound that keeps the count an int
                // and the polyline one the program can hold.
                constexpr double kMostPieces = 1e6;
                // The length is that of the straight sides, not of the curve: 10 units at a piece
                // length of 3 give 4 pieces. The limit is applied while the value is still a
                // double, because converting one too large for an int is undefined.
                m = static_cast<int>(std::min(std::ceil(length / options.length), kMostPieces));
            }
            double lo = 0, hi = 0;
            if (m <= 0 || !curve.getParamRange(lo, hi)) continue;
            Na3DPoint previous;
            if (!curve.getPoint(previous, lo)) continue;
            for (int k = 1; k <= m; ++k) {
                Na3DPoint next;
                // The pieces are equal in parameter, not in length: from 0 to 1 with m = 4 the
                // first ends at 0.25. Multiplying by k before dividing by m keeps the division in
                // doubles, and the minimum stops rounding from carrying the last point past the
                // end of the range.
                if (!curve.getPoint(next, std::min(hi, lo + (hi - lo) * k / m))) continue;
                result->addSegment(Na3DSegment(previous, next), 0);
                previous = next;
            }
        }
        // All chains of one source share a single result. If none of them gave a curve, no figure
        // is made for that source.
        if (result->getSegmentCount() == 0) continue;
        auto* f = new Na3DViewPolyLine;
        f->copyDisplayAttributes(p);
        f->setGeometry(result.release());
        f->setMaterial(p->getMaterial());
        frame.append(add.get(), f, p->getGroup());
    }
    // The sources are kept, so the step only adds figures. If none was added, nothing is recorded
    // and the command is freed.
    if (frame.figureCount() > before) frame.record(add.release());
    frame.endUpdate();
}

}  // namespace NaPolyLineCommands
