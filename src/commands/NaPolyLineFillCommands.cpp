// Meshes made from polylines: the region inside closed polylines, and a band between two.
#include <algorithm>
#include <cmath>
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaPolyLineCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/Na2DPoint.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaPrincipalAxes.h"
#include "mesh/Na2DHalfEdgeStruct.h"
#include "mesh/NaPlanarLoopFill.h"
#include "mesh/NaPolyLine.h"

namespace NaPolyLineCommands {

namespace {

// Shared by meshInside and meshBetween, so that both ask the frame for the same kind of figure and
// leave the rest of the request at its defaults.
NaCommandSelection wholePolyLines() {
    NaCommandSelection r;
    r.types = {kFigPolyline};
    return r;
}

// Improves a planar triangulation of the points by edge flips towards Delaunay, in the frame
// of the points' two largest spreads; the triangles stay as they are when that is not possible.
void flipTowardsDelaunay(const std::vector<Na3DPoint>& points, std::vector<int>& first,
                         std::vector<int>& second, std::vector<int>& third) {
    Na3DPoint c, a1, a2, a3;
    double e1 = 0, e2 = 0, e3 = 0;
    if (!principalAxes(c, a1, a2, a3, e1, e2, e3, points)) return;
    // The flat points keep the order of the input, so one triangle index means the same point in
    // both lists.
    std::vector<Na2DPoint> flat;
    flat.reserve(points.size());
    for (const Na3DPoint& p : points)
        flat.emplace_back(dotProduct(p - c, a3), dotProduct(p - c, a2));
    Na2DHalfEdgeStruct mesh;
    if (!mesh.setTriangles(flat, first, second, third)) return;
    mesh.flipToDelaunay();
    // The vertices still carry the point indices they were made from.
    std::vector<int> source;
    mesh.getVertexIndices(source);
    std::vector<Na2DPoint> positions;
    std::vector<int> c0, c1, c2, v01, v12, v20;
    if (!mesh.getTriangles(positions, c0, c1, c2, v01, v12, v20) || c0.empty()) return;
    // The triangles read back refer to the mesh's own vertices, so each corner has to go through
    // source to become an index into points again. A vertex out of range gives -1, which ends the
    // whole update below.
    auto sourceOf = [&source](int k) {
        return k >= 0 && static_cast<size_t>(k) < source.size() ? source[static_cast<size_t>(k)]
                                                                : -1;
    };
    // Collected apart from the caller's lists and swapped in only after the last triangle has been
    // translated. A return from inside the loop therefore leaves first, second and third as they
    // came, not half replaced.
    std::vector<int> f, s, t;
    for (size_t j = 0; j < c0.size(); ++j) {
        const int a = sourceOf(c0[j]), b = sourceOf(c1[j]), d = sourceOf(c2[j]);
        if (a < 0 || b < 0 || d < 0) return;
        f.push_back(a);
        s.push_back(b);
        t.push_back(d);
    }
    first.swap(f);
    second.swap(s);
    third.swap(t);
}

}  // namespace

// Triangulates in a plane but builds the triangles on the points in space. Original and projected
// points share their indices, so the triangulation found on the flat copy can be read back onto
// the original. With plane 1, a point (2, 3, 5) takes part as (2, 3, 0), yet the triangle's corner
// is (2, 3, 5). An open polyline gives an empty list.
std::vector<Na3DTriangle> fillTriangles(const NaPolyLine& polyline,
                                        const NaFaceInPLineOptions& options) {
    if (!polyline.isClosed()) return {};
    // The polyline's own points and segments as they are (a copy through addSegment would join
    // and drop points that lie closer than its tolerances, as a small drawing's do).
    std::vector<Na3DPoint> original;
    std::vector<int> starts, ends;
    polyline.getIndexedSegments(original, starts, ends);
    const size_t n = original.size();

    // The projection that decides the triangulation.
    std::vector<Na3DPoint> projected(original);
    // Projects from the original points, not from earlier results. A point that cannot be
    // projected keeps the position it was copied with, so the list stays as long as the original.
    auto project = [&](const Na3DPoint& onPlane, const Na3DPoint& normal) {
        for (size_t i = 0; i < n; ++i) {
            Na3DPoint q;
            if (projectPointToPlane(q, original[i], onPlane, normal)) projected[i] = q;
        }
    };
    switch (options.plane) {
        case 1:
        case 2:
        case 3:
            // The conditional picks the coordinate to clear by reference: z for plane 1, x for
            // plane 2, y for plane 3.
            for (Na3DPoint& q : projected)
                (options.plane == 1 ? q.z : options.plane == 2 ? q.x : q.y) = 0.0;
            break;
        case 4:
            project(Na3DPoint(0, 0, 0),
                    Na3DPoint(options.normal[0], options.normal[1], options.normal[2]));
            break;
        default: {
            Na3DPoint c;
            // loopsNormal also fills c, the point the plane passes through, so it has to run
            // before project.
            const Na3DPoint normal = loopsNormal(original, starts, ends, c);
            project(c, normal);
            break;
        }
    }
    // The fill is whole or nothing: loops that cross on the plane give none.
    std::vector<int> first, second, third;
    if (!fillLoopsInTheirPlane(projected, starts, ends, first, second, third) || first.empty())
        return {};
    // The flips change only which points form a triangle. The indices still address the same
    // points, so the lookup in original below holds.
    flipTowardsDelaunay(projected, first, second, third);

    std::vector<Na3DTriangle> out;
    out.reserve(first.size());
    for (size_t k = 0; k < first.size(); ++k)
        out.emplace_back(original[static_cast<size_t>(first[k])],
                         original[static_cast<size_t>(second[k])],
                         original[static_cast<size_t>(third[k])]);
    return out;
}

// Fills each selected closed polyline with a mesh of its own and puts all of them into one undo
// step. The options are asked for once and serve the whole selection. Refusing them returns before
// the update begins, with the document untouched.
void meshInside(CTalvixDoc& doc, const Ask<NaFaceInPLineOptions>& ask) {
    NaCommandFrame frame(doc, kMeshInside);
    std::vector<int> indices;
    if (!frame.select(wholePolyLines(), indices)) return;
    NaFaceInPLineOptions options;
    if (ask && !ask(options)) return;
    frame.beginUpdate(true);
    // Held by a unique_ptr because nothing may come of the loop; it is released to the composite
    // only once a mesh has been made.
    auto add = std::make_unique<NaAddCommand>(&doc);
    bool made = false, failed = false;
    for (int i : indices) {
        auto* p = dynamic_cast<Na3DViewPolyLine*>(frame.figure(i));
        if (!p) continue;
        // An open polyline is reported on the spot and skipped, and the rest of the selection is
        // still worked through.
        if (!p->polyline().isClosed()) {
            NaCommandFrame::message(
                L"閉じていないポリラインがありました。このポリラインの内部には面を作成できません"
                L"。");
            continue;
        }
        const std::vector<Na3DTriangle> triangles = fillTriangles(p->polyline(), options);
        // Until setGeometry receives it, the solid belongs to this loop, which is why the refusal
        // below deletes it by hand. An empty fill also ends there, through the zero count.
        auto* solid = new NaTPolyMesh;
        for (const Na3DTriangle& t : triangles) solid->addTriangle(t, 0);
        solid->lock();
        // A mesh that cannot hold every triangle (corners closer than it tells apart) would be
        // a fill with gaps: none is made.
        if (solid->getTriangleCount() == 0 ||
            static_cast<size_t>(solid->getTriangleCount()) != triangles.size()) {
            delete solid;
            failed = true;
            continue;
        }
        auto* mesh = new Na3DViewTPolyMesh;
        mesh->setMaterial(p->getMaterial());
        mesh->setGeometry(solid);
        frame.append(add.get(), mesh, p->getGroup());
        made = true;
    }
    if (made) {
        auto* step = new NaCommandComposite(L"ポリラインの内部に面を作成");
        step->add(add.release());
        frame.record(step);
    }
    // Failed fills are gathered into one message after the loop, however many there were.
    if (failed)
        NaCommandFrame::message(
            L"線が細かすぎるなどの理由で、面が作成できないポリラインがありました。");
    frame.endUpdate();
}

namespace {

// The segments of a polyline's chains, one chain after the other, each in the order its
// segments join end to start (segments are never turned).
std::vector<Na3DSegment> walkList(const NaPolyLine& polyline, double& total) {
    std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
    polyline.getConnectedChains(chains);
    std::vector<Na3DSegment> out;
    total = 0.0;
    for (const auto& chain : chains) {
        std::vector<Na3DSegment> segments;
        for (const auto& it : chain) segments.push_back(it.getSegment().first);
        // The first pair decides for the whole chain: if segment 1 does not follow on from segment
        // 0, the list was walked backwards and is reversed. A single segment has no neighbour to
        // compare with and stays as it is.
        if (segments.size() >= 2) {
            if (!naSegmentsFollow(segments[0], segments[1]))
                std::reverse(segments.begin(), segments.end());
        }
        for (const Na3DSegment& s : segments) {
            total += (s.getPoint1() - s.getPoint0()).length();
            out.push_back(s);
        }
    }
    return out;
}

}  // namespace

// Walks both polylines at once and closes the gap with triangles, one per segment of either side.
// ta and tb are the fractions of the total length walked so far, and the side that is behind moves
// next. With one segment of length 10 against two of length 5, the second polyline steps to 0.5,
// the first to 1, then the second finishes: three triangles.
void meshBetween(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kMeshBetween);
    std::vector<int> indices;
    if (!frame.select(wholePolyLines(), indices)) return;
    auto* p =
        indices.size() == 2 ? dynamic_cast<Na3DViewPolyLine*>(frame.figure(indices[0])) : nullptr;
    auto* q =
        indices.size() == 2 ? dynamic_cast<Na3DViewPolyLine*>(frame.figure(indices[1])) : nullptr;
    // A band needs two polylines with segments to walk along.
    if (!p || !q || p->polyline().getSegmentCount() == 0 || q->polyline().getSegmentCount() == 0) {
        NaCommandFrame::message(L"この操作は、ポリラインを二つ選択してから行って下さい。");
        return;
    }
    frame.beginUpdate();
    // A shared group or material is passed on to the band. If they differ, it gets no group and
    // the document's first material.
    Na3DViewFigureGroup* group = p->getGroup() == q->getGroup() ? p->getGroup() : nullptr;
    Na3DViewMaterial* material =
        p->getMaterial() == q->getMaterial() ? p->getMaterial() : doc.m_materials.front();
    double totalA = 0, totalB = 0;
    std::vector<Na3DSegment> a = walkList(p->polyline(), totalA);
    std::vector<Na3DSegment> b = walkList(q->polyline(), totalB);

    // Two closed polylines of as many loops start where their segments start closest.
    std::vector<std::vector<NaPolyLine::SegmentIterator>> chainsA, chainsB;
    p->polyline().getConnectedChains(chainsA);
    q->polyline().getConnectedChains(chainsB);
    if (chainsA.size() == chainsB.size() && p->polyline().isClosed() && q->polyline().isClosed() &&
        !a.empty() && !b.empty()) {
        // Tries every pair of start points. A negative best means no pair has been taken yet, and
        // the strict comparison keeps the first of equally close pairs.
        size_t bi = 0, bj = 0;
        double best = -1;
        for (size_t i = 0; i < a.size(); ++i)
            for (size_t j = 0; j < b.size(); ++j) {
                const double d = (a[i].getPoint0() - b[j].getPoint0()).squaredLength();
                if (best < 0 || d < best) {
                    best = d;
                    bi = i;
                    bj = j;
                }
            }
        // Rotation moves the start but keeps the cyclic order: with bi = 2, segments 0 1 2 3
        // become 2 3 0 1. The totals stay valid, since no segment is added or lost.
        std::rotate(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(bi), a.end());
        std::rotate(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(bj), b.end());
    }

    auto* solid = new NaTPolyMesh;
    const size_t na = a.size(), nb = b.size();
    size_t i = 0, j = 0;
    double ta = 0, tb = 0;
    // The length has to be added before i moves on, because it is read from a[i]. With a total of
    // zero the fraction stays put, but i still advances, so the loop ends.
    auto advanceA = [&] {
        if (totalA > 0) ta += (a[i].getPoint1() - a[i].getPoint0()).length() / totalA;
        ++i;
    };
    auto advanceB = [&] {
        if (totalB > 0) tb += (b[j].getPoint1() - b[j].getPoint0()).length() / totalB;
        ++j;
    };
    while (i < na || j < nb) {
        // Once one side is used up, the other side's remaining segments fan out from its last end
        // point. Indexing na - 1 and nb - 1 relies on the segment count check at the top.
        if (i == na) {
            solid->addTriangle(
                Na3DTriangle(b[j].getPoint0(), b[j].getPoint1(), a[na - 1].getPoint1()), 0);
            advanceB();
        } else if (j == nb) {
            solid->addTriangle(
                Na3DTriangle(a[i].getPoint1(), a[i].getPoint0(), b[nb - 1].getPoint1()), 0);
            advanceA();
        } else if (tb > ta) {
            // Segments of the first polyline are entered backwards and those of the second
            // forwards, so that neighbouring triangles run through their common edge in opposite
            // directions and the band has one facing. On a tie the second polyline moves first.
            solid->addTriangle(Na3DTriangle(a[i].getPoint1(), a[i].getPoint0(), b[j].getPoint0()),
                               0);
            advanceA();
        } else {
            solid->addTriangle(Na3DTriangle(b[j].getPoint0(), b[j].getPoint1(), a[i].getPoint0()),
                               0);
            advanceB();
        }
    }
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setMaterial(material);
    mesh->setGeometry(solid);
    auto* add = new NaAddCommand(&doc);
    frame.append(add, mesh, group);
    add->m_name = L"二つのポリラインの間に面を作成";
    frame.record(add);
    frame.endUpdate();
}

}  // namespace NaPolyLineCommands
