/*
 * Runs the registration of each figure family in turn, behind a function-local flag that turns
 * repeated calls into no-ops.
 */
#include "figures/NaFigureKinds.h"

#include "figures/basic/NaBasicFigures.h"
#include "figures/camera/NaCameraFigures.h"
#include "figures/joint/NaJointFigures.h"
#include "figures/mesh/NaMeshFigures.h"
#include "figures/metaball/NaMetaballFigures.h"
#include "figures/nurbs/NaNurbsFigures.h"
#include "figures/parts/NaPartFigures.h"
#include "figures/subdiv/NaSubdivFigures.h"

void registerFigureKinds() {
    static bool registered = false;
    if (registered) return;
    // Set before the families run, so a call made during registration would return at once.
    registered = true;
    // Each family adds its registration here.
    registerBasicFigures();
    registerMeshFigures();
    registerNurbsFigures();
    registerSubdivFigures();
    registerMetaballFigures();
    registerPartFigures();
    registerCameraFigures();
    registerJointFigures();
}
