// Erasing figures, colour materials and the colour and delete commands.
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaChangeGroupCommand.h"
#include "document/NaChangeMaterialCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaEraseCommand.h"
#include "document/NaEraseGroupsCommand.h"
#include "document/NaMaterialRDCommand.h"

// Performs the erase and returns its composite unfiled; the caller puts it into the history, as
// OnDeleteSelectedFigures does by nesting it in its own. The groups' m_marked serves as a scratch
// flag: 0 at the start, 1 for a node that is to go, 0 again at the end.
NaCommandComposite* CTalvixDoc::EraseFigures(const std::vector<int>& indices) {
    if (m_viewHooks) m_viewHooks->beginUpdate();
    // Held back until FlushImplicitSurfaceUpdate below. An early return added in between would
    // have to flush and call endUpdate itself.
    DeferImplicitSurfaceUpdate();

    auto* composite = new NaCommandComposite();
    auto* erase = new NaEraseCommand(this);
    composite->add(erase);

    // Figures out of the list; joint figures stay for now and their nodes are collected (and
    // marked).
    for (Na3DViewFigureGroup* g : m_groups) g->m_marked = 0;
    // Marking by position makes duplicate indices harmless, and the range test below drops
    // negative or too large ones.
    std::vector<bool> marked(m_figures.size(), false);
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < m_figures.size()) {
            marked[i] = true;
            if (Na3DViewFigureGroup* g = m_figures[i]->getGroup()) g->m_marked = 0;
        }
    std::vector<Na3DViewFigureBase*> present;
    // The list is emptied and refilled with the survivors in their old order, while present keeps
    // the old positions for the record. Erasing 1 and 3 out of five ordinary figures records 1 and
    // 3 and leaves the former 0, 2 and 4.
    present.swap(m_figures);
    std::vector<Na3DViewFigureGroup*> nodes;
    for (size_t i = 0; i < present.size(); ++i) {
        Na3DViewFigureBase* f = present[i];
        if (!marked[i]) {
            m_figures.push_back(f);
            continue;
        }
        Na3DViewFigureGroup* g = f->getGroup();
        // Selecting a joint figure means erasing its node, so the joint stays listed until the
        // nodes are dealt with. A joint without a group falls through and is erased like an
        // ordinary figure.
        if (f->getType() == kFigJoint && g) {
            m_figures.push_back(f);
            if (!g->m_marked) {
                g->m_marked = 1;
                nodes.push_back(g);
            }
            continue;
        }
        erase->eraseFigure(f, static_cast<int>(i));
        if (g) g->removeFigure(f);
    }

    // Members of erased nodes are released.
    auto* change = new NaChangeGroupCommand(this);
    composite->add(change);
    // These positions count in the reduced list, where ordinary figures are already gone and
    // joints still present: if figure 1 was erased above, a member formerly at 4 is recorded as 3.
    for (size_t i = 0; i < m_figures.size(); ++i) {
        Na3DViewFigureBase* f = m_figures[i];
        Na3DViewFigureGroup* g = f->getGroup();
        if (f->getType() == kFigJoint || !g || !g->m_marked) continue;
        change->recordFigure(static_cast<int>(i));
        g->removeFigure(f);
    }

    // The nodes themselves, in list order, each with its joint figure.
    std::vector<Na3DViewFigureGroup*> erased;
    for (Na3DViewFigureGroup* g : m_groups) {
        if (!g->m_marked) continue;
        erased.push_back(g);
        if (m_targetGroup == g) m_targetGroup = nullptr;
    }
    if (!erased.empty()) {
        auto* record = new NaEraseGroupsCommand(this);
        record->erase(erased);
        composite->add(record);
    }

    FlushImplicitSurfaceUpdate();
    if (!nodes.empty()) m_groupsChanged = true;
    if (m_viewHooks) m_viewHooks->endUpdate();
    for (Na3DViewFigureGroup* g : m_groups) g->m_marked = 0;
    // Reaches the marked nodes that m_groups does not hold at this point, so that no mark is left
    // for the next call.
    for (Na3DViewFigureGroup* g : nodes) g->m_marked = 0;
    if (m_viewHooks) m_viewHooks->dropMissingCameraPath(m_figures);
    return composite;
}

// Red is the lowest byte, green the next and blue the third: 0x0080FF gives 赤255緑128青0. The top
// byte is ignored, so colours that differ only there share a name and with it a material in
// GetMaterialByColor.
std::wstring CTalvixDoc::ColorMaterialName(uint32_t color) {
    return L"赤" + std::to_wstring(color & 0xFF) + L"緑" + std::to_wstring((color >> 8) & 0xFF) +
           L"青" + std::to_wstring((color >> 16) & 0xFF);
}

// With add, the lookup goes by name alone and an existing material is returned as it is. Without
// add, a fresh material is made on each call; the document keeps no pointer to it, and record has
// no effect.
Na3DViewMaterial* CTalvixDoc::GetMaterialByColor(const uint32_t& color, bool add, bool record) {
    const std::wstring name = ColorMaterialName(color);
    if (add) {
        auto it = m_materialNames.find(name);
        if (it != m_materialNames.end()) return it->second;
    }
    auto* m = new Na3DViewMaterial(name);
    m->setBaseColor(color);
    if (add) {
        m_materials.push_back(m);
        m_materialNames.emplace(name, m);
        // Filed at once, so the creation stands in the history before the caller's colour change.
        // Undo then takes the material off the figures before it reaches the creation.
        if (record) AddCommand(new NaMaterialRDCommand(this, NaMaterialRDCommand::kCreate));
        m_materialsChanged = true;
        m_materialToSelect = nullptr;
    }
    return m;
}

namespace {
bool kindBelongs(int kinds, int type) {
    switch (kinds) {
        case 0:
            return type == kFigPoint;
        case 1:
            return isCurveFigureType(static_cast<NaFigureType>(type));
        // Any value other than 0 and 1 counts as surfaces, not just the 2 that OnSetFaceColor
        // passes.
        default:
            return isSurfaceFigureType(static_cast<NaFigureType>(type));
    }
}
}  // namespace

void CTalvixDoc::SetColorOfKinds(int kinds, uint32_t color) {
    if (m_viewHooks) m_viewHooks->abortDrawing();
    auto* record = new NaChangeMaterialCommand();
    NaCommandBase* filed = record;
    if (kinds == 2) {
        auto* composite = new NaCommandComposite(L"図形の材質の変更");
        composite->add(record);
        filed = composite;
    }
    // Snapshot: a new colour material may be filed into the history during the loop.
    const std::vector<Na3DViewFigureBase*> figures = m_figures;
    for (Na3DViewFigureBase* f : figures) {
        if (!kindBelongs(kinds, f->getType())) continue;
        record->addFigure(f, f->getMaterial());
        // Asked for per matching figure: the first call may create the material, later ones find
        // it by name, and none is created when no figure matches.
        f->setMaterial(GetMaterialByColor(color, true, true));
    }
    AddCommand(filed);
    m_modified = true;
}

namespace {
void colourCommand(CTalvixDoc& doc, int kinds) {
    NaDocumentViewHooks* hooks = doc.getViewHooks();
    if (!hooks) return;
    hooks->endTransientTool();
    hooks->freezeViews();
    uint32_t color = 0;
    // A cancelled choice leaves the document and its history as they were, but the views must
    // still be released from the freeze.
    if (!hooks->chooseColor(color)) {
        hooks->unfreezeViews();
        return;
    }
    doc.SetColorOfKinds(kinds, color);
    hooks->unfreezeViews();
    hooks->redrawViews(0);
}

// The figure types that may be picked. From 0 to 22 the values 5, 9, 17 and 20 are absent;
// figureTypeName gives them as light source, camera path, joint and part figure, the four that the
// prompt in OnChangeFigureColor rules out.
const std::vector<int>& colourableKinds() {
    static const std::vector<int> kinds = {0,  1,  2,  3,  4,  6,  7,  8,  10, 11,
                                           18, 19, 14, 12, 13, 15, 16, 22, 21};
    return kinds;
}
}  // namespace

void CTalvixDoc::OnSetPointColor() {
    colourCommand(*this, 0);
}
void CTalvixDoc::OnSetLineColor() {
    colourCommand(*this, 1);
}
void CTalvixDoc::OnSetFaceColor() {
    colourCommand(*this, 2);
}

void CTalvixDoc::ChangeFigureColor(const std::vector<int>& requested, uint32_t color) {
    const std::vector<int> indices = figureIndices(requested);
    // The former materials are recorded so that the change can be undone whether or not the
    // colour's material existed before.
    auto* record = new NaChangeMaterialCommand();
    for (int i : indices) {
        if (i < 0 || static_cast<size_t>(i) >= m_figures.size()) continue;
        Na3DViewFigureBase* f = m_figures[i];
        Na3DViewMaterial* m = GetMaterialByColor(color, true, true);
        record->addFigure(f, f->getMaterial());
        // The material is swapped between the two calls, so onErased still sees the former
        // material and onAdded already sees the new one.
        f->onErased(this);
        f->setMaterial(m);
        f->onAdded(this);
    }
    AddCommand(record);
    m_modified = true;
    m_sceneChanged = true;
    m_materialsChanged = true;
    m_materialToSelect = nullptr;
}

void CTalvixDoc::OnChangeFigureColor() {
    if (!m_viewHooks) return;
    NaSelectionRequest request;
    request.commandId = 32795;
    request.wholeTypes = colourableKinds();
    request.acceptWhole = true;
    request.acceptPart = false;
    request.prompt = L"次の図形を選択して下さい。\r\nカメラ経路、光源、関節、パーツ図形以外の図形";
    std::vector<int> indices;
    if (!m_viewHooks->waitForSelection(indices, request)) return;
    m_viewHooks->endTransientTool();
    m_viewHooks->freezeViews();
    uint32_t color = 0;
    if (!m_viewHooks->chooseColor(color)) {
        m_viewHooks->unfreezeViews();
        return;
    }
    ChangeFigureColor(indices, color);
    m_viewHooks->unfreezeViews();
    m_viewHooks->redrawViews(0);
}

void CTalvixDoc::OnDeleteSelectedFigures() {
    if (!m_viewHooks) return;
    NaSelectionRequest request;
    request.commandId = 32814;
    request.acceptWhole = true;
    request.acceptPart = true;
    std::vector<int> indices;
    if (!m_viewHooks->waitForSelection(indices, request)) return;
    m_viewHooks->endTransientTool();
    // A figure selected as a whole, or with every one of its parts selected, goes whole; one
    // with some parts selected loses those parts.
    std::vector<int> whole;
    std::vector<Na3DViewFigureBase*> partial;
    for (int i : figureIndices(indices)) {
        Na3DViewFigureBase* f = m_figures[i];
        if (f->isSelected() || (f->hasPartSelection() && f->areAllPartsSelected()))
            whole.push_back(i);
        else if (f->hasPartSelection())
            partial.push_back(f);
    }
    m_viewHooks->abortDrawing();
    m_viewHooks->beginUpdate();
    auto* composite = new NaCommandComposite(L"図形の削除");
    // The entries of whole are positions that EraseFigures resolves only after this loop, so
    // deleteSelectedParts must not shift figures within m_figures. It may return null, and then
    // there is nothing to record.
    for (Na3DViewFigureBase* f : partial)
        if (NaCommandBase* record = f->deleteSelectedParts(this)) composite->add(record);
    // Nested in the one composite, so a single undo step covers parts and whole figures.
    // EraseFigures has its own beginUpdate and endUpdate, which therefore nest inside the pair
    // here.
    if (!whole.empty()) composite->add(EraseFigures(whole));
    AddCommand(composite);
    m_sceneChanged = true;
    m_modified = true;
    m_viewHooks->endUpdate();
    m_viewHooks->redrawViews(0);
}
