#include "modules/NaModules.h"

#include "commands/NaMeshCommandsRegistration.h"
#include "figures/NaFigureKinds.h"
#include "materials/NaMaterialsRegistration.h"
#include "navigation/NaNavigation.h"
#include "render/ui/NaRenderPickers.h"
#include "tools/transform/NaTransformTools.h"

void registerAllModules() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    registerFigureKinds();
    registerMaterialDialogs();
    registerMeshCommands();
    registerRenderPickers();
    registerNavigation();
    registerTransformTools();
}
