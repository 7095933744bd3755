#include "figures/subdiv/NaSDivSurfCommands.h"

#include <QString>

#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureAllCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

namespace NaSDivSurfCommands {

namespace {

constexpr const wchar_t* kNotBoneSurfaces =
    L"この操作は、ボーンに属していない細分割曲面に対して実行できます。";
constexpr const wchar_t* kConnectMessage =
    L"この操作は、細分割曲面の離れた二ヶ所を部分選択してから行ってください。";
constexpr const wchar_t* kMergeMessage =
    L"この操作は、細分割曲面を二つ以上選択してから行ってください。";
constexpr const wchar_t* kSeparateMessage = L"切り離せる場所がありませんでした。";

void message(const wchar_t* text) {
    naMessage(QString::fromWCharArray(text));
}

bool boneBound(Na3DViewFigureBase* f) {
    Na3DViewFigureGroup* g = f->getGroup();
    return g && g->isBone();
}

// The update bracket of one command: the views locked, the wait cursor, one composite.
class Work {
public:
    Work(CTalvixDoc& doc, const wchar_t* name)
        : m_doc(doc), composite(new NaCommandComposite(name)) {
        if (NaDocumentViewHooks* h = doc.getViewHooks()) {
            h->beginUpdate();
            h->setWaitCursor(true);
        }
    }
    ~Work() {
        delete composite;
        if (NaDocumentViewHooks* h = m_doc.getViewHooks()) {
            h->setWaitCursor(false);
            h->endUpdate();
            if (m_registered) h->redrawViews(0);
        }
    }
    // Files the composite as one undo step.
    void finish() {
        m_doc.AddCommand(composite);
        composite = nullptr;
        m_doc.m_modified = true;
        m_doc.m_sceneChanged = true;
        m_registered = true;
    }

private:
    CTalvixDoc& m_doc;
    bool m_registered = false;

public:
    NaCommandComposite* composite;
};

std::vector<Na3DViewSDivSurf*> surfacesAt(CTalvixDoc& doc, const std::vector<int>& indices) {
    std::vector<Na3DViewSDivSurf*> out;
    for (int i : indices)
        if (auto* s = dynamic_cast<Na3DViewSDivSurf*>(doc.m_figures[static_cast<size_t>(i)]))
            out.push_back(s);
    return out;
}

}  // namespace

std::vector<int> selectedSurfaces(CTalvixDoc& doc, unsigned commandId, int type, bool whole,
                                  bool part) {
    std::vector<int> indices;
    if (NaDocumentViewHooks* h = doc.getViewHooks()) {
        NaSelectionRequest request;
        request.commandId = commandId;
        request.wholeTypes = {type};
        request.partTypes = {type};
        request.acceptWhole = whole;
        request.acceptPart = part;
        if (!h->waitForSelection(indices, request)) return {};
        h->endTransientTool();
    } else {
        for (int i = 0; i < static_cast<int>(doc.m_figures.size()); ++i) {
            Na3DViewFigureBase* f = doc.m_figures[static_cast<size_t>(i)];
            if (!f->isShown() || f->getType() != type) continue;
            if ((whole && f->isSelected()) || (part && f->hasPartSelection())) indices.push_back(i);
        }
    }
    std::vector<int> kept;
    for (int i : indices)
        if (i >= 0 && i < static_cast<int>(doc.m_figures.size()) &&
            doc.m_figures[static_cast<size_t>(i)]->getType() == type &&
            !boneBound(doc.m_figures[static_cast<size_t>(i)]))
            kept.push_back(i);
    return kept;
}

void subdivide(CTalvixDoc& doc) {
    const std::vector<int> kept =
        selectedSurfaces(doc, kSubdivide, kFigSubdivisionSurface, true, false);
    if (kept.empty()) {
        message(kNotBoneSurfaces);
        return;
    }
    Work work(doc, L"細分割");
    for (Na3DViewSDivSurf* s : surfacesAt(doc, kept)) {
        NaSDivSurfFigure* c = s->controlMesh();
        if (!c) continue;
        work.composite->add(new NaChangeFigureAllCommand(s));
        c->subdivideOnce();
        s->setPartSelection({});
        s->updateSubdivision();
    }
    work.finish();
}

void connect(CTalvixDoc& doc) {
    const std::vector<int> kept =
        selectedSurfaces(doc, kConnect, kFigSubdivisionSurface, false, true);
    if (kept.empty()) {
        message(kConnectMessage);
        return;
    }
    Work work(doc, L"連結");
    for (Na3DViewSDivSurf* s : surfacesAt(doc, kept))
        if (NaCommandBase* r = s->connectParts()) work.composite->add(r);
    if (work.composite->childCount() == 0) {
        message(kConnectMessage);
        return;
    }
    work.finish();
}

void merge(CTalvixDoc& doc) {
    const std::vector<int> kept =
        selectedSurfaces(doc, kMerge, kFigSubdivisionSurface, true, false);
    if (kept.size() < 2) {
        message(kMergeMessage);
        return;
    }
    Work work(doc, L"一つにまとめる");
    const std::vector<Na3DViewSDivSurf*> surfaces = surfacesAt(doc, kept);
    auto* merged = new Na3DViewSDivSurf();
    auto* mesh = new NaSDivSurfFigure(7);
    Na3DViewFigureGroup* group = nullptr;
    Na3DViewMaterial* material = nullptr;
    for (size_t k = 0; k < surfaces.size(); ++k) {
        Na3DViewSDivSurf* f = surfaces[k];
        if (k == 0) {
            group = f->getGroup();
            material = f->getMaterial();
        } else {
            if (f->getGroup()) group = nullptr;
            if (f->getMaterial() != material)
                material = doc.m_materials.empty() ? nullptr : doc.m_materials.front();
        }
        if (NaSDivSurfFigure* c = f->controlMesh()) mesh->merge(*c, true);
    }
    merged->copyDisplayAttributes(surfaces.front());
    merged->setMaterial(material);
    merged->setGeometry(mesh);
    if (group) {
        group->addFigure(merged, new Na3DViewFigureGroup::OneFigData);
        merged->rebindToBone();
    }
    merged->updateSubdivision();
    auto* add = new NaAddCommand(&doc);
    doc.m_figures.push_back(merged);
    add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
    work.composite->add(add);
    work.composite->add(doc.EraseFigures(kept));
    work.finish();
}

void separate(CTalvixDoc& doc) {
    const std::vector<int> kept =
        selectedSurfaces(doc, kSeparate, kFigSubdivisionSurface, false, true);
    if (kept.empty()) {
        message(kNotBoneSurfaces);
        return;
    }
    Work work(doc, L"切り離し");
    for (Na3DViewSDivSurf* s : surfacesAt(doc, kept)) {
        Na3DViewSDivSurf* part = nullptr;
        NaCommandBase* r = s->separatePart(part);
        if (!r) continue;
        work.composite->add(r);
        part->setSelected(true);
        auto* add = new NaAddCommand(&doc);
        doc.m_figures.push_back(part);
        add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
        work.composite->add(add);
    }
    if (work.composite->childCount() == 0) {
        message(kSeparateMessage);
        return;
    }
    work.finish();
}

void registerCommands() {
    const NaExtensions::UpdateRule shownSurfaces = [](const NaExtensionContext& c,
                                                      NaCommandState& state) {
        state.enabled = c.document.m_shownPerType[kFigSubdivisionSurface] != 0;
        return true;
    };
    NaExtensions::addDocumentCommand(
        kSubdivide, [](NaExtensionContext& c) { subdivide(c.document); }, shownSurfaces);
    NaExtensions::addDocumentCommand(
        kConnect, [](NaExtensionContext& c) { connect(c.document); }, shownSurfaces);
    NaExtensions::addDocumentCommand(
        kMerge, [](NaExtensionContext& c) { merge(c.document); }, shownSurfaces);
    NaExtensions::addDocumentCommand(
        kSeparate, [](NaExtensionContext& c) { separate(c.document); }, shownSurfaces);
}

}  // namespace NaSDivSurfCommands
