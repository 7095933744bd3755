// The command handlers of the view manager and their update rules.
#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/NaSelectCommand.h"
#include "viewmanager/NaPartSelectCommand.h"
#include "view/Na3DView.h"
#include "viewmanager/CWorldInfoDlg.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaCommandRules.h"
#include "viewmanager/NaSceneInformation.h"
#include "viewmanager/NaViewCommandIds.h"
#include "viewmanager/NaToolModes.h"
#include "viewmanager/NaToolPaneHost.h"

namespace {

// The tool pane a pane command shows or hides, or -1.
int paneOfCommand(unsigned id) {
    // Some panes answer to two ids: 32965 and 33171 both give pane 3, 33563 and 33565 both give
    // pane 8. The -1 for other ids lets canRunCommand skip its pane test.
    switch (id) {
        case 32772:
            return 0;
        case 32861:
            return 1;
        case 33068:
            return 2;
        case 32965:
        case 33171:
            return 3;
        case 33575:
            return 4;
        case 32997:
            return 5;
        case 32998:
            return 6;
        case 33223:
            return 7;
        case 33563:
        case 33565:
            return 8;
        default:
            return -1;
    }
}

// The deformation starts run their tool's start dialog first.
bool needsPreparation(int mode) {
    // Two blocks of eight modes, both ends included: 36 and 75 need an entry in m_preparations, 41
    // and 74 do not.
    return (mode >= 33 && mode <= 40) || (mode >= 75 && mode <= 82);
}

// Commands that start a tool besides the one named in the mode table.
int modeOfToolCommand(unsigned id) {
    // These two ids are answered before the mode table is asked. Callers test the result for a
    // negative value, which stands for an id that starts no tool.
    switch (id) {
        case 33172:
            return 49;
        case 33210:
            return 48;
        default:
            return NaToolModes::modeOfStartCommand(id);
    }
}

// Commands of the view manager whose work belongs to parts built elsewhere (hidden lines, the
// grid dialog, the render window): the manager does not claim them, so the route passes them on.
constexpr unsigned kNotHandledHere[] = {33134, 33548, 32868, 33155};

}  // namespace

// Three gates in order: the id must not be in the excluded list, it must be known through a rule
// or through the list of commands without one, and canRunCommand must find what it needs at this
// moment. onCommand and commandState both ask here, so running a command and enabling it follow
// the same test.
bool Na3DViewManager::hasCommand(unsigned id) const {
    // Tested before the rules, so an id in this list is refused even when a rule for it exists.
    if (std::find(std::begin(kNotHandledHere), std::end(kNotHandledHere), id) !=
        std::end(kNotHandledHere))
        return false;
    // Held in one local object, so that the begin and end used below belong to the same container.
    const auto without = NaCommandRules::commandsWithoutRule();
    if (!NaCommandRules::find(id) && std::find(without.begin(), without.end(), id) == without.end())
        return false;
    return canRunCommand(id);
}

bool Na3DViewManager::canRunCommand(unsigned id) const {
    // A tool start is claimed only while its tool can be made: the folders above register their
    // tools' factories (and start dialogs) at start-up, and a command whose tool no folder has
    // registered stays disabled rather than doing nothing.
    const int mode = modeOfToolCommand(id);
    // kSelectionBeforeCommand is not the mode of a tool to be made, so it needs no factory here,
    // and commandStartsTool does not start it either.
    if (mode >= 0 && mode != NaToolModes::kSelectionBeforeCommand) {
        if (!hasToolFactory(mode)) return false;
        // The start dialog is required on top of the factory. Mode 36 with a factory but no entry
        // in m_preparations stays disabled, while mode 41 needs the factory alone.
        if (needsPreparation(mode) && m_preparations.count(mode) == 0) return false;
    }
    // The mini-view command needs a way to make mini views (or ones to show).
    if (id == 33187) return hasMiniViewFactory() || !m_miniViews.empty();
    // A pane command is claimed only while its pane holds its dialog.
    const int pane = paneOfCommand(id);
    // Without a pane host, pane commands are refused. An id that belongs to no pane has -1 here
    // and passes.
    if (pane >= 0) return m_paneHost && m_paneHost->hasToolPaneContent(pane);
    return true;
}

// The result tells the caller whether the command was claimed, not whether anything changed:
// several handlers return true after finding nothing to do. Repeating the hasCommand test here
// keeps a disabled command from running when it arrives by another way than an enabled menu item.
bool Na3DViewManager::onCommand(unsigned id) {
    if (!hasCommand(id)) return false;
    if (id == NaViewCmd::DefaultTool) {
        setMode(0);
        return true;
    }
    if (id == 33187) {
        OnNewMiniView();
        return true;
    }
    if (id == NaViewCmd::SceneInformation) {
        OnWorldInfo();
        return true;
    }
    // Each handler gets the id only if those before it returned false, so a handler must return
    // false for ids that are not its own. The start of a tool comes last, which lets a specific
    // handler take an id that also has a mode in the table.
    return runDisplayCommand(id) || runOptionCommand(id) || runSelectionCommand(id) ||
           runShowHideCommand(id) || runCursorCommand(id) || runScreenCommand(id) ||
           runEditStartCommand(id) || runDeformStartCommand(id) || runAttributeCommand(id) ||
           runExtentCommand(id) || runPaneCommand(id) || commandStartsTool(id);
}

bool Na3DViewManager::commandStartsTool(unsigned id) {
    const int mode = modeOfToolCommand(id);
    if (mode < 0 || mode == NaToolModes::kSelectionBeforeCommand) return false;
    // The command counts as claimed once its tool is started; startTool's outcome is not passed
    // back.
    startTool(mode);
    return true;
}

// Toggles take the current value from the main view or the manager and apply its opposite. A case
// that ends in break reaches the common redraw at the end; a case that returns skips it.
bool Na3DViewManager::runDisplayCommand(unsigned id) {
    Na3DView* main = getMainView();
    // Without a main view there is no value to toggle, so even ids listed below are left to the
    // next handlers.
    if (!main) return false;
    CTalvixDoc* doc = m_document;
    // The document may be null, so the cases call this helper instead of writing the flag
    // themselves.
    auto sceneChanged = [doc] {
        if (doc) doc->m_sceneChanged = true;
    };
    switch (id) {
        case 32783:
            abortDrawing();
            setWireframe(!main->frame->m_wireframe);
            sceneChanged();
            break;
        case 32968:
            abortDrawing();
            setDrawFigureDirection(!main->frame->m_drawFigureDirection);
            break;
        case 32815:
            setDrawBackFaces(!main->frame->m_drawBackFaces);
            break;
        case 33151:
            setDrawTransparency(!main->drawTransparency);
            break;
        case 32797:
            setDrawTexture(!main->showTextures);
            sceneChanged();
            break;
        case 32981:
        case 32982:
        case 32983:
        case 32984:
        case 32985:
        case 32986:
        case 32987: {
            // The seven ids are consecutive and map to kinds 0 to 6, for example 32984 gives 3.
            // The ids and the kinds have to stay in the same order.
            const int kind = static_cast<int>(id - 32981);
            // Choosing the kind already in use is claimed, but marks no scene change and redraws
            // nothing.
            if (main->textureChannel == kind) return true;
            setTextureKind(kind);
            sceneChanged();
            break;
        }
        case 32801: {
            // The new value is read once from the main view and written to all views, so views
            // that differed before agree afterwards. The sky image is switched together with the
            // background image.
            const bool on = !main->frame->m_showBackgroundImage;
            for (Na3DView* v : m_views) {
                v->frame->m_showBackgroundImage = on;
                v->frame->m_showSkyImage = on;
            }
            break;
        }
        case 32807: {
            // The main view is one of the views the loop changes: the new value is taken first.
            const bool on = !main->frame->m_lightFollowsView;
            for (Na3DView* v : m_views) v->frame->m_lightFollowsView = on;
            // This case and the edit light direction set m_modified on the document, where other
            // cases set only m_sceneChanged.
            if (doc) doc->m_modified = true;
            break;
        }
        case 32904:
            m_showAxes = !m_showAxes;
            sceneChanged();
            break;
        case 32905:
            m_show3DCursor = !m_show3DCursor;
            sceneChanged();
            break;
        case 32909:
            setShowDrawingPlane(!main->showDrawingPlane);
            break;
        case 33629:
            abortDrawing();
            setSynchronousDrawing(!m_synchronousDrawing);
            sceneChanged();
            break;
        case 32891:
            setBackgroundColor(0, 0, 0);
            break;
        case 32824:
            // Clearing the flag makes viewBoxPending report that no box is set, so a box from
            // setViewBoxAroundPoint no longer counts.
            m_viewBoxSet = false;
            abortDrawing();
            // The changes to all the views are bracketed by beginUpdate and endUpdate; a way out
            // added between the two must still reach endUpdate.
            beginUpdate();
            for (Na3DView* v : m_views) {
                v->frame->setScaleAndShift(1.0, 0, 0);
                v->frame->setAutoFit(true);
            }
            sceneChanged();
            endUpdate();
            break;
        case 32836:
            m_viewBoxSet = false;
            sceneChanged();
            // Unlike 32824, this turns automatic fitting on without resetting scale and shift.
            // Command 32786 does the opposite: it resets them and leaves fitting as it is.
            for (Na3DView* v : m_views) v->frame->setAutoFit(true);
            break;
        case 32786:
            for (Na3DView* v : m_views) v->frame->setScaleAndShift(1.0, 0, 0);
            break;
        case 33129:
            main->setEditLightDirection(-45, 0);
            if (doc) doc->m_modified = true;
            break;
        case 33240:
            // Returns at once because setLayout places the views and requests their repaint
            // itself.
            onToggleLayout();
            return true;
        default:
            return false;
    }
    redrawViews(0);
    return true;
}

bool Na3DViewManager::runSelectionCommand(unsigned id) {
    if (id != 32790 && id != 32794 && id != 33018) return false;
    // Done for all three commands before the document is looked at, so a transient tool ends even
    // when there is nothing to select.
    endTransientTool();
    if (!m_document) return true;
    if (id == 33018) {
        clearAllPartSelections();
        return true;
    }
    const bool select = id == 32794;
    auto* command = new NaSelectCommand(m_document);
    // The command object is given to the document only if selectAll reports success. Otherwise it
    // was never handed over and has to be deleted here.
    if (command->selectAll(select)) {
        command->m_name = select ? L"すべての図形を選択" : L"すべての選択を解除";
        m_document->AddCommand(command);
    } else {
        delete command;
    }
    redrawViews(0);
    return true;
}

// Collects a snapshot of the document, main view, panes and mini views for the rules, so that
// evaluating a rule needs only this structure. Without a document or a main view, the fields of
// that part keep the values NaCommandContext starts with.
NaCommandContext Na3DViewManager::commandContext() const {
    NaCommandContext c;
    c.mode = m_mode;
    if (m_document) {
        // The bound has to match the length of the four per-type arrays on both sides.
        for (int t = 0; t < 23; ++t) {
            c.shown[t] = m_document->m_shownPerType[t];
            c.hidden[t] = m_document->m_hiddenPerType[t];
            c.partShown[t] = m_document->m_partShownPerType[t];
            c.partHidden[t] = m_document->m_partHiddenPerType[t];
        }
        c.shownTotal = m_document->GetShownFigureCount();
        c.hiddenTotal = m_document->GetHiddenFigureCount();
        c.hiddenPartTotal = m_document->GetHiddenPartFigureCount();
        c.textureCount = static_cast<int>(m_document->m_textures.size());
        c.hasBackgroundImage = m_document->m_backgroundImage != nullptr;
        c.hasSkyImage = m_document->m_skyImage != nullptr;
        c.textureListEnabled = m_document->m_textureListEnabled;
    }
    c.synchronous = m_synchronousDrawing;
    c.flags[kFlagAxes] = m_showAxes;
    c.flags[kFlagCursor3D] = m_show3DCursor;
    if (Na3DView* v = getMainView()) {
        NaOpenGLFrame* f = v->frame;
        c.flags[kFlagWireframe] = f->m_wireframe;
        c.flags[kFlagTextures] = v->showTextures;
        c.flags[kFlagBackgroundImage] = f->m_showBackgroundImage;
        c.flags[kFlagPerspective] = f->isPerspective();
        c.flags[kFlagLightFollowsView] = f->m_lightFollowsView;
        c.flags[kFlagBackFaces] = f->m_drawBackFaces;
        c.flags[kFlagDrawingPlane] = v->showDrawingPlane;
        c.flags[kFlagFigureDirection] = f->m_drawFigureDirection;
        c.flags[kFlagMetaballShapes] = v->showMetaballShapes;
        c.flags[kFlagFixViewpoint] = v->fixViewpoint;
        c.flags[kFlagRenderRange] = v->showRenderRange;
        c.flags[kFlagTransparency] = v->drawTransparency;
        c.flags[kFlagSelectionHighlight] = f->m_showSelection;
        // The flag has the opposite sense of the view's field: it is set when the view does not
        // draw synchronously.
        c.flags[kFlagMultiThreaded] = !v->synchronousDrawing;
        c.flags[kFlagPlaneRotation] = v->planeFacesScreen;
        c.flags[kFlagPlaneTarget] = v->pickOnDrawingPlane;
        c.flags[kFlagFigureTarget] = v->pickOnFigures;
        // Not stored anywhere: it is derived, and true only when both kinds of target are on.
        c.flags[kFlagFigureAndPlaneTarget] = v->pickOnFigures && v->pickOnDrawingPlane;
        c.flags[kFlagDistanceStep] = v->moveSnap;
        c.flags[kFlagAngleStep] = v->rotateSnap;
        c.values[kValueTextureKind] = v->textureChannel;
        c.values[kValueClipMode] = v->clipMode;
        c.values[kValueFigurePointKind] = v->figurePointMode;
        c.values[kValueGridKind] = v->drawingPlanePointMode;
        c.values[kValueMoveMode] = v->moveMode;
        c.values[kValueRotateMode] = v->rotateMode;
        c.cursorTarget = v->pickAt3DCursor;
        c.cursorKind = v->cursorPointMode;
    }
    // Nine panes, numbered 0 to 8 as paneOfCommand returns them.
    for (int i = 0; i < 9; ++i) c.paneVisible[i] = isToolPaneInSight(i);
    c.miniViewLimit = m_miniViewLimit;
    c.miniViewCount = getMiniViewCount();
    // The test for an empty list has to come first, since front() on an empty vector is undefined.
    c.firstMiniViewVisible = !m_miniViews.empty() && m_miniViews.front()->isPaneVisible();
    c.someMiniViewHidden = std::any_of(m_miniViews.begin(), m_miniViews.end(),
                                       [](NaMiniView* m) { return !m->isPaneVisible(); });
    return c;
}

void Na3DViewManager::OnWorldInfo() {
    if (!m_document) return;
    CWorldInfoDlg dialog(window());
    // The text is put together once, before the dialog opens; exec then blocks until it is closed.
    dialog.setText(naSceneInformationText(*m_document));
    dialog.exec();
}

NaViewCommandState Na3DViewManager::commandState(unsigned id) const {
    // When set, this function replaces the whole answer: neither hasCommand nor the rules are
    // asked.
    if (commandStateSource) return commandStateSource(id);
    NaViewCommandState state;
    state.enabled = hasCommand(id);
    // The rule is evaluated only for a command that passed hasCommand, so it starts from an
    // enabled state, and a command that cannot run stays disabled whatever its rule says.
    if (state.enabled) onUpdateCommand(id, state);
    return state;
}

bool Na3DViewManager::onUpdateCommand(unsigned id, NaViewCommandState& state) const {
    const NaCommandRule* rule = NaCommandRules::find(id);
    // A command without a rule leaves the state as it was passed in, so commandState reports it
    // simply as enabled.
    if (!rule) return false;
    NaCommandRules::evaluate(*rule, commandContext(), state);
    return true;
}
