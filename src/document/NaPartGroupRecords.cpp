// Part definitions and the records that make or erase parts and group nodes.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaBlockRef.h"
#include "document/NaEraseGroupsCommand.h"
#include "document/NaListPositions.h"
#include "document/NaMEBlockCommand.h"
#include "document/NaMEGroupCommand.h"
#include "document/NaPartNesting.h"

// ---- Na3DViewFigureBlock ----------------------------------------------------------------------

Na3DViewFigureBlock::~Na3DViewFigureBlock() {
    for (Na3DViewFigureBase* f : m_figures) delete f;
}

// Replaces the list and measures the part again. With `deleteOld`, a former figure that is also in
// `figures` lives on; without it, the dropped figures pass to the caller, which is how the records
// below keep them for undo. Parts that place this one keep their old boxes and sizes until
// naRefreshPartBoxes runs.
void Na3DViewFigureBlock::setFigures(const std::vector<Na3DViewFigureBase*>& figures,
                                     bool deleteOld) {
    if (deleteOld) {
        for (Na3DViewFigureBase* f : m_figures)
            if (std::find(figures.begin(), figures.end(), f) == figures.end()) delete f;
    }
    m_figures = figures;
    updateBoundingBox();
    updateNesting();
}

// Stores the sizes that naPlacedNesting later reads instead of walking the part again, so the
// parts placed here must have theirs up to date. `leftOut` may come in any order: the copy is
// sorted for the binary search in naPartContentNesting.
void Na3DViewFigureBlock::updateNesting(const std::vector<Na3DViewFigureBase*>& leftOut) {
    std::vector<Na3DViewFigureBase*> skipped = leftOut;
    std::sort(skipped.begin(), skipped.end());
    const NaPartNestingSize size = naPartContentNesting(m_figures, this, skipped);
    m_expandedWork = size.work;
    m_nestingLevels = size.levels;
}

// The values set first mean an empty part (maximum below minimum, radius -1) and stay if no figure
// contributes. The sphere is centred on the finished box, so it needs a second pass over the
// balls: two like figures with balls of radius 1 about x = 0 and x = 10 give a centre at 5 and a
// radius of 5 + 1 = 6.
void Na3DViewFigureBlock::updateBoundingBox(const std::vector<Na3DViewFigureBase*>& leftOut) {
    std::vector<Na3DViewFigureBase*> skipped = leftOut;
    std::sort(skipped.begin(), skipped.end());
    for (int k = 0; k < 3; ++k) {
        m_boxMax[k] = -1e16;
        m_boxMin[k] = 1e16;
        m_sphereCentre[k] = 0;
    }
    m_sphereRadius = -1;
    // Each figure's ball: a placed part's own sphere, else the one through the corners of the
    // figure's box.
    struct Ball {
        double centre[3];
        double radius;
    };
    std::vector<Ball> balls;
    balls.reserve(m_figures.size());
    for (Na3DViewFigureBase* f : m_figures) {
        if (std::binary_search(skipped.begin(), skipped.end(), f)) continue;
        const NaBlockRef* reference = naBlockRefOf(f);
        // A reference without a part places nothing, whatever box it was left with.
        if (reference && (!reference->getBlock() || reference->getBlock() == this)) continue;
        double mx[3], mn[3];
        f->getBoundingBox(mx[0], mx[1], mx[2], mn[0], mn[1], mn[2]);
        if (mx[0] < mn[0] || mx[1] < mn[1] || mx[2] < mn[2]) continue;  // nothing to enclose
        Ball ball;
        // Without a placed sphere, half the diagonal of the box serves: corners (0, 0, 0) and (2,
        // 4, 4) give the centre (1, 2, 2) and the radius sqrt(1 + 4 + 4) = 3.
        if (!reference || !reference->getPlacedSphere(ball.centre, ball.radius)) {
            double squares = 0;
            for (int k = 0; k < 3; ++k) {
                ball.centre[k] = 0.5 * (mx[k] + mn[k]);
                squares += 0.25 * (mx[k] - mn[k]) * (mx[k] - mn[k]);
            }
            ball.radius = std::sqrt(squares);
        }
        balls.push_back(ball);
        for (int k = 0; k < 3; ++k) {
            m_boxMax[k] = std::max(m_boxMax[k], mx[k]);
            m_boxMin[k] = std::min(m_boxMin[k], mn[k]);
        }
    }
    if (balls.empty()) return;
    for (int k = 0; k < 3; ++k) m_sphereCentre[k] = 0.5 * (m_boxMax[k] + m_boxMin[k]);
    double radius = 0;
    for (const Ball& b : balls) {
        const double dx = b.centre[0] - m_sphereCentre[0], dy = b.centre[1] - m_sphereCentre[1],
                     dz = b.centre[2] - m_sphereCentre[2];
        radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz) + b.radius);
    }
    m_sphereRadius = radius;
}

// ---- NaMEBlockCommand -------------------------------------------------------------------------

NaMEBlockCommand::~NaMEBlockCommand() {
    // What is still held here was taken out and not put back, so the record owns it; putBack
    // empties m_heldPart and the figure lists.
    delete m_heldPart;
    for (auto& list : m_removedFigureLists)
        for (Na3DViewFigureBase* f : list) delete f;
}

// An erasing record takes the part over at once; a making one holds it only after takeOut.
void NaMEBlockCommand::setPart(Na3DViewFigureBlock* part, int index) {
    if (!m_makes) m_heldPart = part;
    m_index = index;
}

// Takes the figures at `positions` out of `part` and adds one entry to each of three parallel
// lists. Positions may be unsorted or repeated: {2, 0, 2} on figures A, B, C becomes {0, 2}, which
// takes A and C and leaves B.
void NaMEBlockCommand::recordPartFigureRemoval(Na3DViewFigureBlock* part,
                                               const std::vector<int>& positions) {
    if (m_makes) return;
    std::vector<int> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<Na3DViewFigureBase*> taken, kept;
    size_t next = 0;
    for (size_t i = 0; i < part->m_figures.size(); ++i) {
        if (next < sorted.size() && sorted[next] == static_cast<int>(i)) {
            taken.push_back(part->m_figures[i]);
            ++next;
        } else {
            kept.push_back(part->m_figures[i]);
        }
    }
    // Drops positions past the end, so that positions and taken figures stay equal in number, as
    // putBack needs to pair them: {1, 7} on three figures leaves {1}.
    sorted.resize(next);
    part->setFigures(kept, false);
    m_changedParts.push_back(part);
    m_removedIndexLists.push_back(sorted);
    m_removedFigureLists.push_back(taken);
}

// Takes the part out of the document, and the figures at the recorded positions out of the changed
// parts. It expects the figure lists empty, as putBack leaves them, and the parts as they were
// when the positions were recorded.
void NaMEBlockCommand::takeOut() {
    std::vector<Na3DViewFigureBlock*>& parts = m_document->m_parts;
    if (m_index >= 0 && static_cast<size_t>(m_index) < parts.size()) {
        m_heldPart = parts[m_index];
        parts.erase(parts.begin() + m_index);
    }
    for (size_t j = 0; j < m_changedParts.size(); ++j) {
        Na3DViewFigureBlock* part = m_changedParts[j];
        const std::vector<int>& positions = m_removedIndexLists[j];
        std::vector<Na3DViewFigureBase*> kept;
        size_t next = 0;
        for (size_t i = 0; i < part->m_figures.size(); ++i) {
            if (next < positions.size() && positions[next] == static_cast<int>(i)) {
                m_removedFigureLists[j].push_back(part->m_figures[i]);
                ++next;
            } else {
                kept.push_back(part->m_figures[i]);
            }
        }
        part->setFigures(kept, false);
    }
    // Parts that placed the erased one shrank, and so did whatever places them.
    if (!m_changedParts.empty()) naRefreshPartBoxes(*m_document);
}

// Returns the part to its index, clamped into the list, and merges the removed figures into the
// changed parts. Positions count in the full list: with {0, 2} and only B left, k = 0 gives A, k =
// 1 gives B and k = 2 gives C. Once the remaining figures run out, the removed ones follow in
// order.
void NaMEBlockCommand::putBack() {
    std::vector<Na3DViewFigureBlock*>& parts = m_document->m_parts;
    if (m_heldPart) {
        const size_t at = std::min(static_cast<size_t>(std::max(m_index, 0)), parts.size());
        parts.insert(parts.begin() + at, m_heldPart);
        m_heldPart = nullptr;
    }
    for (size_t j = 0; j < m_changedParts.size(); ++j) {
        Na3DViewFigureBlock* part = m_changedParts[j];
        const std::vector<int>& positions = m_removedIndexLists[j];
        std::vector<Na3DViewFigureBase*>& removed = m_removedFigureLists[j];
        std::vector<Na3DViewFigureBase*> rebuilt;
        size_t next = 0, present = 0;
        const size_t total = part->m_figures.size() + removed.size();
        for (size_t k = 0; k < total; ++k) {
            if (next < removed.size() &&
                (positions[next] == static_cast<int>(k) || present >= part->m_figures.size()))
                rebuilt.push_back(removed[next++]);
            else
                rebuilt.push_back(part->m_figures[present++]);
        }
        part->setFigures(rebuilt, false);
        removed.clear();
    }
    if (!m_changedParts.empty()) naRefreshPartBoxes(*m_document);
}

// ---- NaMEGroupCommand ----------------------------------------------------------------------

namespace {
// Gives -1 for a node without a parent or one its parent does not list; returnToTreePlace puts a
// node with -1 last among its siblings.
int childPosition(Na3DViewFigureGroup* g) {
    Na3DViewFigureGroup* p = g->m_parent;
    if (!p || !p->m_children) return -1;
    auto it = std::find(p->m_children->begin(), p->m_children->end(), g);
    return it == p->m_children->end() ? -1 : static_cast<int>(it - p->m_children->begin());
}

int findJointFigure(const std::vector<Na3DViewFigureBase*>& figures, Na3DViewFigureGroup* g) {
    for (size_t i = 0; i < figures.size(); ++i)
        if (figures[i]->getType() == kFigJoint && figures[i]->getGroup() == g)
            return static_cast<int>(i);
    return -1;
}

// Keeps where g stands in the tree before it leaves it: its parent, its place among the parent's
// children and a copy of its children list (null without children).
void keepTreePlace(Na3DViewFigureGroup* g, Na3DViewFigureGroup*& parent, int& position,
                   std::vector<Na3DViewFigureGroup*>*& children) {
    parent = g->m_parent;
    position = childPosition(g);
    // `children` must come in null or owning its list, since an earlier copy is freed here.
    delete children;
    children = g->m_children ? new std::vector<Na3DViewFigureGroup*>(*g->m_children) : nullptr;
}

// Links g back where keepTreePlace found it: it takes its children back from whoever holds them
// now (the list passes to g, and `children` becomes null) and returns to its place among its
// parent's children.
void returnToTreePlace(Na3DViewFigureGroup* g, Na3DViewFigureGroup* parent, int position,
                       std::vector<Na3DViewFigureGroup*>*& children) {
    g->m_parent = parent;
    delete g->m_children;
    g->m_children = nullptr;
    if (children) {
        // Each child leaves its present parent first, so that it is not listed under two nodes;
        // the kept list then restores the children's order.
        for (Na3DViewFigureGroup* child : *children) {
            if (child->m_parent) child->m_parent->removeChild(child);
            child->m_parent = g;
        }
        g->m_children = children;
        children = nullptr;
    }
    if (parent) {
        // Back to its former place among the siblings (after the adopted children left).
        parent->removeChild(g);
        // The code counts on addChild to put g last, then moves that entry to its place: with
        // siblings a, b and position 1 the list goes a, b, g, then a, b, then a, g, b.
        parent->addChild(g);
        auto& siblings = *parent->m_children;
        siblings.pop_back();
        const size_t pos = position < 0 ? siblings.size()
                                        : std::min(static_cast<size_t>(position), siblings.size());
        siblings.insert(siblings.begin() + pos, g);
    }
}
}  // namespace

NaMEGroupCommand::~NaMEGroupCommand() {
    // The joint figure still tells its node that it goes: it goes first.
    delete m_heldJointFigure;
    delete m_heldGroup;
    delete m_formerChildren;
}

// A making record creates the joint's figure here, puts it at the end of the figure list and keeps
// its index for takeOut. An erasing record holds the group and keeps its tree place, which has to
// happen while the group is still linked; the joint figure leaves the list here, while m_groups is
// not touched.
void NaMEGroupCommand::setGroup(Na3DViewFigureGroup* group, int index) {
    std::vector<Na3DViewFigureBase*>& figures = m_document->m_figures;
    m_index = index;
    if (m_makes) {
        if (group->isJoint()) {
            if (Na3DViewFigureBase* jf = group->createJointFigure()) {
                m_jointFigureIndex = static_cast<int>(figures.size());
                figures.push_back(jf);
            }
        }
        return;
    }
    m_heldGroup = group;
    keepTreePlace(group, m_formerParent, m_formerChildPosition, m_formerChildren);
    if (group->isJoint()) {
        m_jointFigureIndex = findJointFigure(figures, group);
        if (m_jointFigureIndex >= 0) {
            m_heldJointFigure = figures[m_jointFigureIndex];
            figures.erase(figures.begin() + m_jointFigureIndex);
        }
    }
}

// Moves the group and its joint figure from the document to the record. The tree place is kept
// before unlinkFromTree, since it can't be read afterwards. The joint figure is taken by its
// index, not searched for, so the figure list must stand as it did when the index was set. An
// index outside m_groups changes nothing.
void NaMEGroupCommand::takeOut() {
    std::vector<Na3DViewFigureGroup*>& groups = m_document->m_groups;
    if (m_index < 0 || static_cast<size_t>(m_index) >= groups.size()) return;
    Na3DViewFigureGroup* g = groups[m_index];
    groups.erase(groups.begin() + m_index);
    m_heldGroup = g;
    keepTreePlace(g, m_formerParent, m_formerChildPosition, m_formerChildren);
    g->unlinkFromTree();
    std::vector<Na3DViewFigureBase*>& figures = m_document->m_figures;
    if (g->isJoint() && m_jointFigureIndex >= 0 &&
        static_cast<size_t>(m_jointFigureIndex) < figures.size()) {
        m_heldJointFigure = figures[m_jointFigureIndex];
        figures.erase(figures.begin() + m_jointFigureIndex);
    }
    m_document->m_groupsChanged = true;
}

// Gives the group and its joint figure back to the document and clears both held pointers, so that
// the destructor does not delete them. Indices are clamped into the present lists, and without a
// held group nothing happens.
void NaMEGroupCommand::putBack() {
    if (!m_heldGroup) return;
    Na3DViewFigureGroup* g = m_heldGroup;
    std::vector<Na3DViewFigureGroup*>& groups = m_document->m_groups;
    const size_t at = std::min(static_cast<size_t>(std::max(m_index, 0)), groups.size());
    groups.insert(groups.begin() + at, g);
    returnToTreePlace(g, m_formerParent, m_formerChildPosition, m_formerChildren);
    if (m_heldJointFigure) {
        std::vector<Na3DViewFigureBase*>& figures = m_document->m_figures;
        const size_t fat =
            std::min(static_cast<size_t>(std::max(m_jointFigureIndex, 0)), figures.size());
        figures.insert(figures.begin() + fat, m_heldJointFigure);
        m_heldJointFigure = nullptr;
    }
    m_heldGroup = nullptr;
    m_document->m_groupsChanged = true;
}

// ---- NaEraseGroupsCommand ---------------------------------------------------------------------

NaEraseGroupsCommand::~NaEraseGroupsCommand() {
    // m_held decides who owns the nodes and joint figures: the record after takeOut, the document
    // after putBack.
    if (m_held) {
        // Each joint figure still tells its node that it goes: they go first.
        for (Na3DViewFigureBase* f : m_jointFigures) delete f;
        for (Na3DViewFigureGroup* g : m_groups) delete g;
    }
    for (TreePlace& p : m_nodes) delete p.children;
}

// Records the places, then takes everything out through the same takeOut that redo uses. Both
// index lists come out ascending because they follow the document's lists, not `nodes`: for groups
// a, b, c, d and nodes {d, b} the indices are {1, 3}, while m_nodes keeps the order d, b.
void NaEraseGroupsCommand::erase(const std::vector<Na3DViewFigureGroup*>& nodes) {
    std::unordered_map<const Na3DViewFigureGroup*, size_t> order;
    order.reserve(nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k) order.emplace(nodes[k], k);
    // The places of the nodes and of their joint figures (the first of each joint), in one pass
    // over each list.
    const std::vector<Na3DViewFigureGroup*>& groups = m_document->m_groups;
    for (size_t i = 0; i < groups.size(); ++i)
        if (order.count(groups[i])) m_groupIndices.push_back(static_cast<int>(i));
    const std::vector<Na3DViewFigureBase*>& figures = m_document->m_figures;
    std::vector<bool> figureFound(nodes.size(), false);
    for (size_t i = 0; i < figures.size(); ++i) {
        if (figures[i]->getType() != kFigJoint) continue;
        const auto it = order.find(figures[i]->getGroup());
        if (it == order.end() || figureFound[it->second] || !nodes[it->second]->isJoint())
            continue;
        figureFound[it->second] = true;
        m_jointFigureIndices.push_back(static_cast<int>(i));
    }
    m_nodes.resize(nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k) m_nodes[k].node = nodes[k];
    takeOut();
}

// Nodes leave the tree one at a time, so a kept place describes the tree after the earlier nodes
// left. The two lists are cleared before they are filled, so that a redo does not add to an
// earlier catch.
void NaEraseGroupsCommand::takeOut() {
    for (TreePlace& p : m_nodes) {
        keepTreePlace(p.node, p.parent, p.childPosition, p.children);
        p.node->unlinkFromTree();
    }
    m_groups.clear();
    naTakeListed(m_document->m_groups, m_groupIndices,
                 [this](Na3DViewFigureGroup* g) { m_groups.push_back(g); });
    m_jointFigures.clear();
    naTakeListed(m_document->m_figures, m_jointFigureIndices,
                 [this](Na3DViewFigureBase* f) { m_jointFigures.push_back(f); });
    m_held = true;
    m_document->m_groupsChanged = true;
}

void NaEraseGroupsCommand::putBack() {
    naMergeBack(m_document->m_groups, m_groups, m_groupIndices, [](size_t) {});
    naMergeBack(m_document->m_figures, m_jointFigures, m_jointFigureIndices, [](size_t) {});
    // Runs backwards because each place was kept with the earlier nodes already gone: if a parent
    // was taken out before its child, the child returns first, to the place it had without that
    // parent, and the parent then takes it back.
    for (size_t k = m_nodes.size(); k-- > 0;) {
        TreePlace& p = m_nodes[k];
        returnToTreePlace(p.node, p.parent, p.childPosition, p.children);
    }
    m_held = false;
    m_document->m_groupsChanged = true;
}

bool NaEraseGroupsCommand::doUndo() {
    putBack();
    return true;
}

bool NaEraseGroupsCommand::doRedo() {
    takeOut();
    return true;
}
