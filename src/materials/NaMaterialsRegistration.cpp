#include "materials/NaMaterialsRegistration.h"

#include "app/NaExtensions.h"
#include "figures/basic/ui/NaPropertyDialog.h"
#include "document/Na3DViewMaterial.h"
#include "materials/material/NaMaterialPreview.h"
#include "materials/plugins/NaFunctionalPluginRegistry.h"
#include "materials/plugins/NaPluginMediator.h"
#include "materials/ui/NaSelectMaterialDlg.h"
#include "viewmanager/Na3DViewManager.h"

void registerMaterialDialogs() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    naInstallFunctionalPluginLibraries();
    Na3DViewMaterial::setPreviewRenderer(&naRenderMaterialPreview);
    NaPropertyDialog::materialChooser() = [](CTalvixDoc* document, int& index, QWidget* parent) {
        return naSelectMaterial(document, index, parent);
    };
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        Na3DViewManager* m = &manager;
        manager.selectMaterialHook = [m](int& index) {
            return naSelectMaterial(m->document(), index, m->window());
        };
        // The plug-ins reach the 3D cursor of this manager's views while it lives.
        auto* mediator = new NaPluginMediator(manager.window(), manager.document(), m);
        QObject::connect(m, &QObject::destroyed, [mediator] { delete mediator; });
    });
}
