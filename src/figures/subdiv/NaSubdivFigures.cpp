/*
 * Connects subdivision surfaces to the shell and answers which point of such a surface lies under
 * a ray. The registration function hands out callbacks, so the editor, the tool setup and the pick
 * run later, when the shell calls them. The pick searches the display triangles, while the control
 * mesh supplies the vertices for its centre and vertex modes.
 */
#include "figures/subdiv/NaSubdivFigures.h"

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/NaSDivSurfCommands.h"
#include "figures/subdiv/NaSDivSurfTools.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaConstants.h"
#include "foundation/NaRayIntersect.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

// A false return means no pick: the figure is of another type, has no control mesh, or no triangle
// was crossed. Mode 2 ignores the ray and returns before normal and element are written, so both
// keep the caller's values.
bool naPickSubdivSurface(int pointMode, Na3DPoint& point, Na3DPoint& normal, int& element,
                         Na3DViewFigureBase* figure, const Na3DSegment& ray) {
    auto* s = dynamic_cast<Na3DViewSDivSurf*>(figure);
    if (!s || !s->controlMesh()) return false;
    NaSDivSurfFigure* c = s->controlMesh();
    if (pointMode == 2) {
        // Guards the division by the vertex count below.
        if (c->vertexCount() == 0) return false;
        Na3DPoint sum;
        std::vector<Na3DPoint> vs;
        c->getVertexPositions(vs);
        for (const Na3DPoint& v : vs) sum += v;
        point = sum * (1.0 / static_cast<double>(vs.size()));
        return true;
    }
    const Na3DPoint origin = ray.getPoint0();
    const Na3DPoint dir = ray.getPoint1() - ray.getPoint0();
    const int count = s->getTriangleCount();
    double best = NaHugeValue;
    bool hit = false;
    for (int i = 0; i < count; ++i) {
        Na3DPoint p[3], n[3];
        const NaSubdivTexArray* tex;
        int64_t sub;
        float s0, s1, t0, t1;
        s->getTriangle(i, p, n, tex, sub, s0, s1, t0, t1);
        double t, u, v;
        if (!intersectRayTriangle(t, u, v, origin, dir, p[0], p[1], p[2])) continue;
        // u, v and w weight corners 0, 1 and 2 and sum to 1: u = 0.2 and v = 0.3 leave w = 0.5.
        // The same weights blend the position and the normal.
        const double w = 1.0 - u - v;
        if (!(u > 0 && u < 1 && v > 0 && v < 1 && w > 0)) continue;
        const Na3DPoint q = p[0] * u + p[1] * v + p[2] * w;
        const double d = (q - origin).length();
        if (d < best) {
            best = d;
            point = q;
            normal = n[0] * u + n[1] * v + n[2] * w;
            hit = true;
        }
    }
    if (!hit) return false;
    if (pointMode == 1 && s->showsControlPolygon()) {
        double nearest = NaHugeValue;
        std::vector<Na3DPoint> vs;
        c->getVertexPositions(vs);
        // The crossing is copied because the loop overwrites point, and distances must still be
        // measured from the crossing.
        const Na3DPoint at = point;
        for (const Na3DPoint& v : vs) {
            const double d = (v - at).length();
            if (d < nearest) {
                nearest = d;
                point = v;
            }
        }
        normal = Na3DPoint(0, 0, 1);
    }
    element = 1;
    return true;
}

void registerSubdivFigures() {
    CTalvixDoc::SetPropertyEditor(
        kFigSubdivisionSurface,
        [](NaCommandComposite* composite, const std::vector<Na3DViewFigureBase*>& figures,
           CTalvixDoc* doc) { Na3DViewSDivSurf::editProperties(composite, figures, doc); });
    NaSDivSurfCommands::registerCommands();
    NaExtensions::addManagerSetup([](Na3DViewManager& m) { NaSDivSurfTools::registerTools(m); });
    // The point mode is read from the view at pick time, so a later change of mode needs no new
    // registration.
    Na3DView::registerFigurePicker(
        kFigSubdivisionSurface, [](Na3DView& view, Na3DPoint& point, Na3DPoint& normal,
                                   int& element, Na3DViewFigureBase* figure, const Na3DSegment& ray,
                                   Get3DPointByMouse_oneFigure_GetSpotSize_Normal&) {
            return naPickSubdivSurface(view.figurePointMode, point, normal, element, figure, ray);
        });
}
