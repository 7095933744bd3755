/*
 * Runs the commands that act on the document's target group: moving a joint with a tool,
 * resetting, loading and saving a posture, and editing the group's properties. registerCommands
 * ties command ids to handlers, which take the group from doc.m_targetGroup and show it in the
 * group pane. initPosture and loadPosture share one order: add a composite holding a pose command,
 * open the manager's update, call beginChange on the affected figures, record and set joint
 * values, call endChange, then notify the manager and redraw. Both accept a null manager.
 */
#include "groups/NaGroupCommands.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/Na3DViewFileDialog.h"
#include "app/NaExtensions.h"
#include "app/NaFramePane.h"
#include "app/NaMessageBox.h"
#include "app/NaPathUtils.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandComposite.h"
#include "document/NaSetPoseCommand.h"
#include "groups/NaGroupProperties.h"
#include "groups/NaMoveJointHandler.h"
#include "groups/NaPoseFileIO.h"
#include "groups/ui/NaGroupPropDlg.h"
#include "groups/ui/NaSelectGroupDlg.h"
#include "viewmanager/Na3DViewManager.h"

namespace NaGroupCommands {

namespace {

const wchar_t* const kBrokenPosture = L"ファイルが壊れているか、姿勢ファイルではありません。";
const char* const kPostureFilter = "姿勢ファイル (*.vps)";

// The groups whose members a pose change of `g` moves: its descendants, and it and its
// ancestors as long as each is a bone.
void notifiedGroups(Na3DViewFigureGroup* g, std::vector<Na3DViewFigureGroup*>& out) {
    std::vector<Na3DViewFigureGroup*> below;
    g->collectDescendants(below);
    for (Na3DViewFigureGroup* d : below)
        if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
    // The walk starts at g itself and stops at the first group that is no bone, so a g that is no
    // bone adds nothing here.
    for (Na3DViewFigureGroup* a = g; a && a->isBone(); a = a->m_parent)
        if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
}

// Lists a figure once even when several groups give it, in order of first appearance, so that
// callers pair one beginChange with one endChange per figure.
std::vector<Na3DViewFigureBase*> membersOf(const std::vector<Na3DViewFigureGroup*>& groups) {
    std::vector<Na3DViewFigureBase*> figures, members;
    for (Na3DViewFigureGroup* g : groups) {
        g->getFigures(members);
        for (Na3DViewFigureBase* f : members)
            if (std::find(figures.begin(), figures.end(), f) == figures.end()) figures.push_back(f);
    }
    return figures;
}

// The folder with a closing slash, or an empty string while there is no application object.
QString workFolder() {
    const CTalvixApp* app = CTalvixApp::instance();
    return app ? QString::fromStdWString(app->workFolder) + QLatin1Char('/') : QString();
}

void rememberFolder(const QString& path) {
    if (CTalvixApp* app = CTalvixApp::instance())
        app->SetWorkFolder(getFolderOfPath(QFileInfo(path).absoluteFilePath().toStdWString()));
}

// The posture file dialog; empty on Cancel.
QString askPath(Na3DViewManager* manager, bool open) {
    Na3DViewFileDialog dialog(open, QStringLiteral("vps"), workFolder(),
                              QString::fromUtf8(kPostureFilter), manager ? manager->window() : nullptr);
    if (!open) dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString path = dialog.selectedFiles().front();
    // The folder is kept as soon as the dialog is accepted, whether or not the file can then be
    // read or written.
    rememberFolder(path);
    return path;
}

void showTarget(Na3DViewManager* manager, Na3DViewFigureGroup* target, bool clearFirst) {
    if (NaSelectGroupDlg* pane = groupPane(manager)) {
        if (clearFirst) pane->clearSelection();
        pane->selectGroupItem(target, true, false);
    }
}

}  // namespace

// Null when there is no manager, its window is no CMainFrame, the pane is absent or it hosts
// another kind of window; callers have to test the result.
NaSelectGroupDlg* groupPane(Na3DViewManager* manager) {
    auto* frame = manager ? qobject_cast<CMainFrame*>(manager->window()) : nullptr;
    Na3DViewFramePane* pane = frame ? frame->toolPane(3) : nullptr;
    return pane ? dynamic_cast<NaSelectGroupDlg*>(pane->hostedWindow()) : nullptr;
}

void onMoveJoint(CTalvixDoc& doc, Na3DViewManager* manager) {
    Na3DViewFigureGroup* target = doc.m_targetGroup;
    if (!target || !manager) return;
    showTarget(manager, target, true);
    manager->installNormalHandler();
    manager->setHandler(new NaMoveJointHandler(manager, target));
    manager->setMode(NaMoveJointHandler::kMode);
    // The handler already has its group. With the target cleared, the commands registered below
    // are disabled until another one is set.
    doc.m_targetGroup = nullptr;
}

void initPosture(CTalvixDoc& doc, Na3DViewManager* manager,
                 const std::vector<Na3DViewFigureGroup*>& joints) {
    auto* composite = new NaCommandComposite(L"姿勢の初期化");
    auto* pose = new NaSetPoseCommand();
    composite->add(pose);
    // The composite goes to the document before it is complete; composite and pose are still
    // filled through these pointers below, so they must stay alive until then.
    doc.AddCommand(composite);
    if (manager) manager->beginUpdate();
    // reset holds the groups whose values change, notified those whose figures are affected. Both
    // are kept free of duplicates: if a joint and its child are both picked, the child is recorded
    // once, not a second time after its value was already reset.
    std::vector<Na3DViewFigureGroup*> reset, notified;
    for (Na3DViewFigureGroup* g : joints) {
        std::vector<Na3DViewFigureGroup*> below;
        g->collectDescendants(below);
        below.insert(below.begin(), g);
        for (Na3DViewFigureGroup* d : below)
            if (std::find(reset.begin(), reset.end(), d) == reset.end()) reset.push_back(d);
        notifiedGroups(g, notified);
        // notifiedGroups leaves out a joint that is no bone, yet its own figures are affected too.
        if (std::find(notified.begin(), notified.end(), g) == notified.end()) notified.push_back(g);
    }
    const std::vector<Na3DViewFigureBase*> figures = membersOf(notified);
    // The figure list is fixed before a value changes, so beginChange and endChange meet the same
    // figures.
    for (Na3DViewFigureBase* f : figures) f->beginChange();
    pose->setFigures(figures);
    for (Na3DViewFigureGroup* g : reset) {
        // Groups of kind 0 get no joint values and are not recorded.
        if (g->getKind() == 0) continue;
        // Recording comes before applyJointValues, while the group still holds its old values.
        pose->record(g);
        // A group of kind 3 is reset to 1 in its first value, the other kinds to 0; the second
        // value becomes 0 for both.
        g->applyJointValues(g->getKind() == 3 ? 1.0 : 0.0, 0.0);
        g->recordAnimationKeys(composite);
    }
    for (Na3DViewFigureBase* f : figures) f->endChange();
    doc.m_sceneChanged = true;
    doc.m_modified = true;
    if (manager) {
        // The manager hears of the changed joints while the update is still open; endUpdate closes
        // the beginUpdate above, and the redraw follows.
        manager->onJointsChanged(reset);
        manager->endUpdate();
        manager->redrawViews(0);
    }
}

void onInitPosture(CTalvixDoc& doc, Na3DViewManager* manager) {
    Na3DViewFigureGroup* target = doc.m_targetGroup;
    if (!target) return;
    std::vector<Na3DViewFigureGroup*> joints;
    NaSelectGroupDlg* pane = groupPane(manager);
    if (pane) pane->collectSelectedGroups(joints);
    // No pane, or nothing selected in it: the target alone is reset.
    if (joints.empty()) {
        joints = {target};
    } else if (std::find(joints.begin(), joints.end(), target) == joints.end()) {
        // The selection counts only if it includes the target. With A and B selected and C as
        // target, only C is reset. The pane exists here, since nothing else could have filled
        // joints.
        pane->clearSelection();
        joints = {target};
    }
    showTarget(manager, target, false);
    initPosture(doc, manager, joints);
}

// Returns false with a message when the file cannot be read, and false with message untouched when
// the file has no root group or its root is of another kind than target. These checks come before
// the composite is made, so a refused file adds no command to the document.
bool loadPosture(CTalvixDoc& doc, Na3DViewManager* manager, Na3DViewFigureGroup* target,
                 const std::wstring& path, std::wstring& message) {
    std::vector<Na3DViewFigureGroup*> read;
    if (NaPoseFileIO().read(path, read) != 0) {
        message = kBrokenPosture;
        return false;
    }
    std::vector<std::unique_ptr<Na3DViewFigureGroup>> owned;
    // read holds plain pointers; from here on owned deletes the groups when the function ends.
    for (Na3DViewFigureGroup* g : read) owned.emplace_back(g);
    Na3DViewFigureGroup* root = nullptr;
    for (Na3DViewFigureGroup* g : read)
        if (!g->m_parent) {
            root = g;
            break;
        }
    if (!root || root->getKind() != target->getKind()) return false;
    const auto matched = naMatchPosture(target, root);

    auto* composite = new NaCommandComposite(L"姿勢の読み込み");
    auto* pose = new NaSetPoseCommand();
    composite->add(pose);
    doc.AddCommand(composite);
    if (manager) manager->beginUpdate();
    std::vector<Na3DViewFigureGroup*> notified;
    notifiedGroups(target, notified);
    const std::vector<Na3DViewFigureBase*> figures = membersOf(notified);
    for (Na3DViewFigureBase* f : figures) f->beginChange();
    pose->setFigures(figures);
    // d is the document's group and receives the values; f is its counterpart from the file and is
    // only read.
    for (const auto& [d, f] : matched) {
        if (d->getKind() == 0) continue;
        pose->record(d);
        d->applyJointValues(f->m_value1, f->m_value2);
        d->recordAnimationKeys(composite);
    }
    for (Na3DViewFigureBase* f : figures) f->endChange();
    doc.m_sceneChanged = true;
    doc.m_modified = true;
    if (manager) {
        manager->onJointsChanged(notified);
        manager->endUpdate();
        manager->redrawViews(0);
    }
    // The file's groups were only a pattern; they are dropped with `owned`.
    for (auto& g : owned) g->m_parent = nullptr;
    return true;
}

void onLoadPosture(CTalvixDoc& doc, Na3DViewManager* manager) {
    Na3DViewFigureGroup* target = doc.m_targetGroup;
    if (!target) return;
    const QString path = askPath(manager, true);
    // Cancel returns before the pane's selection is touched.
    if (path.isEmpty()) return;
    std::wstring message;
    showTarget(manager, target, true);
    // An empty message means the posture did not fit the target; that case ends without a message
    // box.
    if (!loadPosture(doc, manager, target, path.toStdWString(), message) && !message.empty())
        naMessage(QString::fromStdWString(message), QMessageBox::Warning,
                  manager ? manager->window() : nullptr);
}

void onSavePosture(CTalvixDoc& doc, Na3DViewManager* manager) {
    Na3DViewFigureGroup* target = doc.m_targetGroup;
    if (!target) return;
    const QString path = askPath(manager, false);
    if (path.isEmpty()) return;
    showTarget(manager, target, false);
    std::wstring failure;
    if (!NaPoseFileIO().write(path.toStdWString(), target, &failure))
        naMessage(QString::fromStdWString(failure), QMessageBox::Warning,
                  manager ? manager->window() : nullptr);
}

void onGroupProperties(CTalvixDoc& doc, Na3DViewManager* manager) {
    Na3DViewFigureGroup* g = doc.m_targetGroup;
    if (!g) return;
    showTarget(manager, g, true);
    // The target is cleared before the dialog opens, so it is gone after Cancel as well; g keeps
    // the group for the rest.
    doc.m_targetGroup = nullptr;
    NaGroupPropDlg dialog(manager ? manager->window() : nullptr);
    dialog.setGroup(g);
    if (dialog.exec() != QDialog::Accepted) return;
    // The running tool is ended only after the dialog is accepted, so Cancel leaves it in place.
    if (manager) manager->endTransientTool();
    auto* composite = new NaCommandComposite(L"グループ/関節の属性変更");
    // Unlike in the posture commands, the composite is filled first and handed to the document
    // afterwards.
    naApplyGroupProperties(doc, *g, dialog.values(), composite);
    doc.AddCommand(composite);
    if (manager) manager->redrawViews(0);
}

void registerCommands() {
    // run is captured by value, so the stored functions do not depend on this call's variables.
    auto add = [](unsigned id, void (*run)(CTalvixDoc&, Na3DViewManager*)) {
        NaExtensions::addDocumentCommand(
            id, [run](NaExtensionContext& c) { run(c.document, c.manager); },
            [](const NaExtensionContext& c, NaCommandState& state) {
                // Enabling looks at the target alone, so a handler that also needs a manager tests
                // for it itself.
                state.enabled = c.document.m_targetGroup != nullptr;
                return true;
            });
    };
    add(33224, onMoveJoint);
    add(33225, onInitPosture);
    add(33226, onLoadPosture);
    add(33227, onGroupProperties);
    add(33228, onSavePosture);
}

}  // namespace NaGroupCommands
