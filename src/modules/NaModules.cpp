#include "modules/NaModules.h"

#include "figures/NaFigureKinds.h"
#include "materials/NaMaterialsRegistration.h"
#include "render/ui/NaRenderPickers.h"
#include "navigation/NaNavigation.h"

void registerAllModules() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerFigureKinds();
    registerMaterialDialogs();
    registerRenderPickers();
    registerNavigation();
}
