/*
 * Turns one finished click, rectangle or polygon into a selection change. Figure indices are
 * picked from the view, filtered, widened to whole groups if asked, and then applied to the
 * document, the group panes and the undo history. A select command acts as soon as its select
 * method is called and reports whether there is something to record, so it is handed to the
 * document only after that call succeeds. The left button selects, after clearing the old
 * selection unless Shift is held, and the right button deselects.
 */
#include "viewmanager/NaFigureSelectRelease.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_map>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandComposite.h"
#include "document/NaSelectCommand.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Only the figure's own group is asked for its lock, not the groups above it; a figure without a
// group is not blocked.
bool blocked(Na3DViewFigureBase* f) {
    Na3DViewFigureGroup* g = f->getGroup();
    return g && g->isSelectionLocked();
}

// Appends the groups below g depth first, each parent before its children; g itself is left to the
// caller.
void collectDescendants(Na3DViewFigureGroup* g, std::vector<Na3DViewFigureGroup*>& out) {
    if (!g->m_children) return;
    for (Na3DViewFigureGroup* c : *g->m_children) {
        out.push_back(c);
        collectDescendants(c, out);
    }
}

// The figures a selection step acts on (F, with their draw objects) and the groups it marks (G).
void collectTargets(CTalvixDoc* doc, const std::vector<int>& found, bool sameGroup,
                    std::vector<Na3DViewFigureBase*>& figures,
                    std::vector<Na3DViewFigureGroup*>& groups) {
    // Groups already taken, so that several hits in one group list it once.
    std::set<Na3DViewFigureGroup*> inG;
    // Each group's figures other than joints, in document order: listed once on first need, so
    // that a drag over many grouped figures does not scan the document once per group.
    std::unordered_map<Na3DViewFigureGroup*, std::vector<Na3DViewFigureBase*>> members;
    auto membersOf = [&](Na3DViewFigureGroup* t) -> const std::vector<Na3DViewFigureBase*>& {
        if (members.empty()) {
            members[nullptr];  // marks the listing as made
            for (Na3DViewFigureBase* m : doc->m_figures)
                if (m->getGroup() && m->getType() != kFigJoint) members[m->getGroup()].push_back(m);
        }
        // A group without such figures gets an empty list here. The returned reference stays valid
        // when later calls insert more keys, as unordered_map does not move its elements.
        return members[t];
    };
    for (int index : found) {
        Na3DViewFigureBase* f = doc->m_figures[index];
        // The hit goes in before its group is looked at, so with sameGroup it can appear again
        // among the group's members.
        figures.push_back(f);
        Na3DViewFigureGroup* g = f->getGroup();
        if (!g) continue;
        if (sameGroup) {
            // A group already taken was taken with its whole tree.
            if (inG.count(g)) continue;
            std::vector<Na3DViewFigureGroup*> tree{g};
            collectDescendants(g, tree);
            for (Na3DViewFigureGroup* t : tree) {
                // A locked group is passed over by itself: its subgroups are already in the tree
                // and are still judged one by one.
                if (t->isSelectionLocked() || inG.count(t)) continue;
                inG.insert(t);
                groups.push_back(t);
                const auto& inT = membersOf(t);
                figures.insert(figures.end(), inT.begin(), inT.end());
            }
        } else if (f->getType() == kFigJoint && !inG.count(g)) {
            // Without sameGroup, a group is marked only when one of its joints was hit, and its
            // other figures are not added.
            inG.insert(g);
            groups.push_back(g);
        }
    }
    // Joints were kept out of the member lists, so they are added in one pass once the set of
    // taken groups is complete.
    if (sameGroup && !groups.empty())
        for (Na3DViewFigureBase* m : doc->m_figures)
            if (m->getType() == kFigJoint && inG.count(m->getGroup())) figures.push_back(m);
}

}  // namespace

bool NaFigureSelectRelease::run(Na3DViewManager& manager, Na3DView* view) const {
    CTalvixDoc* doc = manager.document();
    if (!doc || !view) return false;
    const int count = static_cast<int>(doc->m_figures.size());
    auto filter = [&](std::vector<int>& hits) {
        hits.erase(std::remove_if(hits.begin(), hits.end(),
                                  [&](int i) {
                                      // Must come first, as the index is used on the figure list
                                      // in the next step.
                                      if (i < 0 || i >= count) return true;
                                      Na3DViewFigureBase* f = doc->m_figures[i];
                                      if (blocked(f)) return true;
                                      if (typeFilter &&
                                          std::find(acceptedTypes.begin(), acceptedTypes.end(),
                                                    f->getType()) == acceptedTypes.end())
                                          return true;
                                      return false;
                                  }),
                   hits.end());
    };

    std::vector<int> found;
    if (selectionMode == 1) {
        if (polygonX.empty()) return false;
        double minX = 9999999999.0, minY = 9999999999.0;
        double maxX = -9999999999.0, maxY = -9999999999.0;
        for (size_t i = 0; i < polygonX.size(); ++i) {
            minX = std::min<double>(minX, polygonX[i]);
            maxX = std::max<double>(maxX, polygonX[i]);
            minY = std::min<double>(minY, polygonY[i]);
            maxY = std::max<double>(maxY, polygonY[i]);
        }
        std::vector<int> hits;
        // First a coarse pick over the polygon's bounding box, given as centre and size: x from 10
        // to 31 becomes centre 20 and width 21. The polygon itself is applied afterwards, to these
        // candidates only.
        const bool hit = view->pickFigures(
            hits, static_cast<int>((minX + maxX) / 2), static_cast<int>((minY + maxY) / 2),
            static_cast<unsigned>(maxX - minX), static_cast<unsigned>(maxY - minY), false);
        if (hit) filter(hits);
        if (!hit || hits.empty()) {
            if (beforeCommand) manager.redrawViews(0);
            return false;
        }
        std::vector<Na3DPoint> polygon;
        for (size_t i = 0; i < polygonX.size(); ++i)
            polygon.emplace_back(polygonX[i], polygonY[i], 0);
        const std::vector<unsigned> candidates(hits.begin(), hits.end());
        view->selectFiguresInRegion(found, polygon, candidates);
        if (found.empty()) {
            if (beforeCommand) manager.redrawViews(0);
            return false;
        }
        // A left release adds only unselected figures, a right release removes selected ones.
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](int i) { return doc->m_figures[i]->isSelected() == left; }),
                    found.end());
    } else {
        // Same test as NaDragGesture::isClick: (10, 10) to (11, 300) is a click, because x moved
        // by only 1.
        const bool click =
            std::abs(press.x() - release.x()) < 2 || std::abs(press.y() - release.y()) < 2;
        std::vector<int> hits;
        if (click) {
            if (!view->pickFigures(hits, release.x(), release.y(), 5, 5, true)) return false;
            // Only the first hit counts. If the filter rejects it, the release ends without trying
            // the other hits.
            const int nearest = hits.front();
            hits.assign(1, nearest);
            const size_t before = hits.size();
            filter(hits);
            if (hits.size() != before) return false;
        } else {
            if (!view->pickFigures(hits, (press.x() + release.x()) / 2,
                                   (press.y() + release.y()) / 2,
                                   static_cast<unsigned>(std::abs(press.x() - release.x())),
                                   static_cast<unsigned>(std::abs(press.y() - release.y())), false))
                return false;
            filter(hits);
            // Leaving here, before any clearing, keeps the old selection when a rectangle catches
            // nothing usable.
            if (hits.empty()) return false;
        }
        found = hits;
    }

    std::vector<Na3DViewFigureBase*> figures;
    std::vector<Na3DViewFigureGroup*> groups;
    if (left) {
        NaSelectCommand* clearing = nullptr;
        if (!shift) {
            clearing = new NaSelectCommand(doc);
            // This already deselects the figures; on false there is nothing to record and the
            // command is dropped.
            if (!clearing->selectAll(false)) {
                delete clearing;
                clearing = nullptr;
            }
            // A polygon with sameGroup clears the panes' group selection even if no group is
            // found; a click or rectangle clears it further down, only when there are groups to
            // mark.
            if (selectionMode == 1 && sameGroup) manager.clearGroupSelectionInPanes();
        }
        collectTargets(doc, found, sameGroup, figures, groups);
        if (!groups.empty()) {
            if (selectionMode == 0 && !shift) manager.clearGroupSelectionInPanes();
            for (Na3DViewFigureGroup* g : groups) manager.selectGroupInPanes(g, true);
        }
        auto* composite = new NaCommandComposite(L"図形の選択");
        // Added ahead of the selecting command, in the order the two were carried out, so that one
        // undo step covers both.
        if (clearing) composite->add(clearing);
        auto* selecting = new NaSelectCommand(doc);
        if (selecting->selectFigures(true, figures)) {
            composite->add(selecting);
            doc->AddCommand(composite);
        } else if (clearing) {
            // The clearing already happened: it is recorded on its own so undo restores it.
            delete selecting;
            doc->AddCommand(composite);
        } else {
            // Neither command has anything to record, so the composite is not handed to the
            // document and both objects are deleted here.
            delete selecting;
            delete composite;
        }
        // With Shift nothing was cleared, so redrawing the target figures is enough. Without it,
        // figures anywhere may have lost their selection, and the views are redrawn as a whole.
        if (shift) {
            std::vector<NaOpenGLFrame_DrawObject*> objects;
            for (Na3DViewFigureBase* f : figures)
                if (f->m_drawObject) objects.push_back(f->m_drawObject);
            manager.redrawToolObjects(objects);
            manager.waitForDrawing();
        } else {
            manager.redrawViews(0);
        }
        manager.synchronizeMaterialPanes(!beforeCommand);
    } else {
        // Shift plays no part for the right button: nothing is cleared first, and only the targets
        // are deselected.
        collectTargets(doc, found, sameGroup, figures, groups);
        for (Na3DViewFigureGroup* g : groups) manager.selectGroupInPanes(g, false);
        auto* composite = new NaCommandComposite(L"図形の選択解除");
        auto* deselecting = new NaSelectCommand(doc);
        if (deselecting->selectFigures(false, figures)) {
            composite->add(deselecting);
            doc->AddCommand(composite);
        } else {
            delete deselecting;
            delete composite;
        }
        manager.redrawViews(0);
        manager.synchronizeMaterialPanes(!beforeCommand);
    }
    return true;
}
