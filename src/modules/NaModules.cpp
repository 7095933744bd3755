/*
 * Runs the registration functions of the modules in one fixed order and, between them, installs
 * the function that resolves block references. A module is added to the application by calling its
 * registration here. The guard is a plain static flag, so the first call has to finish before
 * another thread may call.
 */
#include "modules/NaModules.h"

#include "animation/NaAnimationRegistration.h"
#include "commands/NaCurveCommandsRegistration.h"
#include "commands/NaMeshCommandsRegistration.h"
#include "figures/NaFigureKinds.h"
#include "figures/parts/NaPartFigures.h"
#include "fileio/ui/NaExchangeFormats.h"
#include "fileio/ui/NaNativeFormatRegistration.h"
#include "groups/NaGroupsRegistration.h"
#include "materials/NaMaterialsRegistration.h"
#include "navigation/NaNavigation.h"
#include "render/NaRenderSceneParts.h"
#include "render/ui/NaRenderPickers.h"
#include "render/ui/NaRenderWindowCommands.h"
#include "tools/NaToolsRegistration.h"
#include "tools/copy/NaCopyTools.h"
#include "tools/deform/NaDeformTools.h"
#include "tools/generate/NaGenerateTools.h"
#include "tools/transform/NaTransformTools.h"

void registerAllModules() {
    static bool registered = false;
    if (registered) return;
    // Set before the registrations run, so a nested call made by one of them would return at once.
    registered = true;
    registerFigureKinds();
    registerMaterialDialogs();
    registerNativeFormat();
    registerMeshCommands();
    registerCurveCommands();
    registerRenderPickers();
    registerRenderWindowCommands();
    // The ray tracer places each part reference's part as the reference does.
    setBlockReferenceResolver(naResolveBlockRef);
    registerAddTools();
    registerNavigation();
    registerGenerateTools();
    registerTransformTools();
    registerDeformTools();
    registerCopyTools();
    registerExchangeFormats();
    registerGroups();
    registerAnimation();
}
