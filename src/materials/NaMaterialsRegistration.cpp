#include "materials/NaMaterialsRegistration.h"

#include "app/NaExtensions.h"
#include "materials/ui/NaSelectMaterialDlg.h"
#include "viewmanager/Na3DViewManager.h"

void registerMaterialDialogs() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        Na3DViewManager* m = &manager;
        manager.selectMaterialHook = [m](int& index) {
            return naSelectMaterial(m->document(), index, m->window());
        };
    });
}
