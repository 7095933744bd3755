/*
 * Connects the subdivision-surface tools to a view manager and keeps vertex markers the same in
 * its views. Each factory creates a handler for the manager it is given, starts it on the figure
 * positions in the arguments and returns it.
 */
#include "figures/subdiv/NaSDivSurfTools.h"

#include "figures/subdiv/NaDivideSDivSurfFaceHandler.h"
#include "figures/subdiv/NaSetupSDivSurfCreaseHandler.h"
#include "figures/subdiv/NaSetupSDivSurfCuspHandler.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace NaSDivSurfTools {

// The views receive the same pointer, not copies, so one marker object serves them all and must
// outlive its entries in their lists.
void addVertexMarker(Na3DViewManager& manager, NaOpenGLFrame_DrawObject* marker) {
    for (int i = 0; i < manager.viewCount(); ++i)
        if (Na3DView* v = manager.getView(i)) v->frame->addVertexObject(marker);
}

// Call this before deleting the markers, or the views would be left with dangling pointers.
void clearVertexMarkers(Na3DViewManager& manager) {
    for (int i = 0; i < manager.viewCount(); ++i)
        if (Na3DView* v = manager.getView(i)) v->frame->clearVertexObjects();
}

void registerTools(Na3DViewManager& manager) {
    manager.registerToolFactory(
        kDivideFaceMode, [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
            auto* h = new NaDivideSDivSurfFaceHandler(&m);
            // Construction sets up the dialog and history; start then collects the figures and
            // builds what can be picked.
            h->start(args.positions);
            return h;
        });
    manager.registerToolFactory(
        kCreaseMode, [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
            auto* h = new NaSetupSDivSurfCreaseHandler(&m);
            h->start(args.positions);
            return h;
        });
    manager.registerToolFactory(
        kCuspMode, [](Na3DViewManager& m, const NaToolStartArgs& args) -> Na3DViewHandler* {
            auto* h = new NaSetupSDivSurfCuspHandler(&m);
            h->start(args.positions);
            return h;
        });
}

}  // namespace NaSDivSurfTools
