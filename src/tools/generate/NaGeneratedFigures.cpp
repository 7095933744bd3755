#include "tools/generate/NaGeneratedFigures.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsSurface.h"

void naFileGeneratedFigures(CTalvixDoc& document, const std::vector<NaGeneratedFigure>& figures,
                            const std::wstring& name) {
    NaDocumentViewHooks* hooks = document.getViewHooks();
    if (hooks) hooks->beginUpdate();
    auto* command = new NaAddCommand(&document);
    command->m_name = name;
    for (const NaGeneratedFigure& g : figures) {
        if (g.group) {
            g.group->addFigure(g.figure, nullptr);
            g.group->rebuildBoneData(g.figure);
        }
        document.m_figures.push_back(g.figure);
        command->addFigure(static_cast<int>(document.m_figures.size()) - 1);
    }
    document.AddCommand(command);
    document.m_modified = true;
    document.m_sceneChanged = true;
    if (hooks) {
        hooks->endUpdate();
        hooks->redrawViews(0);
    }
}

Na3DViewFigureBase* naMakeMeshFigure(NaTPolyMesh* mesh, Na3DViewFigureBase* source) {
    auto* f = new Na3DViewTPolyMesh();
    f->setGeometry(mesh);
    f->setMaterial(source->getMaterial());
    f->setSmoothDrawing(false);
    return f;
}

Na3DViewFigureBase* naMakePolyLineFigure(NaPolyLine* polyline, Na3DViewFigureBase* source,
                                         float radius) {
    auto* f = new Na3DViewPolyLine();
    f->setRadius(radius);
    f->setGeometry(polyline);
    f->setMaterial(source->getMaterial());
    return f;
}

Na3DViewFigureBase* naMakeSurfaceFigure(Na3DNurbsSurface* surface, CTalvixDoc& document) {
    auto* f = new Na3DViewNurbsSurface();
    f->setGeometry(surface);
    f->setMaterial(document.m_materials.empty() ? nullptr : document.m_materials[0]);
    return f;
}

bool naIsClosedPolyLineFigure(Na3DViewFigureBase* figure) {
    if (!figure || figure->getType() != kFigPolyline) return false;
    return static_cast<Na3DViewPolyLine*>(figure)->polyline().isClosed();
}
