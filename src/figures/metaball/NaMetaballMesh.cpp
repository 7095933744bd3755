/*
 * Turns the document's polygonised metaball surface into an ordinary triangle mesh figure. The
 * polygons stored in the cells are fanned into triangles, and the resulting mesh is relaxed
 * against the same polygoniser, which a small adapter presents as an implicit field. The mesh then
 * goes into the document as a selected figure together with its undo command. The polygoniser
 * stays with its host and must outlive the conversion.
 */
#include "figures/metaball/NaMetaballMesh.h"

#include <vector>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/metaball/NaMetaballSurface.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTPolyMeshOperations.h"

namespace {
// The polygoniser's field as the mesh relaxation reads it.
class NaMetaballField : public NaTPolyMeshImplicitField {
public:
    // Borrows the polygoniser, so the adapter must not outlive it.
    explicit NaMetaballField(NaImplicitManager<Na3DViewImplicitColorParam>& m) : m_manager(m) {}
    void getCellSizes(double& x, double& y, double& z) const override {
        x = m_manager.m_cellSize[0];
        y = m_manager.m_cellSize[1];
        z = m_manager.m_cellSize[2];
    }
    double evaluate(double x, double y, double z) const override {
        return m_manager.evaluateAt(x, y, z);
    }
    void getGradient(double& gx, double& gy, double& gz, double x, double y,
                     double z) const override {
        m_manager.getGradient(gx, gy, gz, x, y, z);
    }

private:
    NaImplicitManager<Na3DViewImplicitColorParam>& m_manager;
};
}  // namespace

NaTPolyMesh* makeMeshFromMetaballSurface(const NaImplicitManager<Na3DViewImplicitColorParam>& m) {
    auto* mesh = new NaTPolyMesh;
    std::vector<NaImplicitManager<Na3DViewImplicitColorParam>::Voxel*> cells;
    m.collectCells(cells);
    auto at = [&m](const NaImplicitManager_FPoint* p) { return m.positionOf(*p); };
    for (const auto* cell : cells)
        for (int k = 0; k < cell->polygonCount; ++k) {
            const NaImplicitManager_Polygon& poly = cell->polygons[k];
            // Must come before vertices[0] is read below, since an empty polygon has no first
            // vertex.
            if (poly.count < 3) continue;
            const Na3DPoint first = at(poly.vertices[0]);
            // A polygon of n vertices gives n - 2 triangles: five vertices give (0,1,2), (0,2,3)
            // and (0,3,4).
            for (int v = 2; v < poly.count; ++v)
                // A triangle whose corners snapped together adds nothing and is left out.
                mesh->addTriangle(
                    Na3DTriangle(first, at(poly.vertices[v - 1]), at(poly.vertices[v])), 0);
        }
    mesh->lock();
    return mesh;
}

bool NaMetaballCommands::canMakeMeshFromMetaBalls(const CTalvixDoc& document) {
    for (int type = 0; type < NaFigureTypeCount; ++type)
        if (isMetaballFigureType(static_cast<NaFigureType>(type)) &&
            document.m_shownPerType[type] > 0)
            return true;
    return false;
}

bool NaMetaballCommands::makeMeshFromMetaBalls(CTalvixDoc& document) {
    NaDocumentViewHooks* hooks = document.getViewHooks();
    if (hooks) hooks->endTransientTool();
    NaImplicitManager<Na3DViewImplicitColorParam>* m = NaMetaballSurface::of(document);
    // Covers both a document whose polygoniser was never created and one whose last metaball has
    // been removed.
    if (!m || m->factorCount() == 0) {
        naMessage(QStringLiteral("メタボールが一つもないため、三角形メッシュが作成できません。"));
        return false;
    }
    if (hooks) {
        // Opened after the early return, so a new return between here and the closing calls would
        // leave the update bracket and the wait cursor on.
        hooks->beginUpdate();
        hooks->setWaitCursor(true);
    }
    NaTPolyMesh* mesh = makeMeshFromMetaballSurface(*m);
    NaMetaballField field(*m);
    // Has to precede updateNormals, which would otherwise compute the normals of the unrelaxed
    // surface.
    mesh->makeFromMetaBall(field);

    // The colours of the metaballs do not carry over: the mesh takes the default material.
    auto* figure = new Na3DViewTPolyMesh;
    figure->setGeometry(mesh);
    // The index is not checked: the material list must hold at least its first entry.
    figure->setMaterial(document.m_materials[0]);
    figure->setSmoothDrawing(true);
    figure->updateNormals();
    figure->setSelected(true);
    // The command names the figure by index, so the figure is appended first: with 7 figures
    // before, size() - 1 gives 7, the new one.
    document.m_figures.push_back(figure);
    auto* composite = new NaCommandComposite(L"メタボール形状から三角形メッシュ作成");
    auto* add = new NaAddCommand(&document);
    add->addFigure(static_cast<int>(document.m_figures.size()) - 1);
    composite->add(add);
    document.AddCommand(composite);

    document.m_modified = true;
    document.m_sceneChanged = true;
    if (hooks) {
        hooks->setWaitCursor(false);
        hooks->endUpdate();
    }
    document.RedrawViews();
    return true;
}
