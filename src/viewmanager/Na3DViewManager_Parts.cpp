// Part selection services of the view manager: clearing every part selection and keeping the
// material and texture list panes in step with the part-selected elements.
#include <algorithm>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaPartSelectCommand.h"
#include "viewmanager/NaToolPaneHost.h"

// Clears the parts of the shown figures through one command object, so the whole clearing enters
// the document as a single step. If nothing was selected, the command is dropped with its
// unique_ptr and the document gets no entry. Returns whether anything changed.
bool Na3DViewManager::clearAllPartSelections() {
    if (!m_document) return false;
    auto command = std::make_unique<NaPartSelectCommand>(m_document);
    bool changed = false;
    const int count = static_cast<int>(m_document->m_figures.size());
    // setAllParts stands before the || so that it runs for each shown figure; the other way round,
    // the first change would end the clearing.
    for (int i = 0; i < count; ++i)
        if (m_document->m_figures[i]->isShown())
            changed = command->setAllParts(i, false) || changed;
    if (changed) {
        command->m_name = L"部分選択をすべて解除";
        // release gives up ownership here, so command must not be used after this line.
        m_document->AddCommand(command.release());
        synchronizePartPanes();
    }
    redrawViews(0);
    return changed;
}

// An entry is chosen only when the part-selected figures agree on exactly one material or texture;
// none or several give -1.
void Na3DViewManager::synchronizePartPanes() {
    if (!m_document || !m_paneHost) return;
    const bool materials = isToolPaneVisible(5), textures = isToolPaneVisible(6);
    if (!materials && !textures) return;
    std::vector<Na3DViewFigureBase*> s;
    for (Na3DViewFigureBase* f : m_document->m_figures)
        if (f->hasPartSelection()) s.push_back(f);
    if (s.empty()) {
        if (materials) m_paneHost->selectMaterialEntry(-1);
        if (textures) m_paneHost->selectTextureEntry(-1);
        return;
    }
    auto positionIn = [](const auto& list, const auto* item) {
        const auto it = std::find(list.begin(), list.end(), item);
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    };
    if (materials) {
        std::vector<Na3DViewMaterial*> distinct;
        for (Na3DViewFigureBase* f : s) {
            // Figures without a material don't count: one with material A and one with none still
            // select A.
            Na3DViewMaterial* m = f->getMaterial();
            if (m && std::find(distinct.begin(), distinct.end(), m) == distinct.end())
                distinct.push_back(m);
        }
        m_paneHost->selectMaterialEntry(
            distinct.size() == 1 ? positionIn(m_document->m_materials, distinct.front()) : -1);
    }
    if (textures) {
        std::vector<NaOpenGLTexture*> distinct;
        for (Na3DViewFigureBase* f : s) {
            const int type = f->getType();
            if (type != kFigTriangleMesh && type != kFigSubdivisionSurface) continue;
            const int parts = f->getPartCount();
            // Two different textures already settle the answer as -1, so the search through the
            // parts stops there.
            for (int e = 0; e < parts && distinct.size() < 2; ++e) {
                if (!f->isPartSelected(e)) continue;
                NaOpenGLTexture* t = f->getDisplayedTexture(e);
                if (t && std::find(distinct.begin(), distinct.end(), t) == distinct.end())
                    distinct.push_back(t);
            }
            if (distinct.size() >= 2) break;
        }
        m_paneHost->selectTextureEntry(
            distinct.size() == 1 ? positionIn(m_document->m_textures, distinct.front()) : -1);
    }
}
