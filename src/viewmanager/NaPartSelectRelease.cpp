/*
 * Turns one mouse release into a change of part selection. Temporary pick objects are registered
 * with the manager, the view reports the hits by number, and those numbers lead back to a figure
 * and an element. The hits that pass the filters go to NaPartSelectCommand objects, which change
 * the parts immediately; the commands are then registered with the document as one composite. The
 * pick objects are removed again on each way out after they were added.
 */
#include "viewmanager/NaPartSelectRelease.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaCommandComposite.h"
#include "foundation/Na3DSegment.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaPartPickObjects.h"
#include "viewmanager/NaPartSelectCommand.h"

namespace {

struct Vec {
    double x, y, z;
};
Vec sub(const Na3DPoint& a, const Na3DPoint& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Whether a triangle or a face, given by its corners in order, faces the viewer looking along
// `d`. Only triangles and subdivision faces are tested; other parts always count.
bool facesViewer(int type, const std::vector<Na3DPoint>& pts, const Vec& d) {
    if (type == kFigTriangleMesh) {
        if (pts.size() < 3) return true;
        // Corners (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1); with d = (0,0,-1) the product
        // is -1, so the triangle faces the viewer. Edge-on and degenerate triangles give 0 and
        // count as facing too.
        const Vec n = cross(sub(pts[1], pts[0]), sub(pts[2], pts[0]));
        return dot(n, d) <= 0.0;
    }
    if (type == kFigSubdivisionSurface) {
        const size_t k = pts.size();
        if (k < 3) return true;
        // Edge vectors e(i) = v(i) - v(i-1), closed by v(0) - v(k-1); the sum of the cross
        // products of consecutive edges is along the face's normal.
        std::vector<Vec> e;
        for (size_t i = 1; i < k; ++i) e.push_back(sub(pts[i], pts[i - 1]));
        e.push_back(sub(pts[0], pts[k - 1]));
        // A unit square with its corners in counterclockwise order adds 1 in z at each of its four
        // corners, giving (0,0,4). Summing over all corners means that one collinear corner, whose
        // product is zero, does not decide the result.
        Vec n{0, 0, 0};
        for (size_t i = 0; i < e.size(); ++i) {
            const Vec c = cross(e[i], e[(i + 1) % e.size()]);
            n = {n.x + c.x, n.y + c.y, n.z + c.z};
        }
        return dot(n, d) <= 0.0;
    }
    return true;
}

}  // namespace

bool NaPartSelectRelease::run(Na3DViewManager& manager, Na3DView* view) const {
    CTalvixDoc* doc = manager.document();
    if (!doc || !view) return false;

    Vec d{0, 0, -1};
    if (frontSideOnly) {
        Na3DSegment ray;
        view->frame->screenToRay(ray, (press.x() + release.x()) / 2.0,
                                 (press.y() + release.y()) / 2.0);
        // The ray through the middle of the drag supplies one direction for all parts tested. If
        // its two points coincide, d stays zero and each product is 0, so the test rejects
        // nothing.
        d = sub(ray.getPoint1(), ray.getPoint0());
        const double len = std::sqrt(dot(d, d));
        if (len > 0) d = {d.x / len, d.y / len, d.z / len};
    }

    // The pick objects of this release, with the type and figure index of each.
    std::vector<std::unique_ptr<NaFigurePartSelHandler_PartDrawObject>> objects;
    // These grow in step with `objects`, so one number indexes all three.
    std::vector<int> types, figureIndices;
    const int figureCount = static_cast<int>(doc->m_figures.size());
    for (int fi = 0; fi < figureCount; ++fi) {
        Na3DViewFigureBase* f = doc->m_figures[fi];
        const int type = f->getType();
        if (!f->isShown() || !figureTypeHasParts(type)) continue;
        const int parts = f->getPartCount();
        for (int e = 0; e < parts; ++e) {
            // The object's number is the size of the list before it is added, which is its own
            // index there. The hits return these numbers, so the order must not change afterwards.
            objects.emplace_back(makePartPickObject(type, static_cast<int>(objects.size()), f, e));
            types.push_back(type);
            figureIndices.push_back(fi);
        }
    }
    // The manager gets plain pointers while `objects` keeps the ownership, so a return added below
    // must call removeObjects() first, before the objects are destroyed.
    for (auto& o : objects) manager.addToolDrawObject(o.get());
    auto removeObjects = [&] { manager.clearToolDrawObjects(); };

    const int dx = std::abs(press.x() - release.x()), dy = std::abs(press.y() - release.y());
    // A rectangle needs at least 2 pixels both ways. A drag of 40 by 1 is therefore treated as a
    // click at the release point.
    const bool isClick = dx < 2 || dy < 2;
    std::vector<int> hits;
    if (isClick) {
        if (!view->pickToolObjects(hits, release.x(), release.y(), 5, 5, true)) {
            removeObjects();
            return false;
        }
        // A click acts on the first hit alone. If the filters below reject that one, the next hit
        // is not tried.
        hits.resize(1);
    } else {
        if (!view->pickToolObjects(hits, (press.x() + release.x()) / 2,
                                   (press.y() + release.y()) / 2, static_cast<unsigned>(dx),
                                   static_cast<unsigned>(dy), false)) {
            removeObjects();
            manager.redrawViews(0);
            return false;
        }
    }

    // The hits that count, as (figure index, element index) pairs in hit order.
    std::vector<std::pair<int, int>> pairs;
    std::vector<Na3DPoint> pts;
    for (int name : hits) {
        // Other tool objects (markers) may share the views' tool lists: only our names count.
        if (name < 0 || name >= static_cast<int>(objects.size())) continue;
        NaFigurePartSelHandler_PartDrawObject* o = objects[name].get();
        const int fi = figureIndices[name];
        Na3DViewFigureBase* f = o->figure();
        if (onlySelectedFigures && !f->isSelected()) continue;
        // With the filter on, an empty list of accepted types rejects all hits.
        if (typeFilter && std::find(acceptedTypes.begin(), acceptedTypes.end(), types[name]) ==
                              acceptedTypes.end())
            continue;
        if (frontSideOnly) {
            pts.clear();
            f->getPartPoints(o->element(), pts);
            if (!facesViewer(types[name], pts, d)) continue;
        }
        pairs.emplace_back(fi, o->element());
    }
    // Leaving before the clearing below means that a release with no usable hit keeps the present
    // part selection, even without Shift.
    if (pairs.empty()) {
        removeObjects();
        manager.redrawViews(0);
        return false;
    }

    // Consecutive pairs of one figure go into one call.
    auto applyRuns = [&](NaPartSelectCommand& c, bool state) {
        bool changed = false;
        for (size_t i = 0; i < pairs.size();) {
            std::vector<int> elements;
            size_t j = i;
            for (; j < pairs.size() && pairs[j].first == pairs[i].first; ++j)
                elements.push_back(pairs[j].second);
            changed = c.setParts(pairs[i].first, state, elements) || changed;
            i = j;
        }
        return changed;
    };

    if (left) {
        std::unique_ptr<NaPartSelectCommand> clearing;
        // The clearing must come before the selecting, since both act at once: the other way round
        // it would wipe the new selection. It ignores the type filter but skips hidden figures,
        // whose parts stay selected.
        if (!shift) {
            clearing = std::make_unique<NaPartSelectCommand>(doc);
            bool cleared = false;
            for (int fi = 0; fi < figureCount; ++fi) {
                Na3DViewFigureBase* f = doc->m_figures[fi];
                if (!f->isShown() || (onlySelectedFigures && !f->isSelected())) continue;
                cleared = clearing->setAllParts(fi, false) || cleared;
            }
            if (!cleared) clearing.reset();
        }
        auto selecting = std::make_unique<NaPartSelectCommand>(doc);
        const bool selected = applyRuns(*selecting, true);
        // With Shift, hits that were all selected already leave both conditions false, so no undo
        // step is added.
        if (selected) {
            auto* composite = new NaCommandComposite(L"図形の一部分を選択");
            if (clearing) composite->add(clearing.release());
            composite->add(selecting.release());
            doc->AddCommand(composite);
        } else if (clearing) {
            // The clearing already took effect (a figure refused the selecting change): it is
            // registered on its own so that undo can bring the parts back.
            auto* composite = new NaCommandComposite(L"図形の部分選択を解除");
            composite->add(clearing.release());
            doc->AddCommand(composite);
        }
    } else {
        auto deselecting = std::make_unique<NaPartSelectCommand>(doc);
        if (applyRuns(*deselecting, false)) {
            auto* composite = new NaCommandComposite(L"図形の部分選択を解除");
            composite->add(deselecting.release());
            doc->AddCommand(composite);
        }
    }

    removeObjects();
    manager.synchronizePartPanes();
    manager.redrawViews(0);
    return true;
}
