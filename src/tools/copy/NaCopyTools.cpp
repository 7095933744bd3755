/*
 * Installs the factories that start the three copy tools under the numbers 30, 31 and 32. Tool 30
 * is given figure pointers, while 31 and 32 are given positions.
 */
#include "tools/copy/NaCopyTools.h"

#include "app/NaExtensions.h"
#include "tools/copy/NaCopyToVertexHandler.h"
#include "tools/copy/NaFigureReproduceHandler.h"
#include "tools/copy/NaPathCopyHandler.h"
#include "viewmanager/Na3DViewManager.h"

void registerCopyTools() {
    // Set before the setup is added, so a second call cannot add the same factories again.
    static bool registered = false;
    if (registered) return;
    registered = true;
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        manager.registerToolFactory(30, [](Na3DViewManager& m, const NaToolStartArgs& args) {
            return static_cast<Na3DViewHandler*>(new NaFigureReproduceHandler(&m, args.figures));
        });
        manager.registerToolFactory(31, [](Na3DViewManager& m, const NaToolStartArgs& args) {
            return static_cast<Na3DViewHandler*>(new NaPathCopyHandler(&m, args.positions));
        });
        manager.registerToolFactory(32, [](Na3DViewManager& m, const NaToolStartArgs& args) {
            return static_cast<Na3DViewHandler*>(new NaCopyToVertexHandler(&m, args.positions));
        });
    });
}
