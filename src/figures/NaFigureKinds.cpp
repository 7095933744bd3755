#include "figures/NaFigureKinds.h"

#include "figures/basic/NaBasicFigures.h"
#include "figures/mesh/NaMeshFigures.h"
#include "figures/nurbs/NaNurbsFigures.h"

void registerFigureKinds() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Each family adds its registration here.
    registerBasicFigures();
    registerMeshFigures();
    registerNurbsFigures();
}
