/*
 * Ties mode numbers to handler classes, so that a view manager can create an add tool from its
 * mode. Registration has two stages: registerAddToolFactories() stores a setup callback, and the
 * factories are registered when that callback is run with a manager.
 */
#include "tools/add/NaAddToolFactories.h"

#include "app/NaExtensions.h"
#include "tools/add/NaAddArcHandler.h"
#include "tools/add/NaAddPolyLineHandler.h"
#include "tools/add/NaAddStepToolHandlers.h"
#include "tools/add/NaAddTPolyMeshHandler.h"
#include "tools/add/NaAddTextInteractiveHandler.h"
#include "tools/add/NaAddUserCoordSystemHandler.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

template <class Handler>
void factory(Na3DViewManager& manager, int mode) {
    manager.registerToolFactory(mode, [](Na3DViewManager& m, const NaToolStartArgs&) {
        // Handler constructors such as NaAddPointHandler's dereference the document, so without
        // one no tool is created.
        return m.document() ? new Handler(m) : nullptr;
    });
}

}  // namespace

void registerAddToolFactories() {
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        factory<NaAddPointHandler>(manager, 18);
        factory<NaAddSegmentHandler>(manager, 19);
        factory<NaAddTriangleHandler>(manager, 20);
        factory<NaAddPolyLineHandler>(manager, 21);
        factory<NaAddTPolyMeshHandler>(manager, 22);
        factory<NaAddTextInteractiveHandler>(manager, 23);
        factory<NaAddArcHandler>(manager, 24);
        factory<NaAddUserCoordSystemHandler>(manager, 83);
    });
}
