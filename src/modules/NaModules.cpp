#include "modules/NaModules.h"

#include "commands/NaMeshCommandsRegistration.h"
#include "figures/NaFigureKinds.h"
#include "fileio/ui/NaNativeFormatRegistration.h"
#include "materials/NaMaterialsRegistration.h"
#include "navigation/NaNavigation.h"
#include "render/ui/NaRenderPickers.h"

void registerAllModules() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerFigureKinds();
    registerMaterialDialogs();
    registerNativeFormat();
    registerMeshCommands();
    registerRenderPickers();
    registerNavigation();
}
