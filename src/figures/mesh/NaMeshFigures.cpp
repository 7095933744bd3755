/*
 * Plugs the triangle mesh into the shell through three callbacks, which capture nothing and look
 * up the application, the view manager and the figures at the time they are called.
 */
#include "figures/mesh/NaMeshFigures.h"

#include "app/CTalvixApp.h"
#include "document/CTalvixDoc.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaMeshPicker.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

void registerMeshFigures() {
    Na3DViewTPolyMesh::setDisplayedChannelSource([] {
        CTalvixApp* app = CTalvixApp::instance();
        Na3DViewManager* manager = app ? app->GetViewManager() : nullptr;
        // Falls back to channel 0 while there is no application or view manager.
        return manager ? manager->getTextureKind() : 0;
    });
    CTalvixDoc::SetPropertyEditor(
        kFigTriangleMesh, [](NaCommandComposite* composite,
                             const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* doc) {
            std::vector<Na3DViewTPolyMesh*> meshes;
            // The selection may mix figure kinds; the cast keeps the meshes, so editProperties may
            // get an empty list.
            for (Na3DViewFigureBase* f : figures)
                if (auto* m = dynamic_cast<Na3DViewTPolyMesh*>(f)) meshes.push_back(m);
            Na3DViewTPolyMesh::editProperties(composite, meshes, doc);
        });
    Na3DView::registerFigurePicker(kFigTriangleMesh, pickTriangleMesh);
}
