/*
 * Connects the metaball figures to the rest of the application: their property entries, the
 * commands that change how the surface is built or drawn, and the table of dialogs for adding
 * figures. registerMetaballFigures installs the surface factory, the ray picker, the property
 * editors and the menu commands, after which control arrives through those callbacks. The commands
 * work on the document's own settings, and those that alter the surface's geometry rebuild it
 * between the view hooks before redrawing. The add commands look up their dialog when they are
 * used, so dialogs may be installed before or after registration.
 */
#include "figures/metaball/NaMetaballFigures.h"

#include <map>
#include <vector>

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaFigureType.h"
#include "figures/basic/NaPropertyValues.h"
#include "figures/metaball/Na3DViewMetaBall.h"
#include "figures/metaball/Na3DViewMetaBox.h"
#include "figures/metaball/Na3DViewMetaCone.h"
#include "figures/metaball/Na3DViewMetaLine.h"
#include "figures/metaball/Na3DViewMetaTorus.h"
#include "figures/metaball/Na3DViewSMetaBall.h"
#include "figures/metaball/NaMetaPropertyForm.h"
#include "figures/metaball/NaMetaballMesh.h"
#include "figures/metaball/NaMetaballSurface.h"
#include "figures/metaball/ui/NaImplicitSurfaceVoxelSizeDlg.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"
#include "mesh/NaThinSize.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

// ---- property entries -----------------------------------------------------------------------

bool Na3DViewMetaBall::editProperties(NaCommandComposite* composite,
                                      const std::vector<Na3DViewFigureBase*>& figures,
                                      CTalvixDoc* document) {
    // These entries differ only in the figure type they pass on. The result is false when the
    // selection is empty or the dialog was cancelled, and the composite is then left without new
    // records.
    return NaMetaProperties::edit(kFigMetaBall, composite, figures, document);
}
bool Na3DViewSMetaBall::editProperties(NaCommandComposite* composite,
                                       const std::vector<Na3DViewFigureBase*>& figures,
                                       CTalvixDoc* document) {
    return NaMetaProperties::edit(kFigEllipsoidMetaBall, composite, figures, document);
}
bool Na3DViewMetaLine::editProperties(NaCommandComposite* composite,
                                      const std::vector<Na3DViewFigureBase*>& figures,
                                      CTalvixDoc* document) {
    return NaMetaProperties::edit(kFigLineMetaBall, composite, figures, document);
}
bool Na3DViewMetaBox::editProperties(NaCommandComposite* composite,
                                     const std::vector<Na3DViewFigureBase*>& figures,
                                     CTalvixDoc* document) {
    return NaMetaProperties::edit(kFigBoxMetaBall, composite, figures, document);
}
bool Na3DViewMetaPyramid::editProperties(NaCommandComposite* composite,
                                         const std::vector<Na3DViewFigureBase*>& figures,
                                         CTalvixDoc* document) {
    return NaMetaProperties::edit(kFigPyramidMetaBall, composite, figures, document);
}
bool Na3DViewMetaCone::editProperties(NaCommandComposite* composite,
                                      const std::vector<Na3DViewFigureBase*>& figures,
                                      CTalvixDoc* document) {
    return NaMetaProperties::edit(kFigConeMetaBall, composite, figures, document);
}
bool Na3DViewMetaCylinder::editProperties(NaCommandComposite* composite,
                                          const std::vector<Na3DViewFigureBase*>& figures,
                                          CTalvixDoc* document) {
    return NaMetaProperties::edit(kFigCylinderMetaBall, composite, figures, document);
}
bool Na3DViewMetaTorus::editProperties(NaCommandComposite* composite,
                                       const std::vector<Na3DViewFigureBase*>& figures,
                                       CTalvixDoc* document) {
    return NaMetaProperties::edit(kFigTorusMetaBall, composite, figures, document);
}

// ---- commands -------------------------------------------------------------------------------

namespace {
// Keyed by command id. The map is created on first use, so a dialog can be installed during
// start-up regardless of the order in which other static objects are initialised.
std::map<unsigned, NaMetaballCommands::AddDialogRunner>& addDialogs() {
    static std::map<unsigned, NaMetaballCommands::AddDialogRunner> runners;
    return runners;
}

// Wait cursor and view lock around a rebuild of the surface.
template <class F>
void rebuilding(CTalvixDoc& document, F&& work) {
    // A document without views has no hooks; the work still runs, just without the lock and the
    // cursor.
    NaDocumentViewHooks* hooks = document.getViewHooks();
    if (hooks) {
        hooks->beginUpdate();
        hooks->setWaitCursor(true);
    }
    work();
    // Set after the work whatever its outcome, so a refused cell size marks the scene as changed
    // too.
    document.m_sceneChanged = true;
    // Undone in the reverse order of the start: the cursor is restored before the views are
    // released.
    if (hooks) {
        hooks->setWaitCursor(false);
        hooks->endUpdate();
    }
}
}  // namespace

// An empty runner removes the entry instead of storing it, so that hasAddDialog can rely on
// presence alone and a runner that is found can be called.
void NaMetaballCommands::setAddDialog(unsigned commandId, AddDialogRunner runner) {
    if (runner)
        addDialogs()[commandId] = std::move(runner);
    else
        addDialogs().erase(commandId);
}

bool NaMetaballCommands::hasAddDialog(unsigned commandId) {
    return addDialogs().count(commandId) != 0;
}

void NaMetaballCommands::toggleSmooth(CTalvixDoc& document) {
    // The setting changes even when there is no surface yet. A rebuild is needed only if a
    // polygoniser exists, and the host must learn the new setting before polygonizeAll uses it.
    document.m_smoothMetaballs = !document.m_smoothMetaballs;
    NaImplicitSurfaceHost* host = document.GetImplicitSurfaceHost();
    if (host && host->hasPolygoniser()) {
        host->setSmooth(document.m_smoothMetaballs);
        rebuilding(document, [&] { host->polygonizeAll(); });
    }
    document.RedrawViews();
}

// Unlike smoothing, this leaves the polygons alone, so a redraw is enough.
void NaMetaballCommands::toggleGlossy(CTalvixDoc& document) {
    document.m_glossyMetaballs = !document.m_glossyMetaballs;
    document.RedrawViews();
}

// The document decides whether it takes the size. Only an accepted size marks the document as
// modified, while the views are redrawn in both cases.
bool NaMetaballCommands::applyCellSize(CTalvixDoc& document, float size) {
    bool accepted = false;
    rebuilding(document, [&] { accepted = document.SetImplicitVoxelSize(size); });
    if (accepted) document.m_modified = true;
    document.RedrawViews();
    return accepted;
}

// Measures the metaballs alone, so that other figures in the document do not influence which cell
// sizes are refused.
double NaMetaballCommands::metaballsSize(const CTalvixDoc& document) {
    std::vector<Na3DViewFigureBase*> metaballs;
    for (Na3DViewFigureBase* f : document.m_figures)
        if (isMetaballFigureType(f->getType())) metaballs.push_back(f);
    return naFiguresSize(metaballs);
}

std::wstring NaMetaballCommands::cellSizeRefusal(double size, double metaballsSize) {
    // Written as a negated comparison so that NaN is refused as well as zero and negative sizes.
    // The test against the metaballs' size comes after it and sees only positive sizes; an empty
    // string means the size is acceptable.
    if (!(size > 0)) return L"近似の度合いは、０より大きな値を指定して下さい。";
    if (naTooThinBeside(size, metaballsSize)) return naTooThinMessage(L"近似の度合い", metaballsSize);
    return {};
}

void registerMetaballFigures() {
    CTalvixDoc::SetImplicitSurfaceHostFactory([](CTalvixDoc& document) -> NaImplicitSurfaceHost* {
        return new NaMetaballSurface(document);
    });
    Na3DView::registerSurfacePicker([](CTalvixDoc& document, const Na3DPoint& origin,
                                       const Na3DPoint& direction, double& t, Na3DPoint& normal) {
        // The manager may be null, in which case the picker reports no hit and leaves t and the
        // normal untouched.
        NaMetaballSurface::Manager* m = NaMetaballSurface::of(document);
        return m && m->intersectRay(t, normal, origin, direction);
    });

    // One editor per figure type, matching the type each entry passes to the shared property code.
    CTalvixDoc::SetPropertyEditor(kFigMetaBall, &Na3DViewMetaBall::editProperties);
    CTalvixDoc::SetPropertyEditor(kFigEllipsoidMetaBall, &Na3DViewSMetaBall::editProperties);
    CTalvixDoc::SetPropertyEditor(kFigLineMetaBall, &Na3DViewMetaLine::editProperties);
    CTalvixDoc::SetPropertyEditor(kFigBoxMetaBall, &Na3DViewMetaBox::editProperties);
    CTalvixDoc::SetPropertyEditor(kFigPyramidMetaBall, &Na3DViewMetaPyramid::editProperties);
    CTalvixDoc::SetPropertyEditor(kFigConeMetaBall, &Na3DViewMetaCone::editProperties);
    CTalvixDoc::SetPropertyEditor(kFigCylinderMetaBall, &Na3DViewMetaCylinder::editProperties);
    CTalvixDoc::SetPropertyEditor(kFigTorusMetaBall, &Na3DViewMetaTorus::editProperties);

    // The first callback runs the command; the second is asked for its state and here greys it out
    // when no mesh can be made.
    NaExtensions::addDocumentCommand(
        33044, [](NaExtensionContext& c) { NaMetaballCommands::makeMeshFromMetaBalls(c.document); },
        [](const NaExtensionContext& c, NaCommandState& s) {
            s.enabled = NaMetaballCommands::canMakeMeshFromMetaBalls(c.document);
            return true;
        });
    // The approximation degree is always available.
    NaExtensions::addDocumentCommand(33045, [](NaExtensionContext& c) {
        // Any transient tool is ended before the dialog opens, even if the user then cancels.
        if (NaDocumentViewHooks* hooks = c.document.getViewHooks()) hooks->endTransientTool();
        // The dialog gets the size of the metaballs beside the current cell size. Without a view
        // manager it opens with no parent window.
        NaImplicitSurfaceVoxelSizeDlg dlg(c.document.m_voxelSize,
                                          NaMetaballCommands::metaballsSize(c.document),
                                          c.manager ? c.manager->window() : nullptr);
        if (dlg.exec() != QDialog::Accepted) return;
        NaMetaballCommands::applyCellSize(c.document, dlg.value());
    });
    NaExtensions::addDocumentCommand(
        33107, [](NaExtensionContext& c) { NaMetaballCommands::toggleSmooth(c.document); },
        [](const NaExtensionContext& c, NaCommandState& s) {
            // Marks the entry as a toggle whose check mark is read from the document, so it
            // follows the document in use and needs no state here.
            s.checkable = true;
            s.checked = c.document.m_smoothMetaballs;
            return true;
        });
    NaExtensions::addDocumentCommand(
        33147, [](NaExtensionContext& c) { NaMetaballCommands::toggleGlossy(c.document); },
        [](const NaExtensionContext& c, NaCommandState& s) {
            s.checkable = true;
            s.checked = c.document.m_glossyMetaballs;
            return true;
        });

    // The add commands open the add-figure family's dialogs and end the tool after OK.
    for (unsigned id : {33042u, 33046u, 33048u, 33073u, 33074u, 33119u, 33218u, 33219u}) {
        // Both callbacks capture the id by value, since they outlive the loop variable.
        NaExtensions::addDocumentCommand(
            id,
            [id](NaExtensionContext& c) {
                // Looked up on each use, so installing or removing a dialog takes effect without
                // registering the command again.
                const auto it = addDialogs().find(id);
                if (it == addDialogs().end()) return;
                // The tool ends only if the dialog returned true; after a cancel it stays active.
                // The manager may be null, so it is tested before use.
                if (it->second(c.document, c.manager) && c.manager) c.manager->endTool();
            },
            [id](const NaExtensionContext&, NaCommandState& s) {
                // The command stays disabled for as long as no dialog is installed under its id.
                s.enabled = NaMetaballCommands::hasAddDialog(id);
                return true;
            });
    }
}
