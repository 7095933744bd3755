#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/NaRenderPrefs.h"

// Every persistent preference of the application, with its default. Each group names the object
// that owns and applies the values at run time (the application, the view manager with its views,
// the document, the render window); those owners read their group when the settings are loaded
// and write it back before the settings are saved (NaSettingsOwner). Colours are 0x00BBGGRR.
struct NaSettingsPoint {
    double x = 0, y = 0, z = 0;
    bool operator==(const NaSettingsPoint&) const = default;
};

inline constexpr std::uint32_t naRGB(int r, int g, int b) {
    return static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
           (static_cast<std::uint32_t>(b & 0xFF) << 16);
}

// Display preferences, owned by the view manager and its views (element DrawingSetting).
struct NaDisplaySettings {
    bool drawBackFace = true;
    bool wireFrame = false;
    bool drawFigureDirection = false;
    bool drawTransparency = true;
    bool drawTexture = true;
    float backgroundColor[3] = {0, 0, 0};  // clear colour, 0..1
    bool drawBackgroundImage = false;
    bool fitBackgroundImage = true;
    bool drawCoordSystem = true;
    bool draw3DCursor = true;
    bool drawDrawingPlane = true;
    bool perspective = false;
    double perspectiveAngle = 20;
    int viewMode = 4;  // layout 1 (one view) or 4 (four views); not reset
    bool drawRenderingRect = false;
    bool fixCurrentEyePosition = false;
    bool showImplicitSurface = true;
    bool drawSelection = true;
    bool operator==(const NaDisplaySettings&) const = default;
};

// Editing preferences of the views (element EditSetting, view part).
struct NaViewEditSettings {
    int moveMode = 0;  // 0..15
    NaSettingsPoint moveIndicateDirection{0, 0, 1};
    NaSettingsPoint pivotStart{0, 0, 0};
    NaSettingsPoint pivotEnd{0, 0, 10};
    NaSettingsPoint pivotPoint{0, 0, 0};
    bool restrictLength = false;
    double restrictLengthValue = 1.0;
    int rotateMode = 5;  // 0..13
    NaSettingsPoint rotateIndicateDirection{0, 0, 1};
    bool restrictAngle = false;
    double restrictAngleValue = 15.0;
    bool positionOnFigure = true;
    int positionOnFigureOption = 0;
    bool positionOnPlane = true;
    int positionOnPlaneOption = 0;
    bool positionOnCursor = false;
    int positionOnCursorOption = 1;
    double gridSize = 5.0;
    int gridNumber = 80;
    bool editLightRotation = false;
    double editLightRotateY = -45;
    double editLightRotateZ = 0;
    bool synchronousDrawing = true;
    int elementsPerPass = 3000;
    int controlPointSize = 8;  // 1..15
    int miniViewCount = 5;     // 1..10
    // View colours.
    std::uint32_t selectionColor = naRGB(0, 128, 255);
    std::uint32_t partSelectionColor = naRGB(255, 0, 0);
    std::uint32_t controlPointColor = naRGB(255, 0, 0);
    std::uint32_t selectedControlPointColor = naRGB(255, 255, 0);
    std::uint32_t figureFrameColor = naRGB(255, 128, 0);
    std::uint32_t renderingRectColor = naRGB(255, 0, 0);
    bool operator==(const NaViewEditSettings&) const = default;
};

// Preferences the application object holds itself.
struct NaApplicationPrefs {
    int pointSize = 5;  // 1..20
    bool pointRect = false;
    int arcDivAngle = 10;  // 1..180
    bool controlPointCube = false;
    bool controlPointThisSide = false;
    bool jointThisSide = true;
    bool doubleBuffer = true;  // not reset; set at start-up
    bool updateAfterMoving = true;
    float cursorCenter[3] = {0, 0, 0};
    float cursorSize[3] = {20, 20, 20};
    float drawingAreaMin[3] = {-20, -20, -20};
    float drawingAreaMax[3] = {20, 20, 20};
    bool autoSave = true;
    int autoSaveInterval = 15;  // minutes, 1..
    int autoSaveFileCount = 5;  // 1..
    std::uint32_t axisColorX = naRGB(200, 0, 0);
    std::uint32_t axisColorY = naRGB(0, 100, 0);
    std::uint32_t axisColorZ = naRGB(0, 0, 180);
    std::uint32_t lightAxisColor[3] = {0x9696FF, 0x96FF96, 0xFF9696};
    std::uint32_t jointColor = naRGB(200, 200, 0);
    std::uint32_t animatedControlPointColor = naRGB(255, 0, 255);
    std::uint32_t drawingPlaneColor = naRGB(70, 70, 70);
    bool operator==(const NaApplicationPrefs&) const = default;
};

// Preferences of the document.
struct NaDocumentPrefs {
    bool phongShading = true;
    bool specular = true;
    double voxelSize = 2.0;  // at least 0.001
    bool historyUnlimited = true;
    int historyMax = 20;  // 1..
    bool savePreview = true;
    bool operator==(const NaDocumentPrefs&) const = default;
};

// Window and pane states (no defaults of their own: they keep the start-up state until a file
// provides them).
struct NaWindowStates {
    bool renderWindowShown = false;
    bool renderWindowMaximized = false;
    bool hasRenderWindowRect = false;
    int renderLeft = 0, renderTop = 0, renderRight = 320, renderBottom = 240;
    bool materialListPreview = true;
    bool setupMaterialExpanded = false;
    bool fullAnimationExpanded = true;
    bool operator==(const NaWindowStates&) const = default;
};

// The state of one mini 3D view (camera pane), kept in the file by pane identifier.
struct NaCameraWindowState {
    int paneId = 0;  // control identifier of the camera pane
    double eyeDirection[3] = {0, 0, 0};
    bool wireFrame = false;
    bool drawSelection = true;
    bool perspective = false;
    bool operator==(const NaCameraWindowState&) const = default;
};

struct NaAppSettings {
    NaDisplaySettings display;
    NaViewEditSettings edit;
    NaApplicationPrefs app;
    NaDocumentPrefs document;
    NaRenderPrefs render;
    NaWindowStates windows;
    std::vector<NaCameraWindowState> cameraWindows;

    // Gives every preference its default. The layout, the double-buffer flag, the
    // normal-direct-illumination flag, window states and mini views keep their values.
    // `processorCount` becomes the render thread count.
    void resetToDefaults(int processorCount);

    bool operator==(const NaAppSettings&) const = default;
};

// Value ranges every reader and dialog clamps to.
namespace NaSettingsRange {
inline constexpr int MoveModeMax = 15;
inline constexpr int RotateModeMax = 13;
inline constexpr int ControlPointSizeMax = 15;
inline constexpr int PointSizeMax = 20;
inline constexpr int MiniViewMax = 10;
inline constexpr int ThreadNumMax = 256;

// Clamps v into lo..hi.
int clampInt(int v, int lo, int hi);
// The arc division angle rule: 0 and below become 1, above 180 become 180.
int clampArcAngle(int v);
}  // namespace NaSettingsRange
