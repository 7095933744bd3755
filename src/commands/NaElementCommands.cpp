// Snapping nearby vertices together, and halving the elements of figures.
#include "commands/NaElementCommands.h"

#include <algorithm>
#include <map>
#include <memory>

#include "commands/NaCommandFrame.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaVertexMarker.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/NaModelTolerance.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/Na3DOctree.h"
#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

namespace NaElementCommands {

// ---- vertex snapping ---------------------------------------------------------------------------

void harmonizeVertices(CTalvixDoc& doc, const std::function<bool(NaHarmonizeOptions&)>& ask) {
    // Works in three stages: collect the vertices, decide for each whether it stays or moves, then
    // apply the moves figure by figure. Nothing moves until all offsets are known, so each
    // decision rests on the original positions.
    NaCommandFrame frame(doc, kHarmonizeVertices);
    std::vector<int> selection;
    NaCommandSelection request;
    request.anyType = true;
    request.part = true;
    if (!frame.select(request, selection)) return;

    // The vertex records of the selection, figure by figure in list order.
    struct Record {
        Na3DViewFigureBase* figure;
        int vertex;
        Na3DPoint position;
    };
    std::vector<Record> records;
    bool boneSkipped = false;
    // Indices 0 to 2 hold the maxima and 3 to 5 the minima. They start inside out, so the first
    // vertex sets both.
    double box[6] = {-9999999999.0, -9999999999.0, -9999999999.0,
                     9999999999.0,  9999999999.0,  9999999999.0};
    for (int i = 0; i < frame.figureCount(); ++i) {
        Na3DViewFigureBase* f = frame.figure(i);
        if (!f->isSelected() && !f->hasPartSelection()) continue;
        // A bone-bound figure does not stop the command. It only changes the message when no other
        // vertex is found.
        if (NaCommandFrame::isBoneBound(f)) {
            boneSkipped = true;
            continue;
        }
        NaVertexMarkerList markers;
        f->appendVertexDrawObjectsIfSelected(markers, false);
        // The loop owns the markers and deletes each one, so figure, index and position are copied
        // into a record first.
        for (NaVertexMarker* m : markers) {
            const Na3DPoint p = m->getPosition();
            records.push_back({m->getFigure(), m->getVertexIndex(), p});
            const double c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                box[a] = std::max(box[a], c[a]);
                box[a + 3] = std::min(box[a + 3], c[a]);
            }
            delete m;
        }
    }
    if (records.empty()) {
        NaCommandFrame::message(
            boneSkipped ? kNaBoneVertexMessage
                        : L"この操作は、図形を選択または部分選択してから行ってください。");
        return;
    }
    NaHarmonizeOptions options;
    // Without a callback the default options apply. Cancelling returns before the update begins
    // and before any command is allocated.
    if (ask && !ask(options)) return;

    const float d = options.distance;
    const float d2 = d * d;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"頂点の位置を合わせる");
    auto* moves = new NaMoveCPointCommand;
    step->add(moves);
    // The index holds the positions from the box's low corner, in single precision: measured from
    // there a float resolves a millionth of the vertices' spread, where survey coordinates of
    // tens of kilometres in millimetres would leave it a few millimetres. Its root is the box
    // grown by the distance and a millionth of a unit as it stands for vertices of this spread.
    const Na3DPoint low(box[3], box[4], box[5]);
    const double spread = std::max({box[0] - box[3], box[1] - box[4], box[2] - box[5], 0.0});
    const float grow = d + static_cast<float>(naLengthTolerance(1e-6, spread));
    auto local = [&low](double v, int a) {
        return static_cast<float>(v - (a == 0 ? low.x : a == 1 ? low.y : low.z));
    };
    // Coordinates are relative to the low corner, so the low sides are just -grow. With vertices
    // from 0 to 10 and a distance of 0.5, the root reaches slightly past -0.5 and 10.5 and
    // encloses every box inserted below.
    Na3DOctree<int> kept(local(box[0], 0) + grow, local(box[1], 1) + grow, local(box[2], 2) + grow,
                         -grow, -grow, -grow);
    // Offsets and vertex indices run in parallel: entry k of one belongs to entry k of the other.
    struct Moves {
        std::vector<Na3DPoint> offsets;
        std::vector<int> indices;
    };
    // The map sorts by pointer value, which can differ from run to run. This list keeps the
    // figures in the order of their first moved vertex, and the moves are applied in that order.
    std::vector<Na3DViewFigureBase*> order;
    std::map<Na3DViewFigureBase*, Moves> byFigure;
    int moved = 0;
    // An earlier vertex stays and later ones come to it. Only vertices that stay enter the index,
    // so a target never moves itself. With distance 1 and vertices at 0, 0.8 and 1.6 on a line,
    // the second moves to 0, while the third finds nothing within reach and stays.
    for (size_t i = 0; i < records.size(); ++i) {
        const Na3DPoint& p = records[i].position;
        const float x = local(p.x, 0), y = local(p.y, 1), z = local(p.z, 2);
        int n = 0;
        // The returned array belongs to the caller, and the unique_ptr frees it at the end of each
        // pass.
        std::unique_ptr<int[]> near(kept.findAtPoint(n, x, y, z));
        bool snapped = false;
        // The first kept vertex within reach wins, in the order the index returns them, even if
        // another is nearer.
        for (int k = 0; k < n && !snapped; ++k) {
            const Na3DPoint& q =
                records[static_cast<size_t>(near[static_cast<size_t>(k)])].position;
            const Na3DPoint offset = q - p;
            // The index finds cubes, not spheres, so the true distance is still tested: with
            // distance 1, an offset of (0.9, 0.9, 0) lies in the cube but is about 1.27 long. The
            // length is rounded to float because d2 is one.
            if (static_cast<float>(offset.squaredLength()) > d2) continue;
            snapped = true;
            // A vertex already on its target counts as snapped, so it is neither moved nor counted
            // nor added to the index a second time.
            if (offset.x == 0 && offset.y == 0 && offset.z == 0) continue;
            Na3DViewFigureBase* f = records[i].figure;
            if (!byFigure.count(f)) order.push_back(f);
            byFigure[f].offsets.push_back(offset);
            byFigure[f].indices.push_back(records[i].vertex);
            ++moved;
        }
        // The box reaches d to each side, so a later lookup at a single point finds every kept
        // vertex that could be within the distance.
        if (!snapped) kept.insert(x + d, y + d, z + d, x - d, y - d, z - d, static_cast<int>(i));
    }
    for (Na3DViewFigureBase* f : order) {
        // The command receives the same offsets and indices that are applied on the next line, one
        // call per figure for all its vertices.
        moves->addMove(f, byFigure[f].offsets, byFigure[f].indices);
        f->moveControlPoints(byFigure[f].offsets, byFigure[f].indices, false);
    }
    // A step without moves is deleted instead of recorded.
    if (moved > 0)
        frame.record(step, false);
    else
        delete step;
    doc.m_modified = true;
    frame.endUpdate();
    if (moved > 0)
        NaCommandFrame::inform(L"動いた頂点の数：" + std::to_wstring(moved));
    else
        NaCommandFrame::inform(L"動いた頂点はありません。");
}

// ---- element subdivision -----------------------------------------------------------------------

namespace {

Na3DPoint mid(const Na3DPoint& a, const Na3DPoint& b) {
    return (a + b) * 0.5;
}

// All four components are averaged, so the heavier point pulls the result towards itself. Points
// at 0 and 4 with weights 1 and 3 are stored as 0 and 12; the mean is 6 with weight 2, which lies
// at 3 rather than 2.
Na3DHPoint mid(const Na3DHPoint& a, const Na3DHPoint& b) {
    return Na3DHPoint((a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5, (a[2] + b[2]) * 0.5,
                      (a[3] + b[3]) * 0.5);
}

// Midpoints between neighbours (and between the last and the first when closed).
std::vector<Na3DHPoint> refined(const std::vector<Na3DHPoint>& points, bool closed) {
    // Original points keep their order and each is followed by its midpoint. Four points become 7
    // when open and 8 when closed, since closing adds one more gap.
    std::vector<Na3DHPoint> out;
    for (size_t i = 0; i < points.size(); ++i) {
        out.push_back(points[i]);
        if (i + 1 < points.size())
            out.push_back(mid(points[i], points[i + 1]));
        else if (closed)
            out.push_back(mid(points[i], points.front()));
    }
    return out;
}

// Uniform knots for n control points: clamped on [0, 1] when open, over [0, 1] when closed.
std::vector<double> uniformKnots(int n, int p, bool closed) {
    // The count must fit the points and the degree. Closed, 8 points of degree 3 get 8 + 6 + 1 =
    // 15 knots in steps of 1/14. Open, 7 points of degree 3 get three zeros, 0 to 1 in quarters
    // and three ones, so 11 = 7 + 3 + 1. When open, n must be greater than p, because the step
    // divides by n - p.
    std::vector<double> k;
    if (closed) {
        for (int i = 0; i <= n + 2 * p; ++i) k.push_back(static_cast<double>(i) / (n + 2 * p));
        return k;
    }
    for (int i = 0; i < p; ++i) k.push_back(0.0);
    for (int i = 0; i <= n - p; ++i) k.push_back(static_cast<double>(i) / (n - p));
    for (int i = 0; i < p; ++i) k.push_back(1.0);
    return k;
}

// This refines the control polygon and spaces the knots anew; it is not knot insertion. The old
// knots are not carried over, so the curve can change shape slightly. The caller takes over the
// new object.
Na3DNurbsCurve* halvedCurve(const Na3DNurbsCurve& c) {
    const std::vector<Na3DHPoint> points = refined(c.getHControlPoints(), c.isClosed());
    const int n = static_cast<int>(points.size());
    return new Na3DNurbsCurve(uniformKnots(n, c.getDegree(), c.isClosed()), points, c.getDegree(),
                              c.isClosed(), true, 0.1);
}

// Doubles the net in two passes, first along u inside each row, then along v between rows. An open
// net of 4 by 4 becomes 7 by 7. As with curves, the knots are spaced anew in both directions.
Na3DNurbsSurface* halvedSurface(const Na3DNurbsSurface& s) {
    const int nu = s.getControlPointCount(1), nv = s.getControlPointCount(2);
    const std::vector<Na3DHPoint>& net = s.getHControlNet();
    std::vector<std::vector<Na3DHPoint>> rows;
    for (int iv = 0; iv < nv; ++iv) {
        // The net is stored with u running fastest, so row iv occupies nu consecutive points.
        std::vector<Na3DHPoint> row(net.begin() + iv * nu, net.begin() + (iv + 1) * nu);
        rows.push_back(refined(row, s.isClosed(1)));
    }
    std::vector<std::vector<Na3DHPoint>> all;
    for (int iv = 0; iv < nv; ++iv) {
        all.push_back(rows[static_cast<size_t>(iv)]);
        const bool last = iv + 1 == nv;
        // An open surface has no gap after its last row. A closed one gets one more row between
        // the last and the first.
        if (last && !s.isClosed(2)) break;
        const std::vector<Na3DHPoint>& next = rows[last ? 0 : static_cast<size_t>(iv + 1)];
        std::vector<Na3DHPoint> between;
        for (size_t k = 0; k < next.size(); ++k)
            between.push_back(mid(rows[static_cast<size_t>(iv)][k], next[k]));
        all.push_back(between);
    }
    // Every row has the same length after the first pass, so the first row gives the new u count;
    // the test covers a net with no rows.
    const int newU = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    const int newV = static_cast<int>(all.size());
    std::vector<Na3DHPoint> flat;
    for (const auto& row : all) flat.insert(flat.end(), row.begin(), row.end());
    return new Na3DNurbsSurface(uniformKnots(newU, s.getDegree(1), s.isClosed(1)),
                                uniformKnots(newV, s.getDegree(2), s.isClosed(2)), newU, newV, flat,
                                s.getDegree(1), s.getDegree(2), s.isClosed(1), s.isClosed(2), true,
                                0.1);
}

}  // namespace

// Each selected figure is replaced by new ones built from its halves or midpoints. A branch either
// calls put for its new figures and falls through to divided, or counts the figure as not divided
// and continues, which leaves the original in place.
void subdivideElements(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kSubdivideElements);
    std::vector<int> indices;
    NaCommandSelection request;
    request.anyType = true;
    if (!frame.select(request, indices) || !frame.dropBoneBound(indices)) return;
    frame.beginUpdate();
    // The unique_ptr frees the command if nothing is divided; otherwise it is released into the
    // composite step.
    auto add = std::make_unique<NaAddCommand>(&doc);
    // The originals are only listed here and erased after the loop. Erasing them inside it could
    // shift the remaining indices and would pull the source away from references still in use.
    std::vector<int> divided;
    int notDivided = 0;
    for (int i : indices) {
        Na3DViewFigureBase* f = frame.figure(i);
        Na3DViewMaterial* material = f->getMaterial();
        // New figures take over the look and group of the source and become selected. The material
        // is set after the attributes are copied, so the source's material has the last word.
        auto put = [&](Na3DViewFigureBase* g) {
            g->copyDisplayAttributes(f);
            g->setMaterial(material);
            g->setSelected(true);
            frame.append(add.get(), g, f->getGroup());
        };
        if (auto* s = dynamic_cast<Na3DViewSegment*>(f)) {
            const Na3DPoint a = s->segment().getPoint0(), b = s->segment().getPoint1();
            put(new Na3DViewSegment(Na3DSegment(a, mid(a, b)), material));
            put(new Na3DViewSegment(Na3DSegment(mid(a, b), b), material));
        } else if (auto* t = dynamic_cast<Na3DViewTriangle*>(f)) {
            const Na3DTriangle& tri = t->triangle();
            const Na3DPoint &p0 = tri.getPoint0(), &p1 = tri.getPoint1(), &p2 = tri.getPoint2();
            const Na3DPoint m01 = mid(p0, p1), m12 = mid(p1, p2), m20 = mid(p2, p0);
            // Three corner triangles and the middle one cover the original exactly. All four list
            // their points in the same turning direction as the source, so the normals keep facing
            // the same side.
            for (const Na3DTriangle& q : {Na3DTriangle(p0, m01, m20), Na3DTriangle(m01, m12, m20),
                                          Na3DTriangle(m01, p1, m12), Na3DTriangle(m12, p2, m20)})
                put(new Na3DViewTriangle(q, material));
        } else if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) {
            NaTPolyMesh* s = m->getSolid();
            if (!s) {
                ++notDivided;
                continue;
            }
            auto* solid = new NaTPolyMesh;
            Na3DViewTPolyMesh::MaterialList subs;
            for (int k = 0; k < s->getTriangleCount(); ++k) {
                Na3DTriangle tri;
                s->getTriangle(tri, k);
                const Na3DPoint &a = tri.getPoint0(), &b = tri.getPoint1(), &c = tri.getPoint2();
                const Na3DPoint ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
                for (const Na3DTriangle& q : {Na3DTriangle(a, ab, ca), Na3DTriangle(ab, bc, ca),
                                              Na3DTriangle(ab, b, bc), Na3DTriangle(bc, c, ca)})
                    if (solid->addTriangle(q, 0)) subs.push_back(m->getSubMaterial(k));
            }
            solid->lock();
            auto* g = new Na3DViewTPolyMesh;
            g->copyDisplayAttributes(m);
            g->setGeometry(solid);
            // The list is filled in any case, but handed over only if the source uses
            // sub-materials.
            if (m->hasSubMaterials()) g->setSubMaterials(subs);
            g->updateNormals();
            put(g);
        } else if (auto* p = dynamic_cast<Na3DViewPolyLine*>(f)) {
            auto* halved = new NaPolyLine;
            // Each segment becomes two that meet at its midpoint, in the original order, so 5
            // segments give 10.
            for (int k = 0; k < p->polyline().getSegmentCount(); ++k) {
                const Na3DSegment seg = p->polyline().getSegment(k).first;
                const Na3DPoint m0 = mid(seg.getPoint0(), seg.getPoint1());
                halved->addSegment(Na3DSegment(seg.getPoint0(), m0), 0);
                halved->addSegment(Na3DSegment(m0, seg.getPoint1()), 0);
            }
            auto* g = new Na3DViewPolyLine;
            g->setGeometry(halved);
            put(g);
        } else if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(f)) {
            // Curves without geometry or of degree 0 stay as they are and count as not divided.
            if (!c->curve() || c->curve()->getDegree() == 0) {
                ++notDivided;
                continue;
            }
            auto* g = new Na3DViewNurbsCurve;
            g->copyDisplayAttributes(c);
            g->setGeometry(halvedCurve(*c->curve()));
            put(g);
        } else if (auto* sf = dynamic_cast<Na3DViewNurbsSurface*>(f)) {
            if (!sf->surface()) {
                ++notDivided;
                continue;
            }
            auto* g = new Na3DViewNurbsSurface;
            g->copyDisplayAttributes(sf);
            g->setGeometry(halvedSurface(*sf->surface()));
            put(g);
        } else if (auto* sd = dynamic_cast<Na3DViewSDivSurf*>(f)) {
            if (!sd->controlMesh()) {
                ++notDivided;
                continue;
            }
            auto* control = new NaSDivSurfFigure(7);
            // The split works on a copy, so the source figure keeps its control mesh. The index
            // tables and the bounding box are renewed afterwards, because the split changes the
            // mesh they describe.
            control->copyFrom(*sd->controlMesh());
            control->splitFacesLinear();
            control->rebuildIndexTables();
            control->updateBoundingBox();
            auto* g = new Na3DViewSDivSurf;
            g->copyDisplayAttributes(sd);
            g->setGeometry(control);
            put(g);
        } else if (auto* a = dynamic_cast<Na3DViewArc*>(f)) {
            const Na3DArc& arc = a->arc();
            // Both arcs share centre and normal and sweep half the angle. The second starts where
            // the first ends, with the start vector turned about the normal by that half: 90
            // degrees become 0 to 45 and 45 to 90.
            const double half = arc.getAngle() / 2;
            put(new Na3DViewArc(
                Na3DArc(arc.getCenter(), arc.getNormal(), arc.getStartVector(), half), material));
            put(new Na3DViewArc(
                Na3DArc(arc.getCenter(), arc.getNormal(),
                        naTurnAbout(arc.getStartVector(), arc.getNormal(), half), half),
                material));
        } else {
            ++notDivided;
            continue;
        }
        // Only figures that received replacements get here, so an undivided one is never erased.
        divided.push_back(i);
    }
    // With nothing to replace, no step is recorded and the update is closed before the message
    // appears.
    if (divided.empty()) {
        frame.endUpdate(false);
        NaCommandFrame::message(L"分割されない図形がありました。");
        return;
    }
    // Adding the new figures and erasing the old ones form a single step, with the addition first.
    auto* step = new NaCommandComposite(L"分割");
    step->add(add.release());
    step->add(frame.erase(divided));
    frame.record(step);
    frame.endUpdate(false);
    // Figures left undivided are reported even though others were divided; the message comes after
    // the step is recorded.
    if (notDivided > 0) NaCommandFrame::message(L"分割されない図形がありました。");
    frame.redraw();
}

}  // namespace NaElementCommands
