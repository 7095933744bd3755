// Closing the holes of meshes (one new fill mesh per hole) and of subdivision surfaces (faces
// added in place).
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

#include "commands/NaCommandFrame.h"
#include "commands/NaMeshCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/Na2DPoint.h"
#include "foundation/NaLinePlane.h"
#include "mesh/NaPlanarLoopFill.h"
#include "mesh/NaPolyLine.h"

namespace NaMeshCommands {

namespace {

// One chain of open sides as the fill sees it: its places (points at one place are one place,
// whatever vertex of the mesh they come from) and its segments, each running the other way from
// the side it stands for, so that a fill through them faces like the triangles around it.
struct NaHoleChain {
    std::vector<Na3DPoint> points;
    std::vector<int> starts, ends;
};

NaHoleChain holeChainOf(const std::vector<NaPolyLine::SegmentIterator>& chain) {
    NaHoleChain c;
    std::map<std::array<double, 3>, int> number;
    auto numberOf = [&](const Na3DPoint& p) {
        const auto [it, added] =
            number.emplace(std::array<double, 3>{p.x, p.y, p.z}, static_cast<int>(c.points.size()));
        if (added) c.points.push_back(p);
        return it->second;
    };
    for (const NaPolyLine::SegmentIterator& it : chain) {
        c.starts.push_back(numberOf(*it.tag->end));
        c.ends.push_back(numberOf(*it.tag->start));
    }
    return c;
}

// The chain's segments as simple loops, cut where the chain comes back to a place it passed
// before: a hole whose corner lies on the outline, or two holes that share a corner, make one
// chain through that corner. False when the segments do not close into loops.
bool splitHoleChain(const NaHoleChain& c, std::vector<std::vector<int>>& loops) {
    const size_t segments = c.starts.size();
    std::vector<std::vector<int>> leaving(c.points.size());
    for (size_t k = 0; k < segments; ++k)
        leaving[static_cast<size_t>(c.starts[k])].push_back(static_cast<int>(k));
    std::vector<char> used(segments, 0);
    // Where on the path being walked the segment from a place stands; -1 off the path.
    std::vector<int> at(c.points.size(), -1);
    std::vector<int> path;
    for (size_t first = 0; first < segments; ++first) {
        if (used[first]) continue;
        int segment = static_cast<int>(first);
        at[static_cast<size_t>(c.starts[first])] = 0;
        while (segment >= 0) {
            used[static_cast<size_t>(segment)] = 1;
            path.push_back(segment);
            const auto q = static_cast<size_t>(c.ends[static_cast<size_t>(segment)]);
            if (at[q] >= 0) {
                // Back at a place of the path: the stretch since then is a loop.
                const auto from = static_cast<size_t>(at[q]);
                loops.emplace_back(path.begin() + static_cast<std::ptrdiff_t>(from), path.end());
                for (size_t i = from; i < path.size(); ++i)
                    at[static_cast<size_t>(c.starts[static_cast<size_t>(path[i])])] = -1;
                path.resize(from);
                if (path.empty()) break;
            }
            at[q] = static_cast<int>(path.size());
            segment = -1;
            for (int next : leaving[q])
                if (!used[static_cast<size_t>(next)]) {
                    segment = next;
                    break;
                }
        }
        if (!path.empty()) return false;  // a chain that stops somewhere
    }
    return true;
}

// The loops of a chain that bound holes. A loop that holds another loop of its chain (in the
// plane of the chain) is the outline of the sheet around a hole that reaches it: the mesh itself
// lies between them, and a fill of the outline would lay a surface over it.
std::vector<std::vector<int>> holesOfChain(const NaHoleChain& c,
                                           const std::vector<std::vector<int>>& loops) {
    if (loops.size() < 2) return loops;
    Na3DPoint centre;
    const Na3DPoint normal = loopsNormal(c.points, c.starts, c.ends, centre);
    Na3DPoint u =
        crossProduct(normal, std::fabs(normal.x) < 0.9 ? Na3DPoint(1, 0, 0) : Na3DPoint(0, 1, 0));
    u.normalize();
    const Na3DPoint v = crossProduct(normal, u);
    std::vector<Na2DPoint> flat;
    for (const Na3DPoint& p : c.points)
        flat.emplace_back(dotProduct(p - centre, u), dotProduct(p - centre, v));
    auto at = [&](int place) -> const Na2DPoint& { return flat[static_cast<size_t>(place)]; };
    // How often a loop winds about a point of the plane.
    auto winding = [&](const std::vector<int>& loop, const Na2DPoint& m) {
        int w = 0;
        for (int k : loop) {
            const Na2DPoint& a = at(c.starts[static_cast<size_t>(k)]);
            const Na2DPoint& b = at(c.ends[static_cast<size_t>(k)]);
            const double side = (b.x - a.x) * (m.y - a.y) - (b.y - a.y) * (m.x - a.x);
            if (a.y <= m.y && b.y > m.y && side > 0) ++w;
            if (a.y > m.y && b.y <= m.y && side < 0) --w;
        }
        return w;
    };
    std::vector<std::vector<int>> holes;
    for (size_t i = 0; i < loops.size(); ++i) {
        bool outline = false;
        for (size_t j = 0; j < loops.size() && !outline; ++j) {
            if (j == i) continue;
            // The middle of a side of the other loop: loops of one chain meet only at corners.
            const int k = loops[j].front();
            const Na2DPoint& a = at(c.starts[static_cast<size_t>(k)]);
            const Na2DPoint& b = at(c.ends[static_cast<size_t>(k)]);
            outline = winding(loops[i], Na2DPoint((a.x + b.x) / 2, (a.y + b.y) / 2)) != 0;
        }
        if (!outline) holes.push_back(loops[i]);
    }
    return holes;
}

// The triangles that span one loop of a chain, through the loop's own points, or false when it
// has none (its sides cross on the hole's plane).
bool fillOfLoop(const NaHoleChain& c, const std::vector<int>& loop,
                std::vector<Na3DTriangle>& out) {
    std::unordered_map<int, int> number;
    std::vector<Na3DPoint> original;
    std::vector<int> starts, ends;
    auto numberOf = [&](int place) {
        const auto [it, added] = number.emplace(place, static_cast<int>(original.size()));
        if (added) original.push_back(c.points[static_cast<size_t>(place)]);
        return it->second;
    };
    for (int k : loop) {
        starts.push_back(numberOf(c.starts[static_cast<size_t>(k)]));
        ends.push_back(numberOf(c.ends[static_cast<size_t>(k)]));
    }
    if (original.size() < 3) return true;

    // Triangulated in the plane of the hole, then through the unmoved points.
    Na3DPoint centre;
    const Na3DPoint normal = loopsNormal(original, starts, ends, centre);
    std::vector<Na3DPoint> projected(original);
    for (size_t i = 0; i < original.size(); ++i) {
        Na3DPoint q;
        if (projectPointToPlane(q, original[i], centre, normal)) projected[i] = q;
    }
    std::vector<int> first, second, third;
    if (!fillLoopsInTheirPlane(projected, starts, ends, first, second, third)) return false;
    for (size_t k = 0; k < first.size(); ++k)
        out.emplace_back(original[static_cast<size_t>(first[k])],
                         original[static_cast<size_t>(second[k])],
                         original[static_cast<size_t>(third[k])]);
    return true;
}

}  // namespace

void fillHoles(CTalvixDoc& doc, unsigned commandId) {
    NaCommandFrame frame(doc, commandId);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigTriangleMesh, kFigSubdivisionSurface};
    request.part = true;
    if (!frame.select(request, indices) ||
        !frame.dropBoneBound(indices,
                             L"この操作は、穴のあいた三角形メッシュまたは細分割曲面を部分選択してか"
                             L"ら行って下さい。"))
        return;
    frame.beginUpdate();
    auto step = std::make_unique<NaCommandComposite>(L"穴をふさぐ");
    auto add = std::make_unique<NaAddCommand>(&doc);
    bool found = false, added = false, refused = false;
    for (int index : indices) {
        Na3DViewFigureBase* f = frame.figure(index);
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) {
            NaTPolyMesh* s = m->getSolid();
            if (!s) continue;
            std::vector<int> targets;
            const bool whole = m->isSelected();
            for (int t = 0; t < s->getTriangleCount(); ++t)
                if (whole || m->isPartSelected(t)) targets.push_back(t);
            NaPolyLine border;
            if (targets.empty() || !s->getBorderLoops(border, &targets)) continue;
            found = true;
            std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
            border.getConnectedChains(chains);
            // The triangles of each hole, one fill figure each.
            std::vector<std::vector<Na3DTriangle>> fills;
            for (const auto& chain : chains) {
                const NaHoleChain c = holeChainOf(chain);
                std::vector<std::vector<int>> loops;
                if (!splitHoleChain(c, loops)) {
                    refused = true;
                    continue;
                }
                for (const std::vector<int>& hole : holesOfChain(c, loops)) {
                    fills.emplace_back();
                    if (!fillOfLoop(c, hole, fills.back())) {
                        fills.pop_back();
                        refused = true;
                    }
                }
            }
            for (const std::vector<Na3DTriangle>& fill : fills) {
                if (fill.empty()) continue;
                auto* solid = new NaTPolyMesh;
                for (const Na3DTriangle& t : fill) solid->addTriangle(t, 0);
                solid->lock();
                // A mesh that cannot hold every triangle (corners closer than it tells apart)
                // would close the hole with gaps: it stays open.
                if (static_cast<size_t>(solid->getTriangleCount()) != fill.size()) {
                    delete solid;
                    refused = true;
                    continue;
                }
                auto* figure = new Na3DViewTPolyMesh;
                figure->copyDisplayAttributes(m);
                figure->setMaterial(m->getMaterial());
                figure->setGeometry(solid);
                figure->updateNormals();
                frame.append(add.get(), figure, m->getGroup());
                added = true;
            }
        } else if (auto* sd = dynamic_cast<Na3DViewSDivSurf*>(f)) {
            if (NaCommandBase* r = sd->fillHoles()) {
                step->add(r);
                found = true;
            }
        }
    }
    if (!found) {
        frame.endUpdate(false);
        NaCommandFrame::message(L"穴のあいている図形がありませんでした。");
        return;
    }
    // A hole that cannot be closed whole stays open and is named; when nothing else changed,
    // nothing is recorded.
    constexpr const wchar_t* kRefused = L"縁が交差しているなどの理由で、ふさげない穴がありました。";
    if (refused && !added && step->childCount() == 0) {
        frame.endUpdate(false);
        NaCommandFrame::message(kRefused);
        return;
    }
    step->add(add.release());
    frame.record(step.release());
    if (refused) NaCommandFrame::message(kRefused);
    frame.endUpdate();
}

}  // namespace NaMeshCommands
