// Group and material commands of the document, and the availability of its menu commands.
#include <algorithm>
#include <initializer_list>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaChangeGroupCommand.h"
#include "document/NaChangeMaterialCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaChangeFigureAllCommand.h"
#include "document/NaMEBlockCommand.h"
#include "document/NaPartNesting.h"
#include "document/NaTextureEraseAllCommand.h"
#include "document/NaMEGroupCommand.h"
#include "document/Na3DViewFigureBlock.h"
#include "foundation/NaBmp.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaBoxValues.h"

// Carries out the group, material, attribute, part and texture commands as undoable steps and
// decides which menu commands are available. An On... handler obtains a selection through
// m_viewHooks, ends the transient tool and passes indices or figures to a worker, which edits the
// document and hands a command to AddCommand. The group and material workers bracket their edits
// with beginUpdate/endUpdate and DeferImplicitSurfaceUpdate/FlushImplicitSurfaceUpdate, so no exit
// may be added between those calls. They first pass the request through this function, which keeps
// valid indices, ascending and once each: with four figures, {3, 1, 1, 9, -1} becomes {1, 3}.
std::vector<int> CTalvixDoc::figureIndices(const std::vector<int>& indices) const {
    std::vector<int> out;
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < m_figures.size()) out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---- groups -----------------------------------------------------------------------------------

namespace {
// The common start of the three group commands: a selection of any kind for the command, then
// the current tool ends unless it is resumable. False when the user cancelled.
bool selectionForGroupCommand(NaDocumentViewHooks* hooks, unsigned id, std::vector<int>& out) {
    // Without hooks nothing can be selected, so this counts as a cancel. A true result therefore
    // also tells the callers that the hooks exist, and they use them afterwards without another
    // test.
    if (!hooks) return false;
    NaSelectionRequest request;
    request.commandId = id;
    request.acceptWhole = true;
    request.acceptPart = true;
    request.flag3 = false;
    if (!hooks->waitForSelection(out, request)) return false;
    hooks->endTransientTool();
    // Only sorted here: repeats and range are dealt with later, when the workers call
    // figureIndices.
    std::sort(out.begin(), out.end());
    return true;
}

const wchar_t kNoNonJointSelected[] = L"この操作は、関節以外の図形を選択してから行ってください。";

// The selected figures other than joints, ascending; false when the wait was cancelled, and after
// saying so when only joints are selected.
bool nonJointSelection(const std::vector<Na3DViewFigureBase*>& figures, NaDocumentViewHooks* hooks,
                       unsigned id, std::vector<int>& indices) {
    std::vector<int> selected;
    if (!selectionForGroupCommand(hooks, id, selected)) return false;
    indices.clear();
    // The indices go straight into `figures` without a range test, so the selection has to refer
    // to the document's current figure list.
    for (int i : selected)
        if (figures[i]->getType() != kFigJoint) indices.push_back(i);
    // An empty selection ends here too, with the same message as one made of joints only.
    if (indices.empty()) {
        hooks->ask(kNoNonJointSelected, NaQuestion::kOkOnly);
        return false;
    }
    return true;
}

// Takes the listed figures out of their groups and, with a target, into it (a bone computes
// each new member's influences at once), as one step named `name`; the implicit surface is
// updated once at the end.
void naRegroupFigures(CTalvixDoc* doc, const std::vector<int>& indices,
                      Na3DViewFigureGroup* target, const wchar_t* name) {
    NaDocumentViewHooks* hooks = doc->getViewHooks();
    if (hooks) hooks->beginUpdate();
    doc->DeferImplicitSurfaceUpdate();
    auto* composite = new NaCommandComposite(name);
    auto* change = new NaChangeGroupCommand(doc);
    composite->add(change);
    // An empty list still produces a step in the history, so callers that want no such step must
    // test for it first, as OnRemoveFromGroup does.
    for (int i : indices) {
        Na3DViewFigureBase* f = doc->m_figures[i];
        // Recorded while the figure is still in its old group. Once removeFigure has run, the
        // former membership can no longer be read from the figure.
        change->recordFigure(i);
        // A figure that already belongs to the target is taken out and put back, so it does not
        // end up listed there twice. With a null target the figure is simply left without a group.
        if (Na3DViewFigureGroup* old = f->getGroup()) old->removeFigure(f);
        if (target) target->addFigure(f, true);
    }
    doc->AddCommand(composite);
    doc->FlushImplicitSurfaceUpdate();
    if (hooks) hooks->endUpdate();
    doc->m_sceneChanged = true;
    doc->m_modified = true;
}
}  // namespace

// Makes one undo step out of two records: the figures' change of membership and the creation of
// the group. A figure leaves its former group first, so it is never in two at once. An empty or
// wholly invalid request still creates a group, just one without members.
Na3DViewFigureGroup* CTalvixDoc::GroupFigures(const std::vector<int>& requested,
                                              const std::wstring& name) {
    const std::vector<int> indices = figureIndices(requested);
    if (m_viewHooks) m_viewHooks->beginUpdate();
    DeferImplicitSurfaceUpdate();
    auto* group = new Na3DViewFigureGroup(name, 0);
    auto* composite = new NaCommandComposite(L"図形のグループ化");
    auto* change = new NaChangeGroupCommand(this);
    composite->add(change);
    for (int i : indices) {
        Na3DViewFigureBase* f = m_figures[i];
        change->recordFigure(i);
        if (Na3DViewFigureGroup* old = f->getGroup()) old->removeFigure(f);
        group->addFigure(f, nullptr);
    }
    m_groups.push_back(group);
    auto* make = new NaMEGroupCommand(this, true);
    // The index is taken after push_back, so it is the new group's own position: with two groups
    // before, the size is now 3 and the index 2.
    make->setGroup(group, static_cast<int>(m_groups.size()) - 1);
    composite->add(make);
    AddCommand(composite);
    FlushImplicitSurfaceUpdate();
    if (m_viewHooks) m_viewHooks->endUpdate();
    m_sceneChanged = true;
    m_groupsChanged = true;
    m_modified = true;
    RedrawViews();
    return group;
}

void CTalvixDoc::OnGroup() {
    std::vector<int> indices;
    // Success guarantees that m_viewHooks is set, which is why it is used below without a test.
    if (!nonJointSelection(m_figures, m_viewHooks, 32810, indices)) return;
    // The proposed name is built from the number of groups, so with two groups it is "group_3". It
    // is not compared with the names in use.
    std::wstring name = L"group_" + std::to_wstring(m_groups.size() + 1);
    if (!m_viewHooks->inputString(L"新しいグループ名の入力", L"グループ名を入力して下さい。", name))
        return;
    GroupFigures(indices, name);
}

// An index outside the group list, such as -1 or 3 when there are three groups, gives a null
// target, and the figures then only leave their present groups. The views are not redrawn here;
// OnAddToGroup does that after the call.
void CTalvixDoc::AddFiguresToGroup(const std::vector<int>& requested, int groupIndex) {
    const std::vector<int> indices = figureIndices(requested);
    Na3DViewFigureGroup* target =
        groupIndex >= 0 && static_cast<size_t>(groupIndex) < m_groups.size() ? m_groups[groupIndex]
                                                                             : nullptr;
    naRegroupFigures(this, indices, target, L"グループに追加");
}

void CTalvixDoc::OnAddToGroup() {
    std::vector<int> indices;
    if (!nonJointSelection(m_figures, m_viewHooks, 33130, indices)) return;
    const bool paneVisible = m_viewHooks->isGroupPaneVisible();
    std::vector<int> marked;
    // The marks are read while the pane is still showing, then the pane is hidden for as long as
    // the group is being chosen.
    if (paneVisible) {
        marked = m_viewHooks->markedGroupsInPane();
        m_viewHooks->setGroupPaneVisible(false);
    }
    // Starts as "no group": if the choice is confirmed with -1 still in place, AddFiguresToGroup
    // ungroups the figures.
    int chosen = -1;
    const bool ok = m_viewHooks->chooseGroup(marked, chosen);
    // Done before `ok` is tested, so that a cancelled choice also brings the pane back.
    if (paneVisible) {
        m_viewHooks->setGroupPaneVisible(true);
        m_viewHooks->refreshGroupPane();
    }
    if (!ok) return;
    AddFiguresToGroup(indices, chosen);
    // The refresh above ran before the memberships changed, so the pane needs another one to show
    // the result.
    if (paneVisible) m_viewHooks->refreshGroupPane();
    RedrawViews();
}

void CTalvixDoc::RemoveFiguresFromGroups(const std::vector<int>& requested) {
    const std::vector<int> indices = figureIndices(requested);
    // The null target makes naRegroupFigures detach the figures without adding them anywhere.
    naRegroupFigures(this, indices, nullptr, L"グループから削除");
    RedrawViews();
}

void CTalvixDoc::OnRemoveFromGroup() {
    std::vector<int> selected;
    if (!selectionForGroupCommand(m_viewHooks, 32811, selected)) return;
    // Only figures that are in a group go on, so the undo step records real changes, and a
    // selection without any gets a message in place of an empty step.
    std::vector<int> indices;
    for (int i : selected)
        if (m_figures[i]->getGroup()) indices.push_back(i);
    if (indices.empty()) {
        m_viewHooks->ask(L"この操作は、グループに属している図形を選択してから行ってください。",
                         NaQuestion::kOkOnly);
        return;
    }
    RemoveFiguresFromGroups(indices);
}

// ---- materials --------------------------------------------------------------------------------

void CTalvixDoc::ChangeMaterial(const std::vector<int>& requested, int materialIndex) {
    const std::vector<int> indices = figureIndices(requested);
    // Leaves before any update is opened or command allocated, so a bad material index needs
    // nothing undone.
    if (materialIndex < 0 || static_cast<size_t>(materialIndex) >= m_materials.size()) return;
    Na3DViewMaterial* chosen = m_materials[materialIndex];
    if (m_viewHooks) m_viewHooks->beginUpdate();
    DeferImplicitSurfaceUpdate();
    auto* composite = new NaCommandComposite(L"図形の材質の変更");
    auto* record = new NaChangeMaterialCommand();
    composite->add(record);
    for (int i : indices) {
        if (i < 0 || static_cast<size_t>(i) >= m_figures.size()) continue;
        Na3DViewFigureBase* f = m_figures[i];
        // Part references carry no material of their own.
        if (f->getType() == kFigPartReference) continue;
        // The old material has to be recorded before setMaterial replaces it, as this record is
        // what undo has to work from.
        record->addFigure(f, f->getMaterial());
        // onErased runs while the figure still has its old material and onAdded once it has the
        // new one. Keep setMaterial between them, so that whatever they derive from the material
        // is withdrawn and entered under the right one.
        f->onErased(this);
        f->setMaterial(chosen);
        f->onAdded(this);
    }
    AddCommand(composite);
    FlushImplicitSurfaceUpdate();
    m_modified = true;
    m_sceneChanged = true;
    if (m_viewHooks) m_viewHooks->endUpdate();
    RedrawViews();
}

void CTalvixDoc::OnChangeMaterial() {
    if (!m_viewHooks) return;
    NaSelectionRequest request;
    request.commandId = 32864;
    // The same set of types as case 32864 in IsCommandEnabled. Change both together, or the
    // command could be enabled with nothing it can select.
    request.wholeTypes = {0, 1, 2, 3, 4, 6, 7, 8, 10, 11, 18, 19, 14, 12, 13, 15, 16, 22, 21, 20};
    request.partTypes = {3, 15};
    request.acceptWhole = true;
    request.acceptPart = true;
    request.prompt = L"次の図形を選択して下さい。\r\nカメラ経路、光源、関節、パーツ図形以外の図形";
    std::vector<int> indices;
    if (!m_viewHooks->waitForSelection(indices, request)) return;
    m_viewHooks->endTransientTool();
    std::sort(indices.begin(), indices.end());

    // Collects each distinct material of the selection once; figures without a material add
    // nothing.
    std::vector<Na3DViewMaterial*> used;
    for (int i : indices) {
        Na3DViewMaterial* m = m_figures[i]->getMaterial();
        if (m && std::find(used.begin(), used.end(), m) == used.end()) used.push_back(m);
    }
    // The preselected material is the pane's index if it lies from 1 to the last material,
    // otherwise 0. A selection that shares a single material overrides this: with pane index 4 of
    // six materials, figures all using material 2 start at 2, while figures using two different
    // materials start at 4.
    int initial = m_viewHooks->materialListPaneIndex();
    if (initial < 1 || static_cast<size_t>(initial) >= m_materials.size()) initial = 0;
    if (used.size() == 1) {
        auto it = std::find(m_materials.begin(), m_materials.end(), used[0]);
        if (it != m_materials.end()) initial = static_cast<int>(it - m_materials.begin());
    }
    int chosen = initial;
    if (!m_viewHooks->selectMaterial(chosen)) {
        RedrawViews();
        return;
    }
    ChangeMaterial(indices, chosen);
}

// ---- document settings ------------------------------------------------------------------------

void CTalvixDoc::ApplySaveOptions(bool savePreview, const std::wstring& memo) {
    // Compared before the members are overwritten. The flag is only ever raised here, so saving
    // identical options does not clear an earlier modification.
    if (savePreview != m_savePreview || memo != m_memo) m_modified = true;
    m_savePreview = savePreview;
    m_memo = memo;
}

// ---- availability -----------------------------------------------------------------------------

namespace {
// The types index `perType` directly, so they must be valid figure types. One non-zero count is
// enough, and an empty list gives false.
bool shownAny(const int* perType, std::initializer_list<int> types) {
    for (int t : types)
        if (perType[t] != 0) return true;
    return false;
}
}  // namespace

// Tells whether IsCommandEnabled has a rule for the id. That function answers false both for a
// disabled command and for an unknown one, so this list is what separates the two. An id added to
// the switch must be added here as well.
bool CTalvixDoc::RulesOnCommand(unsigned id) const {
    static const unsigned kIds[] = {
        32774, 33049, 32780, 32782, 32778, 32816, 32817, 32818, 32832, 32833, 32873, 57637, 32864,
        32795, 32874, 32884, 33570, 32872, 32992, 32887, 32886, 32979, 33019, 33037, 33055, 33053,
        33058, 33059, 33060, 33082, 33174, 32865, 33131, 33132, 32810, 32811, 32901, 33221, 57634,
        32814, 33164, 33170, 33130, 33207, 33211, 33212, 33244, 33560, 32798, 33245, 33247, 33249};
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// Judges a command from counts kept per figure type, without walking the figures. Some rules use
// `any`, which counts shown and hidden figures, the others shownAny, which counts shown ones only:
// if the only figures of type 0 are hidden, 32782 is enabled but 32816 is not. The clipboard's
// state has to come from the caller.
bool CTalvixDoc::IsCommandEnabled(unsigned id, bool clipboardHasData) const {
    const int* s = m_shownPerType;
    auto any = [this](std::initializer_list<int> types) {
        for (int t : types)
            if (m_shownPerType[t] != 0 || m_hiddenPerType[t] != 0) return true;
        return false;
    };
    switch (id) {
        case 32774:
            return true;
        case 33049:
            return m_modified;
        case 32780:
            return any({2, 3, 13, 15, 16});
        case 32782:
            return any({0});
        case 32778:
            return any({1, 4, 12, 21});
        case 32816:
            return shownAny(s, {0});
        case 32817:
            return shownAny(s, {1, 4});
        case 32818:
            return shownAny(s, {2, 3});
        case 32832:
            return CanUndo();
        case 32833:
            return CanRedo();
        case 32873:
            return CanClearHistory();
        case 57637:
            return clipboardHasData;
        case 32864:
            return shownAny(
                s, {0, 1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22});
        case 32795:
            return shownAny(s,
                            {0, 1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 18, 19, 21, 22});
        case 32874:
            return shownAny(s, {1, 4, 12, 21});
        case 32884:
            return shownAny(s, {3, 4, 13, 15, 20, 22});
        case 33570:
            // True when some shown figure is of a type other than 0, 5, 17 and 20. With three of
            // type 0 and two of type 5 shown, 5 < 5 is false; one more of type 4 makes it 5 < 6.
            return s[0] + s[5] + s[17] + s[20] < m_shownTotal;
        case 32872:
        case 32992:
        case 32887:
        case 32886:
        case 32979:
        case 33019:
        case 33037:
        case 33055:
            return shownAny(s, {4});
        case 33053:
        case 33058:
        case 33059:
            return shownAny(s, {9});
        case 33060:
            return shownAny(s, {1, 4, 9});
        case 33082:
        case 33174:
            return shownAny(s, {3, 15});
        case 32865:
        case 33131:
            return shownAny(s, {1, 4, 12, 21});
        case 33132:
        case 32810:
        case 32811:
        case 32901:
        case 33221:
        case 57634:
        case 32814:
        case 33164:
        case 33170:
        case 33130:
            return m_shownTotal != 0;
        case 33207:
        case 33211:
            return shownAny(s, {16});
        case 33212:
            return shownAny(s, {1, 2, 3, 4, 12, 13, 21});
        case 33244:
            return shownAny(s, {0, 1, 2, 3, 4, 12, 13, 15, 16, 20, 21, 22});
        case 33560:
            return m_currentUCS != 0;
        case 32798:
            // Needs both a texture in the document and a shown figure of a listed type; either
            // alone is not enough.
            return !m_textures.empty() && shownAny(s, {2, 3, 13, 15, 16});
        case 33245:
        case 33247:
            return !m_parts.empty();
        case 33249:
            return !m_parts.empty() && m_shownTotal != 0;
        default:
            return false;
    }
}

// ---- images -----------------------------------------------------------------------------------

void CTalvixDoc::ApplyBackgroundImage(NaBmp* image, bool fitAspect, bool interpolate) {
    // The document owns the image and deletes the one it replaces, so callers must not keep using
    // the old pointer. Passing the current image again keeps it and changes only the options;
    // passing null removes the background.
    if (image != m_backgroundImage) delete m_backgroundImage;
    m_backgroundImage = image;
    m_backgroundFitAspect = fitAspect;
    m_backgroundInterpolate = interpolate;
    if (m_viewHooks) m_viewHooks->updateBackgroundImages();
    RedrawViews();
}

void CTalvixDoc::ApplySkyImage(NaBmp* image, bool show, bool interpolate, float start,
                               float count) {
    // Ownership is as for the background image: the replaced one is deleted, and the same pointer
    // may be passed again to change only the display values.
    if (image != m_skyImage) delete m_skyImage;
    m_skyImage = image;
    m_skyShow = show;
    m_skyInterpolate = interpolate;
    m_skyStart = start;
    m_skyCount = count;
    if (m_viewHooks) m_viewHooks->updateSkyImages();
    RedrawViews();
}

// ---- attributes -------------------------------------------------------------------------------

namespace {
// One table for the whole process, created at the first call and shared by all documents. The
// index is not checked here, so callers test the range first. A type nobody registered has an
// empty editor.
CTalvixDoc::PropertyEditor& editorFor(int type) {
    static CTalvixDoc::PropertyEditor editors[NaFigureTypeCount];
    return editors[type];
}
}  // namespace

// A later registration for the same type replaces the earlier one, and a type out of range is
// ignored.
void CTalvixDoc::SetPropertyEditor(int type, PropertyEditor editor) {
    if (type >= 0 && type < NaFigureTypeCount) editorFor(type) = std::move(editor);
}

bool CTalvixDoc::HasPropertyEditor(int type) {
    return type >= 0 && type < NaFigureTypeCount && static_cast<bool>(editorFor(type));
}

// Sorts the figures by type so that each type's editor runs once for all of its figures: three
// segments and a light lead to two editor calls, whose changes share one undo step. Types without
// a registered editor are passed over.
void CTalvixDoc::editFigureAttributes(const std::vector<Na3DViewFigureBase*>& figures) {
    std::vector<Na3DViewFigureBase*> byType[NaFigureTypeCount];
    for (Na3DViewFigureBase* f : figures) {
        const int t = f->getType();
        if (t >= 0 && t < NaFigureTypeCount) byType[t].push_back(f);
    }
    // The order the property dialogs come up in, each kind once.
    static constexpr auto kOrder = figureTypeOrder(
        kFigPoint, kFigSegment, kFigTriangle, kFigPolyline, kFigTriangleMesh, kFigNurbsCurve,
        kFigNurbsSurface, kFigMetaBall, kFigEllipsoidMetaBall, kFigBoxMetaBall,
        kFigCylinderMetaBall, kFigTorusMetaBall, kFigLineMetaBall, kFigPyramidMetaBall,
        kFigConeMetaBall, kFigLight, kFigCameraPath, kFigSubdivisionSurface, kFigHeightField,
        kFigText, kFigPartReference, kFigArc, kFigJoint);
    static_assert(isFigureTypeOrder(kOrder), "the property dialogs' order names each kind once");
    auto* composite = new NaCommandComposite(L"図形の属性変更");
    for (int t : kOrder) {
        if (byType[t].empty() || !editorFor(t)) continue;
        // The editor receives the shared composite to add its commands to. The child count below
        // is the only sign of whether anything was changed.
        editorFor(t)(composite, byType[t], this);
    }
    // A composite with children is handed to AddCommand. An empty one is deleted here, so closing
    // the dialogs without a change leaves neither an undo step nor a modified document.
    if (composite->childCount() > 0) {
        AddCommand(composite);
        m_modified = true;
    } else {
        delete composite;
    }
    m_sceneChanged = true;
}

void CTalvixDoc::OnFigureAttributes() {
    if (!m_viewHooks) return;
    NaSelectionRequest request;
    request.commandId = 33164;
    request.acceptWhole = true;
    request.acceptPart = false;
    std::vector<int> indices;
    if (!m_viewHooks->waitForSelection(indices, request)) return;
    m_viewHooks->endTransientTool();
    std::vector<Na3DViewFigureBase*> figures;
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < m_figures.size()) figures.push_back(m_figures[i]);
    editFigureAttributes(figures);
    RedrawViews();
}

// ---- parts ------------------------------------------------------------------------------------

std::vector<Na3DViewFigureBase*> CTalvixDoc::CopyFiguresForPart(const std::vector<int>& indices,
                                                               Na3DPoint basePointUCS) {
    // The base point arrives in the user coordinate system while the copies are moved in world
    // coordinates, so it is converted before the translation is built.
    Na3DPoint b = basePointUCS;
    PointUCSToWorld(b);
    Na3DTMatrix toBase;
    // Moves the base point to the part's origin: with a world base of (10, 0, 5), a vertex at (12,
    // 1, 5) ends up at (2, 1, 0).
    setTranslateMatrix(toBase, -b.x, -b.y, -b.z);
    std::vector<Na3DViewFigureBase*> copies;
    for (int i : indices) {
        if (i < 0 || static_cast<size_t>(i) >= m_figures.size()) continue;
        // Works on a clone, so the document's figure stays where it is. The caller receives the
        // copies and must take charge of them.
        Na3DViewFigureBase* c = m_figures[i]->clone();
        // The part selection belongs to the figure being edited, not to the part made of it.
        const NaFigureType type = c->getType();
        if (hasPartsFigureType(type))
            for (int p = c->getPartCount() - 1; p >= 0; --p) c->setPartSelected(p, false);
        if (type == kFigText) m_textureListChanged = true;
        // Only the copy's own link is cleared. The group's member list is not touched, and the
        // original remains a member.
        c->setGroup(nullptr);
        c->transform(toBase);
        copies.push_back(c);
    }
    return copies;
}

Na3DPoint CTalvixDoc::SelectionCentreUCS(const std::vector<int>& indices) const {
    // The first three values are the maxima and the last three the minima, so the box grows by max
    // on the former and min on the latter.
    double box[6];
    naEmptyBox(box);
    for (int i : indices) {
        if (i < 0 || static_cast<size_t>(i) >= m_figures.size()) continue;
        double a[3], b[3];
        // `a` receives the upper corner and `b` the lower one. A figure whose upper corner lies
        // below its lower on some axis has no extent and is skipped, as it would distort the box.
        m_figures[i]->getBoundingBox(a[0], a[1], a[2], b[0], b[1], b[2]);
        if (!(a[0] >= b[0] && a[1] >= b[1] && a[2] >= b[2])) continue;  // an empty figure
        for (int k = 0; k < 3; ++k) {
            box[k] = std::max(box[k], a[k]);
            box[k + 3] = std::min(box[k + 3], b[k]);
        }
    }
    // The empty box's middle is the origin, as before any figure.
    double mx[3], mn[3];
    naReportBox(box, mx[0], mx[1], mx[2], mn[0], mn[1], mn[2]);
    // The middle of the common box, not the mean of the figures' centres: extents of 0 to 2 and 6
    // to 10 along x give 5, not 4.5.
    Na3DPoint centre((mx[0] + mn[0]) / 2, (mx[1] + mn[1]) / 2, (mx[2] + mn[2]) / 2);
    // The boxes are in world coordinates, but the result serves as a base point in the user
    // coordinate system, which CopyFiguresForPart turns back into world coordinates.
    PointWorldToUCS(centre);
    return centre;
}

// An empty string means that the part may be made; otherwise the text is the reason shown to the
// user. Invalid indices are dropped before the question is put.
std::wstring CTalvixDoc::NewPartRefusal(const std::vector<int>& indices) const {
    std::vector<Na3DViewFigureBase*> figures;
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < m_figures.size()) figures.push_back(m_figures[i]);
    return naNewPartRefusal(*this, figures);
}

Na3DViewFigureBlock* CTalvixDoc::MakePart(const std::vector<int>& indices, const std::wstring& name,
                                          Na3DPoint basePointUCS) {
    // A part of references nests one level deeper than they do: repeated, that would make a
    // document no reader takes back.
    if (!NewPartRefusal(indices).empty()) return nullptr;
    // The part is built from copies, so the selected figures stay in the document unchanged.
    const std::vector<Na3DViewFigureBase*> copies = CopyFiguresForPart(indices, basePointUCS);
    auto* part = new Na3DViewFigureBlock();
    part->setFigures(copies, false);
    part->m_name = name;
    m_parts.push_back(part);
    auto* record = new NaMEBlockCommand(this, true);
    // Taken after push_back, so the index is that of the new part: 2 if there were two parts
    // before.
    record->setPart(nullptr, static_cast<int>(m_parts.size()) - 1);
    AddCommand(record);
    m_modified = true;
    return part;
}

void CTalvixDoc::OnMakePart() {
    if (!m_viewHooks) return;
    NaSelectionRequest request;
    request.commandId = 33244;
    // The same types as case 33244 in IsCommandEnabled; keep the two lists in step.
    request.wholeTypes = {0, 1, 2, 3, 4, 12, 13, 15, 16, 22, 21, 20};
    request.acceptWhole = true;
    request.acceptPart = false;
    std::vector<int> indices;
    if (!m_viewHooks->waitForSelection(indices, request) || indices.empty()) return;
    m_viewHooks->endTransientTool();
    // Asked before the dialog, so that nobody names a part that cannot be made. MakePart repeats
    // the test for callers that come to it directly.
    if (const std::wstring refusal = NewPartRefusal(indices); !refusal.empty()) {
        m_viewHooks->ask(refusal, NaQuestion::kOkOnly);
        return;
    }
    // The centre of the selection is the base point the dialog starts with; both it and the name
    // are passed to MakePart only after the dialog is confirmed.
    Na3DPoint centre = SelectionCentreUCS(indices);
    std::wstring name = L"パーツ" + std::to_wstring(m_parts.size() + 1);
    if (!m_viewHooks->createPartDialog(name, centre)) return;
    MakePart(indices, name, centre);
}

// ---- textures ---------------------------------------------------------------------------------

void CTalvixDoc::DeleteAllTextures() {
    auto* composite = new NaCommandComposite(L"テクスチャをすべて削除");
    for (Na3DViewFigureBase* f : m_figures) {
        // A mask of 0 means that the figure has no texture channels, so it gets no record and is
        // left alone.
        if (f->getTextureChannelMask(nullptr) == 0) continue;
        // The whole-figure record keeps the figure's texture channels with it.
        composite->add(new NaChangeFigureAllCommand(f));
        // Must follow the creation of the record above, which could no longer capture the channels
        // once they are removed.
        f->removeTexture(nullptr);
    }
    // Added even if no figure had a texture, so the composite is never empty.
    composite->add(new NaTextureEraseAllCommand(this));
    AddCommand(composite);
    m_sceneChanged = true;
    m_textureListChanged = true;
}

void CTalvixDoc::OnDeleteAllTextures() {
    if (!m_viewHooks) return;
    m_viewHooks->endTransientTool();
    // The views stay frozen through both the question and the deletion, so each way out from here
    // has to unfreeze them.
    m_viewHooks->freezeViews();
    // Any answer other than an explicit yes leaves the textures as they are.
    if (m_viewHooks->ask(L"すべての図形のテクスチャを消去します。よろしいですか？",
                         NaQuestion::kYesNoExclamationDefaultNo) != NaAnswer::kYes) {
        m_viewHooks->unfreezeViews();
        return;
    }
    DeleteAllTextures();
    m_viewHooks->unfreezeViews();
    // Comes after the unfreeze, since DeleteAllTextures itself redraws nothing.
    m_viewHooks->redrawViews(0);
}
