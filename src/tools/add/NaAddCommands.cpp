/*
 * Binds menu command ids to modal add dialogs. Two templates do the work: one registers a document
 * command that runs the dialog itself, the other hands a dialog runner to the metaball family,
 * which owns those commands. The part reference has its own handler because it must first check
 * that the document has parts. A dialog object lives only for one run of its command.
 */
#include "tools/add/NaAddCommands.h"

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "tools/add/ui/NaAddBlockRefDlg.h"
#include "tools/add/ui/NaAddFractalMountainDlg.h"
#include "tools/add/ui/NaAddLightDlg.h"
#include "figures/metaball/NaMetaballFigures.h"
#include "tools/add/ui/NaAddMeshDlgs.h"
#include "tools/add/ui/NaAddMetaballDlgs.h"
#include "tools/add/ui/NaAddNurbsDlgs.h"
#include "tools/add/ui/NaAddPolylineDlgs.h"
#include "tools/add/ui/NaMakeHFieldFromBitmapDlg.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The metaball family registers the commands; it runs the dialog it is given.
template <class Dialog>
void metaballDialog(unsigned id) {
    // Only tells the metaball family whether the dialog was accepted. Ending the current tool is
    // not done here, unlike in addDialogCommand.
    NaMetaballCommands::setAddDialog(id, [](CTalvixDoc& document, Na3DViewManager* manager) {
        Dialog dialog(document, manager);
        return dialog.exec() == QDialog::Accepted;
    });
}

// The dialog type must be constructible from a document and a manager pointer. Pass false for
// endsTool when OK should leave the running tool active.
template <class Dialog>
void addDialogCommand(unsigned id, bool endsTool = true) {
    // endsTool is captured by value because the handler runs long after this function has
    // returned.
    NaExtensions::addDocumentCommand(id, [endsTool](NaExtensionContext& c) {
        Dialog dialog(c.document, c.manager);
        // The manager may be null, in which case there is no tool to end. Cancelling the dialog
        // also leaves the tool as it was.
        if (dialog.exec() == QDialog::Accepted && endsTool && c.manager) c.manager->endTool();
    });
}

}  // namespace

// Each id must match the menu entry that sends it, and the template argument decides which dialog
// opens. A new add dialog with the usual constructor needs just one more line here.
void registerAddCommands() {
    // 追加 > 二次元
    addDialogCommand<NaAddRectangleDlg>(33072);
    addDialogCommand<NaAddCircleDlg>(32898);
    addDialogCommand<NaAddStarDlg>(33118);
    addDialogCommand<NaAddPlaneDlg>(33004);
    addDialogCommand<NaAddDiscDlg>(32967);
    // 追加 > 三次元
    addDialogCommand<NaAddSphereDlg>(32875);
    addDialogCommand<NaAddTorusDlg>(32881);
    addDialogCommand<NaAddRegularSolidDlg>(33204);
    addDialogCommand<NaAddBoxDlg>(32877);
    addDialogCommand<NaAddRoundBoxDlg>(32972);
    addDialogCommand<NaAddCylinderDlg>(32878);
    addDialogCommand<NaAddRoundCylinderDlg>(33121);
    addDialogCommand<NaAddPipeDlg>(32952);
    addDialogCommand<NaAddPyramidDlg>(32879);
    addDialogCommand<NaAddConeDlg>(32880);
    // A cone stage leaves the current tool running.
    addDialogCommand<NaAddConeStageDlg>(32951, false);
    addDialogCommand<NaAddRoundConeDlg>(33122);
    addDialogCommand<NaAddSpiralDlg>(32994);
    addDialogCommand<NaAddFractalMountainDlg>(32989);
    // 曲線/曲面 > 追加
    addDialogCommand<NaAddNurbsCircleDlg>(33077);
    addDialogCommand<NaAddNurbsPlaneDlg>(33233);
    addDialogCommand<NaAddNurbsSphereDlg>(33078);
    addDialogCommand<NaAddNurbsCylinderDlg>(33110);
    addDialogCommand<NaAddNurbsConeDlg>(33111);
    addDialogCommand<NaAddNurbsTorusDlg>(33081);
    addDialogCommand<NaAddNurbsBoxDlg>(33109);
    addDialogCommand<NaAddNurbsPyramidDlg>(33112);
    // メタボール > 追加
    metaballDialog<NaAddMetaBallDlg>(33042);
    // These use metaballDialog, as a plain document command would bypass the family's own
    // registration.
    metaballDialog<NaAddSMetaBallDlg>(33046);
    metaballDialog<NaAddMetaLineDlg>(33048);
    metaballDialog<NaAddMetaBoxDlg>(33073);
    metaballDialog<NaAddMetaTorusDlg>(33074);
    metaballDialog<NaAddMetaCylinderDlg>(33119);
    metaballDialog<NaAddMetaPyramidDlg>(33218);
    metaballDialog<NaAddMetaConeDlg>(33219);
    // 追加 > 光源
    addDialogCommand<NaAddLightDlg>(32953);
    // 追加 > 画像から高さマップの作成: the current tool keeps running.
    addDialogCommand<NaMakeHFieldFromBitmapDlg>(33205, false);
    // 操作 > パーツ図形の追加 (the document greys it while it has no part).
    NaExtensions::addDocumentCommand(33245, [](NaExtensionContext& c) {
        // Checked here as well as in the menu state, so a command that arrives by another way
        // opens no dialog with nothing to choose from.
        if (c.document.m_parts.empty()) return;
        NaAddBlockRefDlg dialog(c.document, c.manager);
        if (dialog.exec() == QDialog::Accepted && c.manager) c.manager->endTool();
    });
}
