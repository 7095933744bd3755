/*
 * Ends the placement of a new joint, either by filing it with the document or by taking it back.
 * Both ways clear the manager's jointInConstruction and use up the command they are given, so the
 * caller must not touch it afterwards.
 */
#include "groups/NaJointPlacement.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeBoneInfCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaMEGroupCommand.h"
#include "viewmanager/Na3DViewManager.h"

namespace NaJointPlacement {

void commit(Na3DViewManager& manager, Na3DViewFigureGroup* joint, NaCommandComposite* composite) {
    CTalvixDoc* doc = manager.document();
    joint->updateJointMatrices();
    auto* skins = new NaChangeBoneInfCommand(doc);
    // The climb stops at the first ancestor that is not a bone, so bones above such a gap are not
    // rebound. Each group is added to the record before its members are rebound.
    for (Na3DViewFigureGroup* p = joint->m_parent; p && p->isBone(); p = p->m_parent) {
        skins->addGroup(p);
        p->rebindAllMembers();
    }
    if (skins->m_groups.empty())
        delete skins;
    else
        composite->add(skins);
    manager.jointInConstruction = nullptr;
    // Without a document there is no history to take the composite over, so it is deleted here.
    if (!doc) {
        delete composite;
        return;
    }
    doc->AddCommand(composite);
    doc->m_modified = true;
    doc->m_sceneChanged = true;
    doc->m_groupsChanged = true;
    // The figure list is as it was when the joint was made, its figure counted then.
    manager.redrawViews(0);
}

void cancel(Na3DViewManager& manager, NaMEGroupCommand* creation) {
    manager.jointInConstruction = nullptr;
    if (!creation) return;
    CTalvixDoc* doc = manager.document();
    manager.beginUpdate();
    // The undo has to come before the delete below, as the record is what knows how to remove the
    // joint.
    creation->undo();
    if (doc) {
        doc->m_sceneChanged = true;
        doc->m_groupsChanged = true;
        doc->RecountFigureTypes();
    }
    manager.endUpdate();
    delete creation;
    manager.redrawViews(0);
}

}  // namespace NaJointPlacement
