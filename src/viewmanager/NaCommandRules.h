#pragma once

#include <cstdint>
#include <span>

#include "document/NaFigureType.h"
#include "viewmanager/NaViewCommandState.h"

// The enabling and check-mark rules of the view manager's commands, as data. A rule reads only
// the snapshot below, so the table is tested without windows.

enum class NaEnableRule : uint8_t {
    Always,
    AnyShown,            // the document shows at least one figure
    ShownTypes,          // the document's list shows a figure of one of the types
    ShownTypesAnywhere,  // ... of the document's list or of a part definition
    HiddenTypesAnywhere,
    AnyHiddenAnywhere,  // some figure is hidden, in the list or in a part definition
    HiddenTypesInList,  // some figure of the types is hidden in the document's list
    HasTexture,         // the document's texture list is not empty
    BackgroundOrSky,    // the document has a background image or a sky image
    TextureListFlag,    // the document's texture-list command flag
    NotSynchronous,     // the manager draws through the drawing threads
    MainPerspective,    // the main view is in perspective
    FigureTarget,       // the main view's figure input target is on
    PlaneTarget,        // the main view's drawing-plane input target is on
    MiniViews,          // the mini-view rule (limit and visibility)
};

enum class NaCheckRule : uint8_t {
    None,
    Modes,         // marked while the tool mode is one of a, b, c (-1: unused)
    ToolPane,      // marked while tool pane a is visible
    RenderWindow,  // marked while the render window exists and is visible
    Flag,          // marked while the main-view flag a is on
    IntEquals,     // marked while the main-view value a equals b
    CursorTarget,  // marked while the 3D-cursor input target is on with kind a
    MiniViews,     // the mini-view rule
};

// Boolean options of the main view (and of the manager) that rules read.
enum NaViewFlag : int {
    kFlagWireframe,
    kFlagTextures,
    kFlagBackgroundImage,
    kFlagPerspective,
    kFlagLightFollowsView,
    kFlagBackFaces,
    kFlagAxes,
    kFlagCursor3D,
    kFlagDrawingPlane,
    kFlagFigureDirection,
    kFlagMetaballShapes,
    kFlagFixViewpoint,
    kFlagRenderRange,
    kFlagTransparency,
    kFlagSelectionHighlight,
    kFlagMultiThreaded,
    kFlagPlaneRotation,
    kFlagPlaneTarget,
    kFlagFigureTarget,
    kFlagFigureAndPlaneTarget,
    kFlagDistanceStep,
    kFlagAngleStep,
    kFlagCount
};

// Integer options of the main view that rules read.
enum NaViewValue : int {
    kValueTextureKind,
    kValueClipMode,
    kValueFigurePointKind,
    kValueGridKind,
    kValueMoveMode,
    kValueRotateMode,
    kValueCount
};

struct NaCommandRule {
    unsigned id;
    NaEnableRule enable;
    uint32_t types;  // bit t for figure type t
    NaCheckRule check;
    int a = -1, b = -1, c = -1;
};

// The state the rules read, gathered by the view manager when the framework asks.
struct NaCommandContext {
    int mode = 0;
    int shown[NaFigureTypeCount] = {};
    int hidden[NaFigureTypeCount] = {};
    int partShown[NaFigureTypeCount] = {};
    int partHidden[NaFigureTypeCount] = {};
    int shownTotal = 0;
    int hiddenTotal = 0;
    int hiddenPartTotal = 0;
    int textureCount = 0;
    bool hasBackgroundImage = false;
    bool hasSkyImage = false;
    bool textureListEnabled = true;
    bool synchronous = true;
    bool flags[kFlagCount] = {};
    int values[kValueCount] = {};
    bool cursorTarget = false;
    int cursorKind = 0;
    bool paneVisible[9] = {};
    bool renderWindowVisible = false;
    int miniViewLimit = 1;
    int miniViewCount = 0;
    bool firstMiniViewVisible = false;
    bool someMiniViewHidden = false;
};

namespace NaCommandRules {

std::span<const NaCommandRule> table();
// The rule of a command, or null when the view manager has no update rule for it.
const NaCommandRule* find(unsigned id);
// Applies a rule to the state.
void evaluate(const NaCommandRule& rule, const NaCommandContext& context,
              NaViewCommandState& state);
// The commands the view manager handles without an update rule (always enabled, never marked).
std::span<const unsigned> commandsWithoutRule();

}  // namespace NaCommandRules
