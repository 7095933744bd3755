/*
 * Turns the values gathered for a copy into world matrices and hands them, with the source
 * figures, to one NaCopyRun, which clones the figures and files the undo step. The three
 * operations share a shape: they refuse bad input before the run exists, work out the placement
 * through NaCopyMath, make one pass per matrix and then commit. Boxes are six doubles, the maxima
 * first and the minima after them. Repeated and vertex copies are worked out in the user
 * coordinate system and converted to world, while path copies stay in world coordinates
 * throughout.
 */
#include "tools/copy/NaCopyOperations.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "tools/copy/NaCopyRun.h"

namespace NaCopyOperations {

namespace {

// Starts the box inside out, so that the first widen replaces all six values: a figure spanning 2
// to 5 in x leaves box[0] = 5 and box[3] = 2.
void emptyBox(double box[6]) {
    for (int k = 0; k < 3; ++k) {
        box[k] = -NaHugeValue;
        box[3 + k] = NaHugeValue;
    }
}

void widen(double box[6], const double b[6]) {
    for (int k = 0; k < 3; ++k) {
        box[k] = std::max(box[k], b[k]);
        box[3 + k] = std::min(box[3 + k], b[3 + k]);
    }
}

// Indices outside the figure list are skipped. The result follows the order of the indices, and a
// repeated index gives its figure twice.
std::vector<Na3DViewFigureBase*> figuresAt(CTalvixDoc& document, const std::vector<int>& indices) {
    std::vector<Na3DViewFigureBase*> out;
    const int count = static_cast<int>(document.m_figures.size());
    for (int i : indices)
        if (i >= 0 && i < count) out.push_back(document.m_figures[i]);
    return out;
}

// The centre of the figures' own world boxes taken together.
Na3DPoint worldCentre(const std::vector<Na3DViewFigureBase*>& figures) {
    // With no figures the two huge values cancel in each sum, so the centre is the origin.
    double box[6];
    emptyBox(box);
    for (Na3DViewFigureBase* f : figures) {
        double b[6];
        f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        widen(box, b);
    }
    return Na3DPoint((box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2);
}

// The copies along every chain of a polyline.
void polylineCopies(Na3DViewPolyLine* line, const NaCopyMath::PathCopyValues& values,
                    const Na3DPoint& centre, std::vector<Na3DTMatrix>& out) {
    std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
    line->polyline().getConnectedChains(chains);
    for (const auto& chain : chains) {
        if (chain.empty()) continue;
        std::vector<Na3DPoint> starts, ends;
        for (const NaPolyLine::SegmentIterator& s : chain) {
            starts.push_back(*s.tag->start);
            ends.push_back(*s.tag->end);
        }
        // The chain is closed when its last segment ends on the very point object its first one
        // starts from; separate points with equal coordinates leave it open.
        const bool closed = chain.front().tag->start == chain.back().tag->end;
        const std::vector<Na3DPoint> vertices =
            NaCopyMath::chainVertices(starts, ends, closed, centre);
        // A chain of no length has no place for copies.
        const std::vector<Na3DTMatrix> copies = NaCopyMath::chainCopies(values, vertices, centre);
        out.insert(out.end(), copies.begin(), copies.end());
    }
}

}  // namespace

std::wstring countMessage(int count) {
    if (count < 1) return kCountNotPositive;
    // Exactly kMaxCopyCount is still accepted.
    if (count > NaCopyMath::kMaxCopyCount) return kCountTooLarge;
    return {};
}

void drawObjectBox(const std::vector<Na3DViewFigureBase*>& figures, const Na3DTMatrix& m,
                   double box[6]) {
    emptyBox(box);
    for (Na3DViewFigureBase* f : figures) {
        NaOpenGLFrame_DrawObject* d = f->getDrawObject();
        // A figure without a draw object adds nothing to the box, so the box can stay inside out
        // even when the list is not empty.
        if (!d) continue;
        double b[6];
        d->getBoundingBoxUnderMatrix(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], m);
        widen(box, b);
    }
}

Na3DPoint boxCentre(const double box[6]) {
    // What rounding of the box left beside 0 is 0; a centre a small part really has is kept.
    double magnitude = 0;
    // The largest absolute coordinate gives the rounding test its scale: what counts as noise
    // beside 1000 can be a real offset in a tiny part.
    for (int k = 0; k < 6; ++k) magnitude = std::max(magnitude, std::fabs(box[k]));
    Na3DPoint c((box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2);
    naZeroRounding(c, magnitude);
    return c;
}

bool reproduce(CTalvixDoc& document, const std::vector<Na3DViewFigureBase*>& figures, int count,
               const NaCopyMath::ReproduceValues& values, const Na3DPoint& centre) {
    if (!countMessage(count).empty()) return false;
    const Na3DTMatrix& toWorld = document.GetCurrentUCSMatrix();
    const Na3DTMatrix& toUcs = document.GetCurrentUCSInverseMatrix();
    NaCopyRun run(&document, L"図形の複製");
    for (int i = 1; i <= count; ++i) {
        bool mirrored = false;
        const Na3DTMatrix local = NaCopyMath::reproduceTransform(values, centre, i, mirrored);
        // Each pass clones the original figures, not the previous copies, so the step number i has
        // to be part of the transform.
        run.pass(figures, NaCopyMath::toWorld(local, toWorld, toUcs), mirrored, true);
    }
    return run.commit();
}

std::vector<Na3DViewFigureBase*> selectedPaths(CTalvixDoc& document) {
    std::vector<Na3DViewFigureBase*> paths;
    for (Na3DViewFigureBase* f : document.m_figures) {
        const int t = f->getType();
        if (f->isSelected() && (t == kFigSegment || t == kFigPolyline)) paths.push_back(f);
    }
    return paths;
}

bool copyAlongPaths(CTalvixDoc& document, const std::vector<int>& sources,
                    const NaCopyMath::PathCopyValues& values) {
    const std::vector<Na3DViewFigureBase*> paths = selectedPaths(document);
    if (paths.empty() || !countMessage(values.count).empty()) return false;
    const std::vector<Na3DViewFigureBase*> figures = figuresAt(document, sources);
    const Na3DPoint centre = worldCentre(figures);
    // Every transform is known before the first clone is made.
    std::vector<Na3DTMatrix> copies;
    for (Na3DViewFigureBase* path : paths) {
        // selectedPaths lets only these two kinds through, which is what makes both static casts
        // valid; a new path kind needs its own branch here.
        if (path->getType() == kFigSegment) {
            Na3DSegment& s = static_cast<Na3DViewSegment*>(path)->segment();
            const std::vector<Na3DTMatrix> along =
                NaCopyMath::segmentCopies(values, s.getPoint0(), s.getPoint1(), centre);
            copies.insert(copies.end(), along.begin(), along.end());
        } else {
            polylineCopies(static_cast<Na3DViewPolyLine*>(path), values, centre, copies);
        }
    }
    NaCopyRun run(&document, L"経路に沿った複製");
    // One pass per matrix: 4 matrices and 2 source figures give up to 8 clones, all in the same
    // undo step.
    for (const Na3DTMatrix& w : copies) run.pass(figures, w, false, false);
    run.commit();
    // True means that the paths and the count were accepted; the result of the commit is not
    // passed on.
    return true;
}

bool copyToVertices(CTalvixDoc& document, const std::vector<int>& sources, int base,
                    const Na3DPoint& direction) {
    std::vector<Na3DPoint> targets;
    for (Na3DViewFigureBase* f : document.m_figures)
        if (f->isSelected()) f->getVertices(targets);
    if (targets.empty()) return false;
    const std::vector<Na3DViewFigureBase*> figures = figuresAt(document, sources);
    const Na3DTMatrix& toWorld = document.GetCurrentUCSMatrix();
    const Na3DTMatrix& toUcs = document.GetCurrentUCSInverseMatrix();
    double box[6];
    emptyBox(box);
    for (Na3DViewFigureBase* f : figures) {
        double b[6];
        // The box is measured along the user axes, because bottom, centre and top are meant in
        // that system. With a tilted user system a world box would give other reference points.
        f->getBoundingBoxUnder(b[0], b[1], b[2], b[3], b[4], b[5], toUcs);
        widen(box, b);
    }
    // This part does not depend on the target vertex, so it is computed once and vertexCopy adds
    // the vertex in the loop.
    const Na3DTMatrix common =
        NaCopyMath::vertexBaseTransform(NaCopyMath::vertexReferencePoint(box, base), direction);
    NaCopyRun run(&document, L"頂点の位置に複製");
    // Taken by value, since the conversion to user coordinates overwrites the point.
    for (Na3DPoint v : targets) {
        document.PointWorldToUCS(v);
        run.pass(figures, NaCopyMath::toWorld(NaCopyMath::vertexCopy(common, v), toWorld, toUcs),
                 false, false);
    }
    run.commit();
    return true;
}

}  // namespace NaCopyOperations
