// Closing the holes of meshes (one new fill mesh per hole) and of subdivision surfaces (faces
// added in place).
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaMeshCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/NaLinePlane.h"
#include "mesh/NaPolyLine.h"

namespace NaMeshCommands {

namespace {

// The triangles that span one closed chain of open sides, through the chain's own points. The
// chain runs as its triangles see it; the fill runs the other way so that it faces like them.
std::vector<Na3DTriangle> fillOfChain(const std::vector<NaPolyLine::SegmentIterator>& chain) {
    NaPolyLine loop;
    for (const NaPolyLine::SegmentIterator& it : chain) {
        const Na3DSegment s = it.getSegment().first;
        loop.addSegment(Na3DSegment(s.getPoint1(), s.getPoint0()), 0);
    }
    const int n = loop.getPointCount();
    if (n < 3) return {};
    Na3DPoint c;
    for (int i = 0; i < n; ++i) c += *loop.getPointTag(i);
    c = c * (1.0 / n);
    Na3DPoint normal;
    for (int i = 0; i < loop.getSegmentCount(); ++i) {
        const Na3DSegment s = loop.getSegment(i).first;
        normal += crossProduct(s.getPoint0() - c, s.getPoint1() - c);
    }
    normal = normal * (1.0 / loop.getSegmentCount());
    if (normal == Na3DPoint(0, 0, 0)) normal = Na3DPoint(0, 0, 1);

    // Triangulated in the plane of the hole, then through the unmoved points.
    std::vector<Na3DPoint> original(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        original[static_cast<size_t>(i)] = *loop.getPointTag(i);
        Na3DPoint projected;
        if (projectPointToPlane(projected, original[static_cast<size_t>(i)], c, normal))
            loop.setPoint(projected, i);
    }
    std::vector<int> first, second, third;
    loop.Triangulation(first, second, third);
    std::vector<Na3DTriangle> out;
    if (first.size() != second.size() || first.size() != third.size()) return out;
    for (size_t k = 0; k < first.size(); ++k)
        out.emplace_back(original[static_cast<size_t>(first[k])],
                         original[static_cast<size_t>(second[k])],
                         original[static_cast<size_t>(third[k])]);
    return out;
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
    bool found = false;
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
                const std::vector<Na3DTriangle> fill = fillOfChain(chain);
                if (fill.empty()) continue;
                auto* solid = new NaTPolyMesh;
                for (const Na3DTriangle& t : fill) solid->addTriangle(t, 0);
                solid->lock();
                if (solid->getTriangleCount() == 0) {
                    delete solid;
                    continue;
                }
                auto* figure = new Na3DViewTPolyMesh;
                figure->copyDisplayAttributes(m);
                figure->setMaterial(m->getMaterial());
                figure->setGeometry(solid);
                figure->updateNormals();
                frame.append(add.get(), figure, m->getGroup());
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
    step->add(add.release());
    frame.record(step.release());
    frame.endUpdate();
}

}  // namespace NaMeshCommands
