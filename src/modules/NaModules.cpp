#include "modules/NaModules.h"

#include "figures/NaFigureKinds.h"
#include "fileio/ui/NaNativeFormatRegistration.h"
#include "materials/NaMaterialsRegistration.h"

void registerAllModules() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerFigureKinds();
    registerMaterialDialogs();
    registerNativeFormat();
}
