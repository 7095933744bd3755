// The developer's ray test: the search for the hits of a ray on a subdivision surface, shown as
// point figures at the hits and outlines of the pieces the search split.
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaElementCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/NaDirection.h"
#include "mesh/NaPolyLine.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "subdiv/kernel/Na3DSubdivSurface_OneFace.h"

namespace NaElementCommands {

bool rayEntersBox(double& entry, const double origin[3], const double direction[3],
                  const double box[6]) {
    double in = -std::numeric_limits<double>::infinity();
    double out = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        const double hi = box[a], lo = box[a + 3], o = origin[a], d = direction[a];
        if (d > 1e-9) {
            in = std::max(in, (lo - o) / d);
            out = std::min(out, (hi - o) / d);
        } else if (d < -1e-9) {
            in = std::max(in, (hi - o) / d);
            out = std::min(out, (lo - o) / d);
        } else if (o < lo || o > hi) {
            return false;
        }
    }
    // A flat box (a piece lying in a plane of the axes) is met where entry and exit coincide.
    if (!(in <= out) || out < 0) return false;
    entry = in;
    return true;
}

namespace {

using Piece = std::unique_ptr<Na3DSubdivSurface_OneFace>;

// The outline of a piece as a closed polyline: the inner quad of a patch's net, or the corners
// of any other piece.
NaPolyLine* outlineOf(const Na3DSubdivSurface_OneFace& piece) {
    std::vector<Na3DPoint> corners;
    if (auto* simple = dynamic_cast<const Na3DSubdivSurface_OneFaceSimple*>(&piece)) {
        for (int k : {5, 6, 10, 9}) corners.push_back(simple->m_points[k]);
    } else if (auto* complex = dynamic_cast<const Na3DSubdivSurface_OneFaceComplex*>(&piece)) {
        complex->getFaceCorners(corners);
    }
    auto* line = new NaPolyLine;
    for (size_t k = 0; k < corners.size(); ++k)
        line->addSegment(Na3DSegment(corners[k], corners[(k + 1) % corners.size()]), 0);
    return line;
}

}  // namespace

void rayTest(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kRayTest);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigSubdivisionSurface, kFigSegment};
    if (!frame.select(request, indices)) return;
    Na3DViewSDivSurf* surface = nullptr;
    Na3DViewSegment* segment = nullptr;
    for (int i : indices) {
        if (auto* s = dynamic_cast<Na3DViewSDivSurf*>(frame.figure(i))) surface = s;
        if (auto* s = dynamic_cast<Na3DViewSegment*>(frame.figure(i))) segment = s;
    }
    if (!surface || !segment || !surface->controlMesh()) {
        NaCommandFrame::message(L"エラー");
        return;
    }
    frame.beginUpdate();
    const Na3DPoint start = segment->segment().getPoint0();
    const Na3DPoint dir = naDirection(segment->segment().getPoint1() - start, 0.0);
    const double origin[3] = {start.x, start.y, start.z};
    const double direction[3] = {dir.x, dir.y, dir.z};
    auto entryOf = [&](Na3DSubdivSurface_OneFace& piece, double& t) {
        piece.updateBoundingBox();
        double box[6];
        piece.getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        return rayEntersBox(t, origin, direction, box);
    };

    std::multimap<double, Piece> queue;
    // A piece is a hit once its box is smaller than 1e-6 as that stands for a surface of this
    // size.
    double hitSize = 1e-6;
    {
        std::vector<Piece> faces;
        surface->controlMesh()->decomposeAllFaces(faces);
        NaPointBounds all;
        for (Piece& p : faces) {
            p->updateBoundingBox();
            double b[6];
            p->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            all.add(b[0], b[1], b[2]);
            all.add(b[3], b[4], b[5]);
        }
        hitSize = naLengthTolerance(1e-6, all.extent());
        for (Piece& p : faces) {
            double t;
            if (entryOf(*p, t)) queue.emplace(t, std::move(p));
        }
    }
    auto* add = new NaAddCommand(&doc);
    Na3DViewMaterial* material = doc.GetCurrentMaterial();
    // A search that keeps finding pieces (a piece that does not shrink) stops here.
    int budget = 200000;
    while (!queue.empty() && budget-- > 0) {
        Piece piece = std::move(queue.begin()->second);
        queue.erase(queue.begin());
        double box[6];
        piece->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        if (box[0] - box[3] < hitSize && box[1] - box[4] < hitSize && box[2] - box[5] < hitSize) {
            const Na3DPoint centre((box[0] + box[3]) / 2, (box[1] + box[4]) / 2,
                                   (box[2] + box[5]) / 2);
            frame.append(add, new Na3DViewPoint(centre, material), nullptr);
            continue;
        }
        std::vector<Piece> children;
        piece->split(children);
        for (Piece& child : children) {
            double t;
            if (!entryOf(*child, t)) continue;
            auto* outline = new Na3DViewPolyLine;
            outline->setGeometry(outlineOf(*child));
            outline->setMaterial(material);
            frame.append(add, outline, nullptr);
            queue.emplace(t, std::move(child));
        }
    }
    frame.record(add);
    frame.endUpdate();
}

}  // namespace NaElementCommands
