#include "figures/NaFigureKinds.h"

#include "figures/metaball/NaMetaballFigures.h"

void registerFigureKinds() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Each family adds its registration here.
    registerMetaballFigures();
}
