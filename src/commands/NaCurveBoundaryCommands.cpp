// Boundary curves of surfaces: the edges of open directions, or the trims of trimmed surfaces.
#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"

namespace NaCurveCommands {

// Each open direction yields its first and last line of control points as curves. These run along
// the other direction and so take that direction's knots, degree and closedness; a surface open
// both ways gives up to four. In the net the first index runs fastest: with nu 4 and nv 3, the
// column at iu 3 takes points 3, 7 and 11, and the row at iv 2 takes 8 to 11.
std::vector<Na3DNurbsCurve> boundaryCurves(const Na3DNurbsSurface& s) {
    std::vector<Na3DNurbsCurve> out;
    if (s.isEmpty()) return out;
    const int nu = s.getControlPointCount(1), nv = s.getControlPointCount(2);
    const std::vector<Na3DHPoint>& net = s.getHControlNet();
    auto add = [&out](const std::vector<double>& knots, const std::vector<Na3DHPoint>& points,
                      int degree, bool closed) {
        Na3DNurbsCurve c(knots, points, degree, closed, true, 0.1);
        if (!c.isEmpty()) out.push_back(c);
    };
    if (!s.isClosed(1))
        for (int iu : {0, nu - 1}) {
            std::vector<Na3DHPoint> column;
            for (int iv = 0; iv < nv; ++iv)
                column.push_back(net[static_cast<size_t>(iu + iv * nu)]);
            add(s.getKnots(2), column, s.getDegree(2), s.isClosed(2));
        }
    if (!s.isClosed(2))
        for (int iv : {0, nv - 1}) {
            const auto row = net.begin() + static_cast<long>(iv) * nu;
            add(s.getKnots(1), std::vector<Na3DHPoint>(row, row + nu), s.getDegree(1),
                s.isClosed(1));
        }
    return out;
}

void makeBoundaryCurves(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kBoundaryCurves);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigNurbsSurface};
    // The result only decides whether to go on; the indices are not used below.
    if (!frame.select(request, indices)) return;
    // The whole list decides, hidden surfaces included; the surfaces are only read.
    std::vector<Na3DViewNurbsSurface*> taken;
    for (int i = 0; i < frame.figureCount(); ++i) {
        auto* s = dynamic_cast<Na3DViewNurbsSurface*>(frame.figure(i));
        // A surface closed both ways is passed over even when it is trimmed.
        if (s && s->isSelected() && s->surface() &&
            (!s->surface()->isClosed(1) || !s->surface()->isClosed(2)))
            taken.push_back(s);
    }
    if (taken.empty()) {
        NaCommandFrame::message(
            L"この操作は、縦、横どちらかが開いている曲面を選択してから行ってください。");
        return;
    }
    // The views are locked only after the last check, so the message above appears with nothing to
    // undo.
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"境界曲線の作成");
    auto* add = new NaAddCommand(&doc);
    step->add(add);
    for (Na3DViewNurbsSurface* s : taken) {
        std::vector<Na3DNurbsCurve> curves;
        if (!s->isTrimmed()) {
            curves = boundaryCurves(*s->surface());
        } else {
            // A trimmed surface gives copies of its trim curves in space, null entries skipped;
            // the parameter curves are fetched but not used.
            std::vector<Na3DNurbsCurve*> model;
            std::vector<Na2DNurbsCurve*> parameter;
            s->getTrimCurves(model, parameter);
            for (const Na3DNurbsCurve* c : model)
                if (c) curves.push_back(*c);
        }
        for (const Na3DNurbsCurve& c : curves) {
            // Each figure gets a curve of its own, since the list it is copied from ends with this
            // pass. The new figure takes the surface's material and joins its group.
            auto* f = new Na3DViewNurbsCurve(new Na3DNurbsCurve(c), s->getMaterial());
            frame.append(add, f, s->getGroup());
        }
    }
    frame.record(step);
    frame.endUpdate();
}

}  // namespace NaCurveCommands
