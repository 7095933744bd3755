// Closing the holes of meshes (one new fill mesh per hole) and of subdivision surfaces (faces
// added in place).
#include <memory>
#include <unordered_map>

#include "commands/NaCommandFrame.h"
#include "commands/NaMeshCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/NaLinePlane.h"
#include "mesh/NaPlanarLoopFill.h"
#include "mesh/NaPolyLine.h"

namespace NaMeshCommands {

namespace {

// The triangles that span one closed chain of open sides, through the chain's own points, or
// false when it has none (its sides cross on the hole's plane). The chain runs as its triangles
// see it; the fill runs the other way so that it faces like them.
bool fillOfChain(const std::vector<NaPolyLine::SegmentIterator>& chain,
                 std::vector<Na3DTriangle>& out) {
    // The chain's points by their tags, as they are (no joining or dropping of close points).
    std::unordered_map<const Na3DPoint*, int> number;
    std::vector<Na3DPoint> original;
    std::vector<int> starts, ends;
    auto numberOf = [&](const Na3DPoint* p) {
        const auto [it, added] = number.emplace(p, static_cast<int>(original.size()));
        if (added) original.push_back(*p);
        return it->second;
    };
    for (const NaPolyLine::SegmentIterator& it : chain) {
        starts.push_back(numberOf(it.tag->end));
        ends.push_back(numberOf(it.tag->start));
    }
    if (original.size() < 3) return true;

    // Triangulated in the plane of the hole, then through the unmoved points.
    Na3DPoint c;
    const Na3DPoint normal = loopsNormal(original, starts, ends, c);
    std::vector<Na3DPoint> projected(original);
    for (size_t i = 0; i < original.size(); ++i) {
        Na3DPoint q;
        if (projectPointToPlane(q, original[i], c, normal)) projected[i] = q;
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
            for (const auto& chain : chains) {
                std::vector<Na3DTriangle> fill;
                if (!fillOfChain(chain, fill)) {
                    refused = true;
                    continue;
                }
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
