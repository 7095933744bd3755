/*
 * Gathers the materials in use by visiting the document's figures and then those of its part
 * definitions, and afterwards walks the material list once more to build the rows.
 */
#include "materials/NaMaterialListLabels.h"

#include <unordered_set>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewMaterial.h"

std::vector<std::wstring> naMaterialListLabels(const CTalvixDoc& document) {
    // A set counts a material listed twice once, so its size can be compared with that of used.
    std::unordered_set<Na3DViewMaterial*> materials(document.m_materials.begin(),
                                                    document.m_materials.end());
    std::unordered_set<Na3DViewMaterial*> used;
    auto visit = [&](Na3DViewFigureBase* f) {
        // Figures with sub-materials (meshes, subdivision surfaces) answer through usesMaterial.
        if (Na3DViewMaterial* m = f->getMaterial()) used.insert(m);
        // Once the counts match, the query per material below is skipped; until then it is asked
        // only for materials not yet found.
        if (used.size() == materials.size()) return;
        for (Na3DViewMaterial* m : document.m_materials)
            if (!used.count(m) && f->usesMaterial(m)) used.insert(m);
    };
    for (Na3DViewFigureBase* f : document.m_figures) visit(f);
    for (Na3DViewFigureBlock* part : document.m_parts)
        for (Na3DViewFigureBase* f : part->m_figures) visit(f);
    std::vector<std::wstring> labels;
    labels.reserve(document.m_materials.size());
    for (Na3DViewMaterial* m : document.m_materials)
        labels.push_back((used.count(m) ? L"u " : L"  ") + m->m_name);
    return labels;
}
