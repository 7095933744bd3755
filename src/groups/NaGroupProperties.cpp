/*
 * Reads a group's or joint's properties into plain values, describes the group in text, and writes
 * edited values back together with undo records. The values come from naGroupPropValues, and
 * naBoneStateMayChange tells whether the bone state may be altered; naApplyGroupProperties does
 * not repeat that check. Applying changes the group at once but only adds records to the caller's
 * composite, so filing the composite is left to the caller.
 */
#include "groups/NaGroupProperties.h"

#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeGroupPropCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaImplicitSurfaceHost.h"
#include "document/NaSelectCommand.h"

NaGroupPropValues naGroupPropValues(const Na3DViewFigureGroup& g) {
    NaGroupPropValues v;
    v.name = g.m_name;
    v.selectionLock = g.isSelectionLocked();
    v.fusion = g.metaballFusion();
    v.joint.useLimits = g.m_useLimits;
    v.joint.min1 = static_cast<float>(g.m_min1);
    v.joint.max1 = static_cast<float>(g.m_max1);
    v.joint.min2 = static_cast<float>(g.m_min2);
    v.joint.max2 = static_cast<float>(g.m_max2);
    // The stored flag is copied as it is; naApplyGroupProperties also looks at the kind before it
    // treats the joint as a bone.
    v.joint.bone = g.m_boneJoint;
    v.joint.originWeight = g.m_originWeight;
    v.joint.tipWeight = g.m_tipWeight;
    v.joint.followPath = g.m_followPath;
    return v;
}

std::wstring naGroupKindText(const Na3DViewFigureGroup& g) {
    static const wchar_t* const kNames[] = {L"グループ", L"移動関節", L"回転関節", L"拡大関節",
                                            L"自由回転関節", L"移動経路関節"};
    const int k = g.getKind();
    // The kind is the index into the table, so kind 2 gives "回転関節"; a kind outside 0 to 5 gives an
    // empty text.
    return k >= 0 && k <= 5 ? kNames[k] : L"";
}

std::wstring naGroupCountsText(const Na3DViewFigureGroup& g) {
    int ancestors = 0;
    // Sums up the parent chain: a parent with 2 figures and a grandparent with 3 give 5. The
    // group's own figures are not included.
    for (const Na3DViewFigureGroup* p = g.m_parent; p; p = p->m_parent) ancestors += p->getFigureCount();
    std::vector<Na3DViewFigureGroup*> below;
    g.collectDescendants(below);
    int belowMembers = 0;
    for (const Na3DViewFigureGroup* d : below) belowMembers += d->getFigureCount();
    return L"図形の数：" + std::to_wstring(g.getFigureCount()) + L"\r\n先祖に属する図形の数：" +
           std::to_wstring(ancestors) + L"\r\n子孫の数：" + std::to_wstring(below.size()) +
           L"\r\n子孫に属する図形の数：" + std::to_wstring(belowMembers);
}

bool naBoneStateMayChange(const Na3DViewFigureGroup& g, std::wstring& message) {
    if (g.getFigureCount() > 0) {
        message = L"属している図形がある関節のボーン状態は変更できません。";
        return false;
    }
    // The walk stops at the first ancestor that is not a bone, so figures belonging to groups
    // above that one do not block the change.
    for (const Na3DViewFigureGroup* p = g.m_parent; p && p->m_boneJoint; p = p->m_parent)
        if (p->getFigureCount() > 0) {
            message = L"先祖のボーンに属している図形があるため、ボーン状態を変更できません。";
            return false;
        }
    return true;
}

void naApplyGroupProperties(CTalvixDoc& doc, Na3DViewFigureGroup& g, const NaGroupPropValues& v,
                            NaCommandComposite* composite) {
    const bool wasBone = g.isBone();
    // Worked out from the new values, because g.isBone() still answers for the old state here.
    // Kinds 0 and 5 never count as bones, even with the flag set. Changed weights matter only to a
    // joint that is a bone both before and after.
    const bool isBone = g.getKind() >= 1 && g.getKind() <= 4 && v.joint.bone;
    const bool changedBones =
        wasBone != isBone ||
        (wasBone && isBone &&
         (std::fabs(g.m_originWeight - v.joint.originWeight) > NaEpsilon ||
          std::fabs(g.m_tipWeight - v.joint.tipWeight) > NaEpsilon));
    // A group being locked lets go of its selected members first: undo then gives the selection
    // back after the lock is off again (a locked group's figures refuse selection).
    if (!g.isSelectionLocked() && v.selectionLock) {
        std::vector<int> members;
        for (size_t i = 0; i < doc.m_figures.size(); ++i)
            if (doc.m_figures[i]->getGroup() == &g && doc.m_figures[i]->getType() != kFigJoint)
                members.push_back(static_cast<int>(i));
        if (!members.empty()) {
            auto* deselect = new NaSelectCommand(&doc);
            deselect->selectByIndices(false, members);
            composite->add(deselect);
        }
    }
    auto* properties = new NaChangeGroupPropCommand(&doc, false, changedBones);
    // Must come before the setters below, so that the record sees the old values.
    properties->record(&g);
    composite->add(properties);

    g.setBoneJoint(v.joint.bone);
    g.setBoneWeights(v.joint.originWeight, v.joint.tipWeight);
    g.setFollowPath(v.joint.followPath);
    g.m_name = v.name;
    if (v.fusion != g.metaballFusion()) {
        g.setMetaballFusion(v.fusion);
        NaImplicitSurfaceHost* host = doc.GetImplicitSurfaceHost();
        if (host && host->hasPolygoniser()) {
            NaDocumentViewHooks* hooks = doc.getViewHooks();
            doc.m_sceneChanged = true;
            if (hooks) hooks->beginUpdate();
            host->polygonizeAll();
            if (hooks) hooks->endUpdate();
        }
    }
    g.setUseLimits(v.joint.useLimits);
    g.setRange1(v.joint.min1, v.joint.max1);
    g.setRange2(v.joint.min2, v.joint.max2);

    // Other bones up the chain are affected as well, so each one is recorded and then rebound, up
    // to the first ancestor that is not a bone. This also happens when the group has just stopped
    // being a bone, although the group itself is then not rebound.
    if (changedBones) {
        if (g.isBone()) g.rebindAllMembers();
        auto* ancestors = new NaChangeGroupPropCommand(&doc, false, true);
        for (Na3DViewFigureGroup* p = g.m_parent; p && p->isBone(); p = p->m_parent) {
            ancestors->record(p);
            p->rebindAllMembers();
        }
        // The composite gets the record only if an ancestor was recorded; otherwise it is deleted
        // here.
        if (ancestors->recordedCount() > 0)
            composite->add(ancestors);
        else
            delete ancestors;
    }
    g.setSelectionLock(v.selectionLock);
    doc.m_groupsChanged = true;
    doc.m_modified = true;
}
