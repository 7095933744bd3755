/*
 * Connects the joint features to the shell. Commands and the property editor for joint figures are
 * registered at once, while whatever needs a view manager waits in a setup callback given to
 * NaExtensions. That callback installs the tool factory, two hooks and a listener on the manager
 * and hosts the group pane in the main frame. The lambdas keep the manager's plain address, so
 * they must not be called after it is gone.
 */
#include "groups/NaGroupsRegistration.h"

#include <algorithm>

#include "app/CMainFrame.h"
#include "app/NaExtensions.h"
#include "app/NaFramePane.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "figures/joint/Na3DViewJointFigure.h"
#include "groups/NaGroupCommands.h"
#include "groups/NaInverseKinematicsHandler.h"
#include "groups/NaMoveJointHandler.h"
#include "groups/ui/NaAddToGroupDlg.h"
#include "groups/ui/NaPartDialogs.h"
#include "groups/ui/NaSelectGroupDlg.h"
#include "viewmanager/Na3DViewManager.h"

void registerGroups() {
    static bool registered = false;
    // A second call would add the setup callback, and with it the listener and pane, twice.
    if (registered) return;
    registered = true;
    NaGroupCommands::registerCommands();
    registerPartCommands();
    CTalvixDoc::SetPropertyEditor(
        kFigJoint, [](NaCommandComposite* composite, const std::vector<Na3DViewFigureBase*>& figures,
                      CTalvixDoc* doc) { Na3DViewJointFigure::editProperties(composite, figures, doc); });
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        Na3DViewManager* m = &manager;
        manager.registerToolFactory(
            NaInverseKinematicsHandler::kMode,
            [](Na3DViewManager& mm, const NaToolStartArgs&) -> Na3DViewHandler* {
                return new NaInverseKinematicsHandler(&mm);
            });
        // On cancel `index` keeps the caller's value and false is returned.
        manager.chooseGroupHook = [m](const std::vector<int>& expanded, int& index) {
            NaAddToGroupDlg dialog(m->document(), expanded, m->window());
            if (dialog.exec() != QDialog::Accepted) return false;
            index = dialog.chosenIndex();
            return true;
        };
        manager.expandedGroupsHook = [m] {
            std::vector<int> indices;
            NaSelectGroupDlg* pane = NaGroupCommands::groupPane(m);
            CTalvixDoc* doc = m->document();
            if (!pane || !doc) return indices;
            std::vector<Na3DViewFigureGroup*> groups;
            pane->collectExpandedGroups(groups);
            for (Na3DViewFigureGroup* g : groups) {
                // The result holds positions in `m_groups`, in the pane's order: with groups A, B,
                // C and C, A expanded it is 2, 0. A group not in the document's list is left out.
                const auto it = std::find(doc->m_groups.begin(), doc->m_groups.end(), g);
                if (it != doc->m_groups.end())
                    indices.push_back(static_cast<int>(it - doc->m_groups.begin()));
            }
            return indices;
        };
        // Undo or redo of a joint change drops the move-joint tool's pending step.
        manager.jointsChangedListeners.push_back([m](const std::vector<Na3DViewFigureGroup*>& joints) {
            if (m->getMode() != NaMoveJointHandler::kMode) return;
            auto* h = dynamic_cast<NaMoveJointHandler*>(m->currentHandler());
            if (h && std::find(joints.begin(), joints.end(), h->joint()) != joints.end())
                h->discardPending();
        });
        if (auto* frame = qobject_cast<CMainFrame*>(m->window())) {
            auto* pane = new NaSelectGroupDlg();
            // Qt::Widget clears the dialog's window type, so it can be embedded in the tool pane
            // instead of opening as its own window.
            pane->setWindowFlags(Qt::Widget);
            frame->toolPane(3)->setHostedDialog(pane, true);
            pane->setViewManager(m);
            // With the pane as context object, Qt drops the connection when the pane is destroyed.
            QObject::connect(m, &Na3DViewManager::viewsCreated, pane,
                             [pane, m] { pane->setViewManager(m); });
        }
    });
}
