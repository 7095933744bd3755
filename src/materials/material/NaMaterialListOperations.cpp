/*
 * Changes the document's material list together with the figures that use it, and hands the
 * history a matching command. A material is held twice, as a pointer in the ordered list and under
 * its name in the name index, so additions and removals must touch both. The commands for a
 * deletion or an overwrite are built while the material is still listed or still has its old
 * values, whereas those for an added material follow the append. Deletion and selection bracket
 * their work between the hooks' beginUpdate and endUpdate when the document has hooks, and redraw
 * only after the bracket closes.
 */
#include "materials/material/NaMaterialListOperations.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaChangeMaterialCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaEditMaterialCommand.h"
#include "document/NaMaterialRDCommand.h"
#include "document/NaSelectCommand.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaTPMChangeSubMaterialsCommand.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/NaSDivSurfUndoRecords.h"
#include "materials/material/NaMaterialFileIO.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "viewmanager/NaPartSelectCommand.h"

namespace {

bool validIndex(const CTalvixDoc& doc, int index) {
    return index >= 0 && index < static_cast<int>(doc.m_materials.size());
}

// The index key is copied from the name at this moment, so the material must already carry its
// final name.
void append(CTalvixDoc& doc, Na3DViewMaterial* m) {
    doc.m_materials.push_back(m);
    doc.m_materialNames.emplace(m->m_name, m);
}

// Every figure of the document and of its part definitions, in that order.
std::vector<Na3DViewFigureBase*> allFigures(const CTalvixDoc& doc) {
    // The pointers are copied into a separate vector, so a caller's loop does not run over the
    // document's own containers while figures are erased and added again.
    std::vector<Na3DViewFigureBase*> figures(doc.m_figures.begin(), doc.m_figures.end());
    for (Na3DViewFigureBlock* part : doc.m_parts)
        figures.insert(figures.end(), part->m_figures.begin(), part->m_figures.end());
    return figures;
}

}  // namespace

// Material 0 is the template, so the list must not be empty; naDeleteMaterial keeps to that by
// refusing to remove the last one. With three materials present n is 3: the new one is named "材質3"
// and lands at index 3.
int naCreateMaterial(CTalvixDoc& doc) {
    const int n = static_cast<int>(doc.m_materials.size());
    auto* m = new Na3DViewMaterial(L"");
    *m = *doc.m_materials[0];
    m->m_name = L"材質" + std::to_wstring(n);
    append(doc, m);
    doc.AddCommand(new NaMaterialRDCommand(&doc, NaMaterialRDCommand::kCreate));
    doc.m_modified = true;
    doc.m_sceneChanged = true;
    return n;
}

int naDuplicateMaterial(CTalvixDoc& doc, int index) {
    if (!validIndex(doc, index)) return -1;
    const Na3DViewMaterial* source = doc.m_materials[index];
    const std::wstring base = L"コピー" + source->m_name;
    std::wstring candidate = base;
    auto taken = [&doc](const std::wstring& name) {
        return std::any_of(doc.m_materials.begin(), doc.m_materials.end(),
                           [&name](const Na3DViewMaterial* m) { return m->m_name == name; });
    };
    // If "コピーA" and "コピーA2" exist, k goes from 2 to 3 and the copy becomes "コピーA3". The live list
    // is searched, and since it is finite the loop ends.
    for (int k = 2; taken(candidate); ++k) candidate = base + std::to_wstring(k);
    auto* copy = new Na3DViewMaterial(*source);
    copy->m_name = candidate;
    append(doc, copy);
    auto* composite = new NaCommandComposite(L"材質の複製");
    composite->add(new NaMaterialRDCommand(&doc, NaMaterialRDCommand::kRead));
    doc.AddCommand(composite);
    return static_cast<int>(doc.m_materials.size()) - 1;
}

bool naDeleteMaterial(CTalvixDoc& doc, int index, bool& figuresChanged) {
    figuresChanged = false;
    // At least two materials are needed because the replacement comes from the same list.
    if (!validIndex(doc, index) || doc.m_materials.size() <= 1) return false;
    NaDocumentViewHooks* hooks = doc.getViewHooks();
    if (hooks) hooks->beginUpdate();
    Na3DViewMaterial* m = doc.m_materials[index];
    doc.eraseMaterialName(m);
    auto* composite = new NaCommandComposite(L"材質の削除");
    auto* change = new NaChangeMaterialCommand();
    // The composite receives this record while it is still empty; replaceOwn goes on filling it
    // through the pointer kept here.
    composite->add(change);
    Na3DViewMaterial* replacement = doc.m_materials[index == 0 ? 1 : 0];
    // The figure is recorded with its old material first. It then leaves the document while it
    // still refers to that material and returns with the new one, so onErased and onAdded each see
    // a consistent figure.
    auto replaceOwn = [&](Na3DViewFigureBase* f) {
        change->addFigure(f, m);
        f->onErased(&doc);
        f->setMaterial(replacement);
        f->onAdded(&doc);
        figuresChanged = true;
    };
    for (Na3DViewFigureBase* f : allFigures(doc)) {
        if (!f->usesMaterial(m)) continue;
        const int type = f->getType();
        if (type == kFigTriangleMesh && static_cast<Na3DViewTPolyMesh*>(f)->hasSubMaterials()) {
            auto* mesh = static_cast<Na3DViewTPolyMesh*>(f);
            // The record is built before the first triangle changes, and is thrown away if no
            // triangle carries the material.
            auto* record = new NaTPMChangeSubMaterialsCommand(mesh);
            bool changed = false;
            for (int t = 0; t < mesh->getTriangleCount(); ++t)
                if (mesh->getSubMaterial(t) == m) {
                    mesh->setSubMaterial(t, replacement);
                    changed = true;
                }
            if (changed) {
                composite->add(record);
                figuresChanged = true;
            } else {
                delete record;
            }
            // Triangles and the mesh's own material are independent uses, so a mesh may need both
            // replacements.
            if (f->getMaterial() == m) replaceOwn(f);
        } else if (type == kFigSubdivisionSurface &&
                   static_cast<Na3DViewSDivSurf*>(f)->controlMesh() &&
                   static_cast<Na3DViewSDivSurf*>(f)->controlMesh()->hasSubMaterials()) {
            auto* surface = static_cast<Na3DViewSDivSurf*>(f);
            NaSDivSurfFigure* c = surface->controlMesh();
            // Faces hold a sub-material as an integer value, so the pointer is converted once and
            // compared in that form.
            const int64_t value = Na3DViewSDivSurf::subMaterialOf(m);
            std::vector<int> faces;
            for (int face = 0; face < c->tableFaceCount(); ++face)
                if (c->getFaceSubMaterial(face) == value) faces.push_back(face);
            // The faces are collected first because the record must have their list before they
            // are repainted.
            if (!faces.empty()) {
                auto* record = new NaSDivSurfChangeSubMaterialsCommand(surface);
                record->setFaces(faces);
                composite->add(record);
                for (int face : faces)
                    c->setFaceSubMaterial(Na3DViewSDivSurf::subMaterialOf(replacement), face);
                // One update after the whole batch, not one per face.
                surface->updateSubdivision();
                figuresChanged = true;
            }
            if (f->getMaterial() == m) replaceOwn(f);
        } else {
            replaceOwn(f);
        }
    }
    // The index is valid only while the material is still listed, so this record comes before the
    // erase. It is also last in the composite, behind the figure changes.
    composite->add(new NaMaterialRDCommand(&doc, NaMaterialRDCommand::kDelete, index));
    doc.AddCommand(composite);
    // Only the pointer leaves the list; the object is not deleted here. Later materials move down
    // by one index.
    doc.m_materials.erase(doc.m_materials.begin() + index);
    doc.m_modified = true;
    // The old flag is kept, so a deletion without users does not clear an earlier scene change.
    doc.m_sceneChanged = doc.m_sceneChanged || figuresChanged;
    if (hooks) {
        hooks->endUpdate();
        if (figuresChanged) hooks->redrawViews(0);
    }
    return true;
}

bool naSelectFiguresOfMaterial(CTalvixDoc& doc, int index) {
    if (!validIndex(doc, index)) return false;
    NaDocumentViewHooks* hooks = doc.getViewHooks();
    if (hooks) {
        hooks->beginUpdate();
        hooks->endTransientTool();
    }
    Na3DViewMaterial* m = doc.m_materials[index];
    // Both commands belong to this function until released, so an attempt that selects nothing
    // frees them and leaves no step in the history.
    auto composite = std::make_unique<NaCommandComposite>(L"材質から図形選択");
    auto parts = std::make_unique<NaPartSelectCommand>(&doc);
    bool partsChanged = false;
    std::vector<Na3DViewFigureBase*> toSelect;
    for (int j = 0; j < static_cast<int>(doc.m_figures.size()); ++j) {
        Na3DViewFigureBase* f = doc.m_figures[j];
        if (!f->usesMaterial(m)) continue;
        const int type = f->getType();
        std::vector<int> elements;
        if (type == kFigTriangleMesh && static_cast<Na3DViewTPolyMesh*>(f)->hasSubMaterials()) {
            auto* mesh = static_cast<Na3DViewTPolyMesh*>(f);
            // Triangles already selected are left out, so a repeated call finds nothing new to
            // record for them.
            for (int t = 0; t < mesh->getTriangleCount(); ++t)
                if (mesh->getSubMaterial(t) == m && !mesh->isPartSelected(t)) elements.push_back(t);
        } else if (type == kFigSubdivisionSurface) {
            auto* surface = static_cast<Na3DViewSDivSurf*>(f);
            NaSDivSurfFigure* c = surface->controlMesh();
            if (c && c->hasSubMaterials()) {
                const int64_t value = Na3DViewSDivSurf::subMaterialOf(m);
                for (int face = 0; face < c->tableFaceCount(); ++face)
                    if (c->getFaceSubMaterial(face) == value && !surface->isFaceSelected(face))
                        elements.push_back(face);
            }
        }
        // Parts are addressed by the figure's position j in the document's list, not by pointer. A
        // figure can give both elements here and itself below.
        if (!elements.empty() && parts->setParts(j, true, elements)) partsChanged = true;
        if (f->getMaterial() == m) toSelect.push_back(f);
    }
    auto select = std::make_unique<NaSelectCommand>(&doc);
    if (!toSelect.empty() && select->selectFigures(true, toSelect))
        composite->add(select.release());
    if (partsChanged) composite->add(parts.release());
    // Closed before the early return, so the bracket is balanced on both paths.
    if (hooks) hooks->endUpdate();
    if (composite->childCount() == 0) return false;
    doc.AddCommand(composite.release());
    if (hooks) hooks->redrawViews(0);
    return true;
}

int naLoadMaterialFile(CTalvixDoc& doc, const std::wstring& path,
                       const std::function<bool()>& overwrite) {
    // The file is read into a detached material, so a file that fails halfway leaves the document
    // untouched.
    auto read = std::make_unique<Na3DViewMaterial>(L"");
    if (NaMaterialFileIO().read(path, *read) != 0) return -2;
    const auto found = doc.m_materialNames.find(read->m_name);
    if (found == doc.m_materialNames.end()) {
        append(doc, read.release());
        doc.AddCommand(new NaMaterialRDCommand(&doc, NaMaterialRDCommand::kRead));
        return static_cast<int>(doc.m_materials.size()) - 1;
    }
    // An empty callback counts as a refusal.
    if (!overwrite || !overwrite()) return -1;
    Na3DViewMaterial* existing = found->second;
    // The command gets its target and enters the history before the assignment below overwrites
    // the old properties. The name index needs no change, since both names are equal.
    auto* edit = new NaEditMaterialCommand(&doc);
    edit->setTarget(existing);
    doc.AddCommand(edit);
    *existing = *read;
    // The pointer stays the same; setting it again lets each figure's setMaterial run with the new
    // properties.
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (f->getMaterial() == existing) f->setMaterial(existing);
    doc.m_materialsChanged = true;
    doc.m_sceneChanged = true;
    // The name index yields a pointer and no row, so the row is found by searching the list.
    const auto it = std::find(doc.m_materials.begin(), doc.m_materials.end(), existing);
    return static_cast<int>(it - doc.m_materials.begin());
}

// applicationDirPath needs an application object; without one the result is "./Materials/",
// relative to the working directory.
std::wstring naMaterialFolder() {
    const QString dir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QStringLiteral(".");
    return (dir + QStringLiteral("/Materials/")).toStdWString();
}
