/*
 * Carries out the group tree operations on the document: selecting, showing, locking, deleting,
 * reparenting and creating groups. Most operations first mark the groups concerned in their
 * scratch word m_marked, then pass once over the figures and act on those whose group is marked.
 * Since all of them share that word, marks are cleared before use and again at the end, and two
 * operations must not overlap. Changes are made directly on the document while command objects
 * record them, and the finished command is filed with AddCommand afterwards. A joint from
 * makeGroup is the exception: its record goes back to the caller unfiled.
 */
#include "groups/NaGroupTreeActions.h"

#include <algorithm>
#include <unordered_set>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeGroupCommand.h"
#include "document/NaChangeGroupParentCommand.h"
#include "document/NaChangeGroupPropCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaEraseGroupsCommand.h"
#include "document/NaFigureShowHideCommand.h"
#include "document/NaImplicitSurfaceHost.h"
#include "document/NaMEGroupCommand.h"
#include "document/NaSelectCommand.h"
#include "viewmanager/NaPartSelectCommand.h"

namespace NaGroupTreeActions {

const wchar_t* const kNoGroupSelected =
    L"この操作は、一覧からグループ/関節を選択してから行ってください。";

namespace {

// Reaches only groups still listed in the document; a group that has been taken out of the list
// needs its mark reset separately.
void clearMarks(CTalvixDoc& doc) {
    for (Na3DViewFigureGroup* g : doc.m_groups) g->m_marked = 0;
}

// The groups with their unmarked descendants added (marking them); `descend` says which groups
// bring their descendants.
template <class Descend>
std::vector<Na3DViewFigureGroup*> extend(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& groups,
                                         Descend descend) {
    // Leaves the marks set on return, since callers go on to test them figure by figure; each
    // caller has to clear them. The mark also removes duplicates: {A, A, B} becomes {A, B}, and if
    // B lies below A it is not added a second time.
    clearMarks(doc);
    std::vector<Na3DViewFigureGroup*> list;
    for (Na3DViewFigureGroup* g : groups)
        if (!g->m_marked) {
            g->m_marked = 1;
            list.push_back(g);
        }
    const size_t original = list.size();
    // Runs by index because the list grows inside the loop. Appended descendants are offered to
    // `descend` too, with false as the second argument: for A with child B, the calls are (A,
    // true) and then (B, false).
    for (size_t i = 0; i < list.size(); ++i) {
        if (!descend(list[i], i < original)) continue;
        std::vector<Na3DViewFigureGroup*> below;
        list[i]->collectDescendants(below);
        for (Na3DViewFigureGroup* d : below)
            if (!d->m_marked) {
                d->m_marked = 1;
                list.push_back(d);
            }
    }
    return list;
}

NaDocumentViewHooks* hooksOf(CTalvixDoc& doc) {
    return doc.getViewHooks();
}

void endTransientTool(CTalvixDoc& doc) {
    if (NaDocumentViewHooks* h = hooksOf(doc)) h->endTransientTool();
}

void redraw(CTalvixDoc& doc) {
    if (NaDocumentViewHooks* h = hooksOf(doc)) h->redrawViews(0);
}

void repolygonise(CTalvixDoc& doc) {
    NaImplicitSurfaceHost* host = doc.GetImplicitSurfaceHost();
    if (!host || !host->hasPolygoniser()) return;
    NaDocumentViewHooks* h = hooksOf(doc);
    if (h) h->beginUpdate();
    host->polygonizeAll();
    if (h) h->endUpdate();
}

// Takes the members of every marked group out of it (figures inside parts too; joint figures
// stay with their nodes), recording each in `membership`.
void detachMembersOfMarked(CTalvixDoc& doc, NaChangeGroupCommand* membership) {
    // The record is taken before removeFigure, while the figure still belongs to its group.
    for (size_t i = 0; i < doc.m_figures.size(); ++i) {
        Na3DViewFigureBase* f = doc.m_figures[i];
        Na3DViewFigureGroup* g = f->getGroup();
        if (f->getType() == kFigJoint || !g || !g->m_marked) continue;
        membership->recordFigure(static_cast<int>(i));
        g->removeFigure(f);
    }
    for (Na3DViewFigureBlock* part : doc.m_parts)
        for (size_t i = 0; i < part->m_figures.size(); ++i) {
            Na3DViewFigureBase* f = part->m_figures[i];
            Na3DViewFigureGroup* g = f->getGroup();
            if (!g || !g->m_marked) continue;
            membership->recordPartFigure(&part->m_figures, static_cast<int>(i));
            g->removeFigure(f);
        }
}

}  // namespace

std::wstring selectMembers(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& groups,
                           bool select) {
    if (groups.empty()) return kNoGroupSelected;
    endTransientTool(doc);
    bool lockedMet = false;
    // Returning false only keeps this group from bringing its descendants. The group itself stays
    // marked, and the message is then returned even if no figure was found. Deselecting ignores
    // the lock.
    extend(doc, groups, [&](Na3DViewFigureGroup* g, bool) {
        if (select && g->isSelectionLocked()) {
            lockedMet = true;
            return false;
        }
        return true;
    });
    std::vector<int> indices;
    for (size_t i = 0; i < doc.m_figures.size(); ++i) {
        Na3DViewFigureGroup* g = doc.m_figures[i]->getGroup();
        if (g && g->m_marked && doc.m_figures[i]->getType() != kFigJoint)
            indices.push_back(static_cast<int>(i));
    }
    // With no member figures, no step is filed, so the undo list gets no empty entry.
    if (!indices.empty()) {
        auto* composite = new NaCommandComposite(select ? L"図形の選択" : L"図形の選択解除");
        auto* command = new NaSelectCommand(&doc);
        command->selectByIndices(select, indices);
        composite->add(command);
        doc.AddCommand(composite);
    }
    clearMarks(doc);
    redraw(doc);
    return lockedMet ? L"選択ロックされているグループ/関節の図形は選択されません。" : L"";
}

std::wstring showMembers(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& groups,
                         bool show) {
    if (groups.empty()) return kNoGroupSelected;
    extend(doc, groups, [](Na3DViewFigureGroup*, bool) { return true; });
    endTransientTool(doc);
    auto* command = new NaFigureShowHideCommand(&doc);
    std::vector<Na3DViewFigureBase*> changed;
    for (size_t i = 0; i < doc.m_figures.size(); ++i) {
        Na3DViewFigureBase* f = doc.m_figures[i];
        if (f->getType() == kFigJoint || !f->getGroup() || !f->getGroup()->m_marked) continue;
        command->addFigure(static_cast<int>(i));
        changed.push_back(f);
    }
    for (Na3DViewFigureBlock* part : doc.m_parts)
        for (size_t i = 0; i < part->m_figures.size(); ++i) {
            Na3DViewFigureBase* f = part->m_figures[i];
            if (!f->getGroup() || !f->getGroup()->m_marked) continue;
            command->addPartFigure(static_cast<int>(i), &part->m_figures);
            changed.push_back(f);
        }
    // The flags change only after every figure has been added to the command, so the command meets
    // them in their old state. Hiding also deselects, while showing leaves the selection as it is.
    for (Na3DViewFigureBase* f : changed) {
        f->m_shown = show;
        if (!show) f->m_selected = false;
    }
    if (changed.empty())
        delete command;
    else
        doc.AddCommand(command);
    clearMarks(doc);
    doc.m_sceneChanged = true;
    doc.RecountFigureTypes();
    redraw(doc);
    return L"";
}

std::wstring lockGroups(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& groups,
                        bool lock) {
    if (groups.empty())
        return lock ? L"この操作は、一覧から固定されていないグループ/関節を選択してから行ってください。"
                    : L"この操作は、一覧から固定されているグループ/関節を選択してから行ってください。";
    // Only a group passed in by the caller, and whose lock differs from the wanted state, brings
    // its descendants. Groups already in the wanted state stay in the list and are recorded and
    // set again, which changes nothing for them.
    const std::vector<Na3DViewFigureGroup*> list =
        extend(doc, groups, [lock](Na3DViewFigureGroup* g, bool original) {
            return original && g->isSelectionLocked() != lock;
        });
    auto* properties = new NaChangeGroupPropCommand(&doc, false, false);
    if (lock) {
        auto* composite = new NaCommandComposite(L"関節の固定");
        auto* selection = new NaSelectCommand(&doc);
        auto* parts = new NaPartSelectCommand(&doc);
        composite->add(selection);
        composite->add(parts);
        composite->add(properties);
        // Each listed group's figures in document order, from one pass over the document: the
        // scratch word of a listed group holds its place in the list.
        std::vector<std::vector<int>> figuresOf(list.size());
        // Place + 1 is stored so that 0 keeps meaning "not listed": in the list {A, B}, A holds 1
        // and B holds 2, and a figure of B goes to figuresOf[1].
        for (size_t k = 0; k < list.size(); ++k) list[k]->m_marked = static_cast<uint32_t>(k + 1);
        for (size_t i = 0; i < doc.m_figures.size(); ++i) {
            Na3DViewFigureGroup* g = doc.m_figures[i]->getGroup();
            const size_t k = g ? g->m_marked : 0;
            if (k > 0 && k <= list.size() && list[k - 1] == g)
                figuresOf[k - 1].push_back(static_cast<int>(i));
        }
        std::vector<int> deselect;
        for (size_t k = 0; k < list.size(); ++k) {
            Na3DViewFigureGroup* g = list[k];
            // Recorded before the lock is set, so that undo can bring the former lock state back.
            properties->record(g);
            for (int i : figuresOf[k]) {
                Na3DViewFigureBase* f = doc.m_figures[static_cast<size_t>(i)];
                if (f->isSelected()) deselect.push_back(i);
                if (hasPartsFigureType(f->getType())) parts->setAllParts(i, false);
            }
            g->setSelectionLock(true);
        }
        selection->selectByIndices(false, deselect);
        doc.AddCommand(composite);
    } else {
        auto* composite = new NaCommandComposite(L"グループ/関節の固定解除");
        composite->add(properties);
        for (Na3DViewFigureGroup* g : list) {
            properties->record(g);
            g->setSelectionLock(false);
        }
        doc.AddCommand(composite);
    }
    doc.m_modified = true;
    clearMarks(doc);
    redraw(doc);
    return L"";
}

std::wstring deleteGroups(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& groups) {
    if (groups.empty()) return kNoGroupSelected;
    clearMarks(doc);
    // The root of every chain of bones a deleted bone belongs to gives up its skin too.
    std::vector<Na3DViewFigureGroup*> chainRoots;
    for (Na3DViewFigureGroup* g : groups)
        if (g->isBone()) {
            Na3DViewFigureGroup* root = g->boneChainRoot();
            // The root is marked although it may not be among the groups to delete; it only loses
            // its members. Several deleted bones of one chain can put the same root into
            // chainRoots more than once, which does no harm, as the list serves only to reset
            // marks.
            root->m_marked = 1;
            chainRoots.push_back(root);
        }
    for (Na3DViewFigureGroup* g : groups) g->m_marked = 1;
    endTransientTool(doc);
    NaDocumentViewHooks* hooks = hooksOf(doc);
    if (hooks) hooks->beginUpdate();
    // Paired with FlushImplicitSurfaceUpdate below, which must come after the members have left
    // and the groups are erased.
    doc.DeferImplicitSurfaceUpdate();

    auto* composite = new NaCommandComposite(L"グループ/関節の削除");
    auto* membership = new NaChangeGroupCommand(&doc);
    composite->add(membership);
    detachMembersOfMarked(doc, membership);
    // From here a mark means "delete". A root that was marked only for its skin has to lose the
    // mark, or it would be erased too; a root that is itself being deleted gets it back in the
    // next loop.
    for (Na3DViewFigureGroup* root : chainRoots) root->m_marked = 0;
    for (Na3DViewFigureGroup* g : groups) g->m_marked = 1;

    // The groups leave the tree from the last in the list to the first, in one record with their
    // joint figures: one pass over the groups and one over the figures for all of them.
    std::vector<Na3DViewFigureGroup*> erased;
    for (size_t i = doc.m_groups.size(); i-- > 0;) {
        Na3DViewFigureGroup* g = doc.m_groups[i];
        if (!g->m_marked) continue;
        erased.push_back(g);
        // The target joint must not go on pointing at a group that has left the document.
        if (doc.m_targetGroup == g) doc.m_targetGroup = nullptr;
    }
    auto* record = new NaEraseGroupsCommand(&doc);
    record->erase(erased);
    composite->add(record);
    doc.FlushImplicitSurfaceUpdate();
    if (hooks) hooks->endUpdate();
    clearMarks(doc);
    // The erased groups are no longer in the document's list, so clearMarks misses them; the group
    // objects must still exist at this point.
    for (Na3DViewFigureGroup* g : groups) g->m_marked = 0;
    doc.AddCommand(composite);
    doc.m_modified = true;
    doc.m_sceneChanged = true;
    doc.m_groupsChanged = true;
    doc.RecountFigureTypes();
    redraw(doc);
    return L"";
}

bool reparent(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& dragged,
              Na3DViewFigureGroup* target) {
    std::vector<Na3DViewFigureGroup*> moved;
    std::unordered_set<const Na3DViewFigureGroup*> taken;
    for (Na3DViewFigureGroup* d : dragged) {
        // With a null target, this skips groups that are already at the top level.
        if (d == target || d->m_parent == target) continue;
        bool intoOwnSubtree = false;
        // Climbs from the target to the top; meeting the dragged group on the way means the move
        // would close a loop in the parent chain.
        for (Na3DViewFigureGroup* a = target; a; a = a->m_parent)
            if (a == d) intoOwnSubtree = true;
        // `taken` drops repeated entries and later tells the former parents which children to let
        // go. If A and its child B are both dragged to T, both become direct children of T, and B
        // no longer lies below A.
        if (intoOwnSubtree || !taken.insert(d).second) continue;
        moved.push_back(d);
    }
    if (moved.empty()) return false;
    endTransientTool(doc);
    auto* composite = new NaCommandComposite(L"グループ/関節の親の変更");

    // A bone moved out of or into a chain invalidates the chain root's skin: it is detached.
    clearMarks(doc);
    // This has to run before any parent changes, because boneChainRoot depends on the present
    // chain.
    for (Na3DViewFigureGroup* g : moved)
        if (g->isBone()) g->boneChainRoot()->m_marked = 1;
    auto* membership = new NaChangeGroupCommand(&doc);
    detachMembersOfMarked(doc, membership);
    clearMarks(doc);
    if (membership->recordedCount() > 0)
        composite->add(membership);
    else
        delete membership;

    auto* parents = new NaChangeGroupParentCommand(&doc);
    bool jointParent = false;
    // Every former parent lets its moved children go, and the target takes them, one pass over
    // each children list: a drop of thousands of groups searches no list once a group.
    std::vector<Na3DViewFigureGroup*> formerParents;
    for (Na3DViewFigureGroup* g : moved) {
        // The node is recorded while m_parent still holds the old parent.
        parents->recordNode(g);
        Na3DViewFigureGroup* old = g->m_parent;
        if ((old && old->isJoint()) || (target && target->isJoint())) jointParent = true;
        // The mark lets each former parent into the list once, however many of its children move.
        // A group from the top level has no former parent to update.
        if (old && !old->m_marked) {
            old->m_marked = 1;
            formerParents.push_back(old);
        }
        g->m_parent = target;
    }
    for (Na3DViewFigureGroup* old : formerParents) {
        old->removeChildren(taken);
        old->m_marked = 0;
    }
    if (target) target->addChildren(moved);
    // Comes after both children lists have been changed, whereas recordNode came before the change
    // of parent.
    parents->recordParentData();
    composite->add(parents);
    doc.m_groupsChanged = true;
    doc.AddCommand(composite);
    doc.m_modified = true;
    NaImplicitSurfaceHost* host = doc.GetImplicitSurfaceHost();
    if (host && host->hasPolygoniser()) {
        // Metaballs blend by the group hierarchy.
        doc.m_sceneChanged = true;
        repolygonise(doc);
    } else if (jointParent) {
        doc.m_sceneChanged = true;
    }
    redraw(doc);
    return true;
}

std::wstring defaultGroupName(const CTalvixDoc& doc) {
    // With 4 groups in the document the name is "group_5".
    return L"group_" + std::to_wstring(doc.m_groups.size() + 1);
}

NaMEGroupCommand* makeGroup(CTalvixDoc& doc, const NewGroupValues& v, const Na3DPoint& centre,
                            Na3DViewFigureGroup*& made) {
    // Kind 0 is the plain group, so the joint kinds start at 1: kindIndex 2 gives kind 3.
    const int kind = v.joint ? v.kindIndex + 1 : 0;
    auto* g = new Na3DViewFigureGroup(v.name, kind);
    // A scale joint rests at 1, not 0. The value must be set before updateJointMatrices, which
    // takes the stored values into the rest pose.
    if (kind == 3) g->setValues(1, 0);
    g->setBoneJoint(v.bone);
    g->setBoneWeights(v.originWeight, v.tipWeight);
    g->setUseLimits(v.useLimits);
    g->setRange1(v.min1, v.max1);
    g->setRange2(v.min2, v.max2);
    g->setFollowPath(v.followPath);
    g->setCentre(centre);
    // The stored values and frame become the rest pose.
    g->updateJointMatrices();
    doc.m_groups.push_back(g);
    made = g;
    auto* record = new NaMEGroupCommand(&doc, true);
    // The group has just been appended, so its index is the last one: 4 when the list now holds 5
    // groups.
    record->setGroup(g, static_cast<int>(doc.m_groups.size()) - 1);
    doc.m_sceneChanged = true;
    doc.m_groupsChanged = true;
    // A joint adds one figure, its joint figure, which is counted by itself: a recount of every
    // figure for each new joint made joints among many figures cost their product.
    if (record->m_jointFigureIndex >= 0)
        doc.CountAddedFigure(doc.m_figures[static_cast<size_t>(record->m_jointFigureIndex)]);
    // For a joint, the caller must file or undo the returned record; until then the group is
    // already in the document, but m_modified has not been set here.
    if (kind != 0) return record;
    endTransientTool(doc);
    auto* composite = new NaCommandComposite(L"新規グループ/関節");
    composite->add(record);
    doc.AddCommand(composite);
    doc.m_modified = true;
    redraw(doc);
    return nullptr;
}

}  // namespace NaGroupTreeActions
