// Dividing lines into equal pieces, and decomposing figures into simpler ones.
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaLineCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaTextFigure.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

namespace NaLineCommands {

namespace {

// A figure made from `source`: its display settings, the material, selected.
template <class F>
F* derived(F* figure, Na3DViewFigureBase* source, Na3DViewMaterial* material) {
    // The material is set after the display settings are copied, so the one passed in wins
    // whatever the copy brings along.
    figure->copyDisplayAttributes(source);
    figure->setMaterial(material);
    figure->setSelected(true);
    return figure;
}

// Piece k of n, counted from 0: from x = 0 to x = 8 with n = 4, piece 1 runs from 2 to 4. The end
// of one piece and the start of the next come from the same expression, so neighbouring pieces
// meet exactly.
Na3DSegment piece(const Na3DPoint& a, const Na3DPoint& b, int k, int n) {
    const Na3DPoint d = b - a;
    return Na3DSegment(a + d * (static_cast<double>(k) / n),
                       a + d * (static_cast<double>(k + 1) / n));
}

}  // namespace

// Segments and arcs become n separate figures each, whereas a polyline or a curve stays one figure
// with more segments or knots. All results take the group and material of their source and replace
// it in one step.
void divideLines(CTalvixDoc& doc, const std::function<bool(NaDivideLinesOptions&)>& ask) {
    NaCommandFrame frame(doc, kDivideLines);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types.assign(kCurveFigureTypes.begin(), kCurveFigureTypes.end());
    if (!frame.select(request, indices) || !frame.dropBoneBound(indices)) return;
    NaDivideLinesOptions options;
    // Without a callback the default options apply; a refusal leaves before anything is changed.
    // Counts below 2 are raised to 2, which also keeps the divisions by n valid.
    if (ask && !ask(options)) return;
    const int n = std::max(2, options.count);
    frame.beginUpdate();
    auto* add = new NaAddCommand(&doc);
    for (int i : indices) {
        Na3DViewFigureBase* f = frame.figure(i);
        Na3DViewMaterial* material = f->getMaterial();
        Na3DViewFigureGroup* group = f->getGroup();
        if (auto* s = dynamic_cast<Na3DViewSegment*>(f)) {
            const Na3DSegment whole = s->segment();
            for (int k = 0; k < n; ++k)
                frame.append(
                    add,
                    derived(new Na3DViewSegment(piece(whole.getPoint0(), whole.getPoint1(), k, n),
                                                material),
                            f, material),
                    group);
        } else if (auto* p = dynamic_cast<Na3DViewPolyLine*>(f)) {
            // The pieces are added in walking order, so three segments with n = 4 give one
            // polyline of twelve consecutive segments.
            auto* divided = new NaPolyLine;
            for (int j = 0; j < p->polyline().getSegmentCount(); ++j) {
                const Na3DSegment s = p->polyline().getSegment(j).first;
                for (int k = 0; k < n; ++k)
                    divided->addSegment(piece(s.getPoint0(), s.getPoint1(), k, n), 0);
            }
            auto* g = new Na3DViewPolyLine;
            g->setGeometry(divided);
            frame.append(add, derived(g, f, material), group);
        } else if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(f)) {
            if (!c->curve()) continue;
            const Na3DNurbsCurve& old = *c->curve();
            // Knots are inserted into the copy while the spans are read from the old curve.
            // Reading the copy's knots instead would shift the span indices with each insertion.
            auto* copy = new Na3DNurbsCurve(old);
            const std::vector<double>& knots = old.getKnots();
            // These spans cover the curve's parameter range: degree 3 with 5 control points gives
            // spans 3 and 4, between knots 3 and 5. Knot insertion leaves the shape of the curve
            // unchanged.
            for (int span = old.getDegree(); span < old.getControlPointCount(); ++span) {
                const double a = knots[static_cast<size_t>(span)];
                const double b = knots[static_cast<size_t>(span + 1)];
                if (!(b > a)) continue;  // an empty span gets no knots
                // Starts at 1 because the ends of the span are knots already: a span from 0 to 1
                // with n = 4 gets 0.25, 0.5 and 0.75.
                for (int k = 1; k < n; ++k)
                    NaCurveSurfaceOps::insertCurveKnot(*copy, a + k * (b - a) / n, 1);
            }
            auto* g = new Na3DViewNurbsCurve;
            g->copyDisplayAttributes(c);
            g->setGeometry(copy);
            g->setMaterial(material);
            g->setSelected(true);
            frame.append(add, g, group);
        } else if (auto* a = dynamic_cast<Na3DViewArc*>(f)) {
            const Na3DArc& arc = a->arc();
            // The division keeps the sign of the sweep, so the pieces run the same way round as
            // the arc.
            const double step = arc.getAngle() / n;
            for (int k = 0; k < n; ++k) {
                // Each start vector is turned from the arc's own start by k * step, not from the
                // previous piece, so rounding errors do not add up. A quarter turn with n = 3
                // gives pieces starting at 0, 30 and 60 degrees.
                const Na3DArc part(arc.getCenter(), arc.getNormal(),
                                   naTurnAbout(arc.getStartVector(), arc.getNormal(), k * step),
                                   step);
                frame.append(add, derived(new Na3DViewArc(part, material), f, material), group);
            }
        }
    }
    // The sources are erased only after the loop, so the indices it walks keep naming the same
    // figures.
    auto* step = new NaCommandComposite(L"線分の分割");
    step->add(add);
    step->add(frame.erase(indices));
    frame.record(step);
    frame.endUpdate();
}

namespace {

// One subdivision surface made of a single face of another.
NaSDivSurfFigure* singleFace(const std::vector<Na3DPoint>& positions, const std::vector<int>& ids,
                             NaSubdivTexArray texture, int64_t subMaterial, int channels) {
    auto* out = new NaSDivSurfFigure(channels);
    std::vector<Na3DPoint> points;
    // The corners are renumbered from 0 in face order: ids 7, 2, 9 copy those three positions and
    // give the face 0, 1, 2. The ids must be valid indices into positions.
    std::vector<int> face;
    for (int id : ids) {
        face.push_back(static_cast<int>(points.size()));
        points.push_back(positions[static_cast<size_t>(id)]);
    }
    std::vector<NaSubdivTexArray> textures;
    textures.push_back(std::move(texture));
    // When the face is refused the new surface is deleted and the caller gets null; otherwise the
    // caller takes it over.
    if (!out->setFaceData(points, {face}, std::move(textures), {subMaterial})) {
        delete out;
        return nullptr;
    }
    out->rebuildIndexTables();
    out->updateBoundingBox();
    return out;
}

// The lift of a trim curve of the parameter plane to a curve in space at (u, v, 0).
Na3DNurbsCurve* lifted(const Na2DNurbsCurve& c) {
    // The weight moves from the third to the fourth place and z is 0. Knots and degree are kept,
    // so the lifted curve has the same shape and parameters as the flat one.
    std::vector<Na3DHPoint> points;
    for (const Na2DHPoint& p : c.getHControlPoints()) points.emplace_back(p[0], p[1], 0.0, p[2]);
    auto* out = new Na3DNurbsCurve;
    if (!out->setData(c.getKnots(), points, c.getDegree(), c.isClosed())) {
        delete out;
        return nullptr;
    }
    return out;
}

}  // namespace

// Each branch hands its pieces to put. A source is erased only if the figure count grew while it
// was handled, so a branch that finds nothing needs no handling of its own.
void decompose(CTalvixDoc& doc, const std::function<bool(NaDecomposeTextOptions&)>& askText) {
    NaCommandFrame frame(doc, kDecompose);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigPolyline, kFigTriangleMesh, kFigSubdivisionSurface,
                     kFigText,     kFigNurbsSurface, kFigPartReference};
    if (!frame.select(request, indices) || !frame.dropBoneBound(indices)) return;
    NaDecomposeTextOptions text;
    // The question comes before beginUpdate, and a refusal ends the whole command, including the
    // figures that are not texts.
    for (int i : indices)
        if (frame.figure(i)->getType() == kFigText) {
            if (askText && !askText(text)) return;
            break;
        }
    frame.beginUpdate(true);
    auto* add = new NaAddCommand(&doc);
    std::vector<int> decomposed;
    for (int i : indices) {
        Na3DViewFigureBase* f = frame.figure(i);
        Na3DViewFigureGroup* group = f->getGroup();
        Na3DViewMaterial* material = f->getMaterial();
        const int before = frame.figureCount();
        // Pieces join the group of the figure they come from. All branches must append through
        // here or the frame, since the count compared with `before` depends on it.
        auto put = [&](Na3DViewFigureBase* g) {
            g->setSelected(true);
            frame.append(add, g, group);
        };
        if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) {
            NaTPolyMesh* s = m->getSolid();
            // A mesh figure without a solid passes through the loop condition and yields no
            // triangles.
            for (int t = 0; s && t < s->getTriangleCount(); ++t) {
                Na3DTriangle tri;
                s->getTriangle(tri, t);
                // A triangle's own material goes before that of the figure, which serves as the
                // fallback.
                Na3DViewMaterial* sub = m->hasSubMaterials() ? m->getSubMaterial(t) : nullptr;
                auto* g = new Na3DViewTriangle(tri, sub ? sub : material);
                // Only texture channel 0 goes over to the triangle, as a copy, so the mesh keeps
                // its own record.
                if (const NaTriangleTexCoords* r = m->getTexCoords(t, 0))
                    g->setMapping(new NaTriangleTexCoords(*r));
                put(g);
            }
        } else if (auto* p = dynamic_cast<Na3DViewPolyLine*>(f)) {
            for (int k = 0; k < p->polyline().getSegmentCount(); ++k)
                put(new Na3DViewSegment(p->polyline().getSegment(k).first, material));
        } else if (auto* sd = dynamic_cast<Na3DViewSDivSurf*>(f)) {
            NaSDivSurfFigure* c = sd->controlMesh();
            // This continue also skips the count check at the end of the loop body, so the figure
            // is not erased.
            if (!c) continue;
            std::vector<std::vector<int>> ids;
            std::vector<NaSubdivTexArray> tex;
            std::vector<int64_t> subs;
            c->getFaceData(ids, tex, subs);
            std::vector<Na3DPoint> positions;
            c->getVertexPositions(positions);
            for (size_t k = 0; k < ids.size(); ++k) {
                // tex[k] is moved from and must not be read after this call. A face that cannot be
                // built is left out and the others still go on.
                NaSDivSurfFigure* face =
                    singleFace(positions, ids[k], std::move(tex[k]), subs[k], c->channelCount());
                if (!face) continue;
                auto* g = new Na3DViewSDivSurf;
                g->copyDisplayAttributes(sd);
                Na3DViewMaterial* sub = Na3DViewSDivSurf::materialOf(subs[k]);
                g->setMaterial(sub ? sub : material);
                g->setGeometry(face);
                put(g);
            }
        } else if (auto* sf = dynamic_cast<Na3DViewNurbsSurface*>(f)) {
            if (!sf->isTrimmed() || !sf->surface()) continue;
            std::vector<Na3DNurbsCurve*> model;
            std::vector<Na2DNurbsCurve*> parameter;
            sf->getTrimCurves(model, parameter);
            // The curves are copied, so the new figures share none with the surface. Entries may
            // be null and are tested one by one.
            for (Na3DNurbsCurve* c : model)
                if (c) put(new Na3DViewNurbsCurve(new Na3DNurbsCurve(*c), material));
            for (Na2DNurbsCurve* c : parameter)
                if (c)
                    if (Na3DNurbsCurve* l = lifted(*c)) put(new Na3DViewNurbsCurve(l, material));
            put(new Na3DViewNurbsSurface(new Na3DNurbsSurface(*sf->surface()), material));
        } else if (auto* t = dynamic_cast<Na3DViewTextFigure*>(f)) {
            // Kind 1 gives polylines and any other value curves. In both branches release hands
            // each outline over to its new figure, so the line lists no longer own it.
            if (text.kind == 1) {
                NaTextFigure::PolyLineLines lines;
                t->text().makeOutlinePolyLines(lines);
                for (auto& line : lines)
                    for (auto& outline : line) {
                        auto* g = new Na3DViewPolyLine;
                        g->setGeometry(outline.release());
                        g->setMaterial(material);
                        put(g);
                    }
            } else {
                NaTextFigure::CurveLines lines;
                t->text().makeOutlineCurves(lines);
                for (auto& line : lines)
                    for (auto& outline : line)
                        put(new Na3DViewNurbsCurve(outline.release(), material));
            }
        }
        // A figure that gives nothing (an empty mesh or polyline, an untrimmed surface, a kind
        // that cannot be decomposed here) stays as it is.
        if (frame.figureCount() > before) decomposed.push_back(i);
    }
    auto* step = new NaCommandComposite(L"分解");
    step->add(add);
    // Only the figures that gave pieces are erased, not the whole selection as in divideLines.
    step->add(frame.erase(decomposed));
    frame.record(step);
    frame.endUpdate();
}

}  // namespace NaLineCommands
