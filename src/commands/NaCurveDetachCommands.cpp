// Detach: curves and surfaces cut apart at their selected break points and break lines.
#include <functional>
#include <memory>

#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/nurbs/NaSurfaceTexMapping.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaCurveCommands {

namespace {

// Bounds the loop that carries texture mappings over to the pieces: channels 0 to 6 are copied,
// and a mapping on a higher channel would not reach them.
constexpr int kTextureChannels = 7;

// The knot indices (and values) of the selected cut candidates of one direction: every break
// point of a closed direction, all but the ends of an open one; one cut per knot value.
void cutsOf(std::vector<int>& indices, std::vector<double>& values,
            const std::vector<double>& knots, int degree, bool closed, int count,
            const std::function<bool(int)>& selected) {
    // Tells whether `previous` holds an accepted cut yet. Zero can be a real knot value, so
    // `previous` alone could not show that.
    bool any = false;
    double previous = 0;
    for (int j = 0; j < count; ++j) {
        // A cut at either end of an open direction would split off a piece of zero length. A
        // closed direction has no such ends, so its candidates all stay.
        if (!closed && (j == 0 || j == count - 1)) continue;
        if (!selected(j)) continue;
        // Break point j is read at knot index degree + j. With degree 3 and knots 0 0 0 0 1 2 2 2
        // 2, j = 1 gives index 4, value 1.
        const size_t k = static_cast<size_t>(degree + j);
        if (k >= knots.size()) break;
        const double t = knots[k];
        // Repeated knots put several break points at one parameter. If indices 4 and 5 both hold
        // 1.0 and both are selected, only 4 is kept, so `indices` and `values` stay parallel with
        // one entry per place.
        if (any && t == previous) continue;
        indices.push_back(degree + j);
        values.push_back(t);
        previous = t;
        any = true;
    }
}

// Start and length of every piece of a direction of range [a, b] cut at `cuts`.
std::vector<std::pair<double, double>> intervals(const std::vector<double>& cuts, double a,
                                                 double b, bool closed) {
    std::vector<std::pair<double, double>> out;
    if (cuts.empty()) return {{a, b - a}};
    if (!closed) {
        double start = a;
        for (double c : cuts) {
            out.push_back({start, c - start});
            start = c;
        }
        // An open direction yields one more piece than it has cuts: range 0 to 4 cut at 1 and 3
        // gives {0, 1}, {1, 2} and {3, 1}. The cuts must be in ascending order.
        out.push_back({start, b - start});
    } else {
        for (size_t i = 0; i + 1 < cuts.size(); ++i)
            out.push_back({cuts[i], cuts[i + 1] - cuts[i]});
        // A closed direction yields as many pieces as cuts, the last one running over the seam.
        // Range 0 to 4 cut at 1 and 3 gives {1, 2} and {3, 2}, the latter from (4 - 3) + (1 - 0).
        // A single cut at 1 gives {1, 4}, the full length starting at the cut.
        out.push_back({cuts.back(), (b - cuts.back()) + (cuts.front() - a)});
    }
    return out;
}

}  // namespace

void detachPieces(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kDetach);
    std::vector<int> indices;
    if (!frame.selectParts({kFigNurbsCurve, kFigNurbsSurface}, indices) ||
        !frame.dropBoneBound(indices))
        return;
    // Opened only after the early returns, so that every path from here reaches endUpdate().
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"切り離す");
    auto* add = new NaAddCommand(&doc);
    step->add(add);
    std::vector<int> erased;
    for (int i : indices) {
        Na3DViewFigureBase* source = frame.figure(i);
        if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(source)) {
            const Na3DNurbsCurve* curve = c->curve();
            if (!curve || curve->isEmpty()) continue;
            std::vector<int> cuts;
            std::vector<double> values;
            cutsOf(cuts, values, curve->getKnots(), curve->getDegree(), curve->isClosed(),
                   c->getBreakPointCount(), [c](int j) { return c->isBreakPointSelected(j); });
            if (cuts.empty()) continue;
            std::vector<Na3DNurbsCurve*> pieces;
            NaCurveSurfaceOps::splitCurveAtKnots(pieces, cuts, *curve);
            // A cut the kernel refuses leaves the curve whole rather than lose it.
            if (pieces.empty()) continue;
            for (Na3DNurbsCurve* piece : pieces) {
                auto* f = new Na3DViewNurbsCurve;
                f->copyDisplayAttributes(c);
                f->setGeometry(piece);
                f->setMaterial(c->getMaterial());
                frame.append(add, f, c->getGroup());
            }
            erased.push_back(i);
        } else if (auto* s = dynamic_cast<Na3DViewNurbsSurface*>(source)) {
            const Na3DNurbsSurface* surface = s->surface();
            // A trimmed surface has no break lines to cut at; a copy would lose its trims.
            if (!surface || surface->isEmpty() || s->isTrimmed()) continue;
            // Break line selection uses one running number for both directions: direction 1 comes
            // first, so line j of direction 2 is uCount + j.
            const int uCount = s->getBreakLineCount(1);
            std::vector<int> uCuts, vCuts;
            std::vector<double> uValues, vValues;
            cutsOf(uCuts, uValues, surface->getKnots(1), surface->getDegree(1),
                   surface->isClosed(1), uCount, [s](int j) { return s->isBreakLineSelected(j); });
            cutsOf(vCuts, vValues, surface->getKnots(2), surface->getDegree(2),
                   surface->isClosed(2), s->getBreakLineCount(2),
                   [s, uCount](int j) { return s->isBreakLineSelected(uCount + j); });
            double ua = 0, ub = 1, va = 0, vb = 1;
            surface->getParamRange(ua, ub, 1);
            surface->getParamRange(va, vb, 2);
            std::vector<Na3DNurbsSurface*> uPieces;
            if (uCuts.empty())
                uPieces.push_back(new Na3DNurbsSurface(*surface));
            else
                NaCurveSurfaceOps::splitSurfaceAtKnots(uPieces, uCuts, *surface, 1);
            // Spans are matched to pieces by position, so they must follow the order in which the
            // split returns its pieces. Only the counts are compared below.
            const auto uSpans = intervals(uValues, ua, ub, surface->isClosed(1));
            const auto vSpans = intervals(vValues, va, vb, surface->isClosed(2));
            std::vector<std::vector<Na3DNurbsSurface*>> grid;
            bool complete = uPieces.size() == uSpans.size();
            for (Na3DNurbsSurface* up : uPieces) {
                std::vector<Na3DNurbsSurface*> vPieces;
                if (vCuts.empty()) {
                    // The row takes over `up` itself here. In the other branch the row holds new
                    // pieces, and `up` is deleted once it has been split.
                    vPieces.push_back(up);
                } else {
                    NaCurveSurfaceOps::splitSurfaceAtKnots(vPieces, vCuts, *up, 2);
                    delete up;
                }
                complete = complete && vPieces.size() == vSpans.size();
                grid.push_back(std::move(vPieces));
            }
            // Tested before any piece is appended, so a refused surface leaves nothing behind in
            // `add` and is not listed in `erased`.
            if (!complete) {
                // The kernel refused a cut: the surface stays whole.
                for (auto& row : grid)
                    for (Na3DNurbsSurface* p : row) delete p;
                continue;
            }
            for (size_t a = 0; a < grid.size(); ++a)
                for (size_t b = 0; b < grid[a].size(); ++b) {
                    auto* f = new Na3DViewNurbsSurface;
                    f->copyDisplayAttributes(s);
                    f->setGeometry(grid[a][b]);
                    f->setMaterial(s->getMaterial());
                    for (int ch = 0; ch < kTextureChannels; ++ch) {
                        const NaSurfaceTexMapping* m = s->getTexture(ch);
                        if (!m) continue;
                        auto* t = new NaSurfaceTexMapping(*m);
                        const double lu = ub - ua, lv = vb - va;
                        // The piece gets the part of the mapping that its span covers, worked out
                        // from the source mapping `m`. With range 0 to 4, offset 0 and scale 1,
                        // the piece from 1 to 4 gets offset 0.25 and scale 0.75, so the texture
                        // stays in place across the cut.
                        t->offsetU = static_cast<float>(m->offsetU +
                                                        m->scaleU * (uSpans[a].first - ua) / lu);
                        t->scaleU = static_cast<float>(m->scaleU * uSpans[a].second / lu);
                        t->offsetV = static_cast<float>(m->offsetV +
                                                        m->scaleV * (vSpans[b].first - va) / lv);
                        t->scaleV = static_cast<float>(m->scaleV * vSpans[b].second / lv);
                        f->setTexture(t, ch);
                    }
                    frame.append(add, f, s->getGroup());
                }
            erased.push_back(i);
        }
    }
    // Erasing waits until the loop is over, so the indices still name the same figures while it
    // runs. Only figures whose pieces were appended are listed.
    step->add(frame.erase(erased));
    frame.record(step);
    frame.endUpdate();
}

}  // namespace NaCurveCommands
