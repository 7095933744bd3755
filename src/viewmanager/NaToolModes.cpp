/*
 * Describes each tool mode by its handler, start command and two flags in one constant table, and
 * answers lookups from it. Lookups by mode use a binary search, so the rows must stay in ascending
 * order of mode. Lookups by command scan the rows one after another. A number or command that is
 * not in the table gives null, false or -1.
 */
#include "viewmanager/NaToolModes.h"

#include <algorithm>

namespace {

// mode, handler, start command, resumable, toggles
constexpr NaToolModeInfo kModes[] = {
    {0, "NaNormalHandler", 32899, true, false},
    {1, "NaViewpointExRdHandler", 32784, true, true},
    {2, "NaExRdWithDragHandler", 32892, true, true},
    {3, "NaExpandBySphereHandler", 33602, false, true},
    {4, "NaSelectionHandler", 32789, true, true},
    {5, "NaViewpointMoveHandler", 32788, false, true},
    {8, "NaWalkThroughHandler", 32974, true, false},
    {9, "NaWAnimationHandler", 33052, false, true},
    {10, "NaSetPerspectiveHandler", 33047, false, true},
    {11, "NaObjectMoveHandler", 32819, false, true},
    {14, "NaSetViewpointWithPosAndVHandler", 32977, true, true},
    {15, "NaMoveObjectsByTwoPointsHandler", 32964, false, true},
    {16, "NaRotObjectsBy3PointsHandler", 33186, false, true},
    {17, "NaObjectExRdHandler", 32837, false, true},
    {18, "NaAddPointHandler", 32820, false, true},
    {19, "NaAddSegmentHandler", 32823, false, true},
    {20, "NaAddTriangleHandler", 32825, false, true},
    {21, "NaAddPolyLineHandler", 32871, false, true},
    {22, "NaAddTPolyMeshHandler", 33203, false, true},
    {23, "NaAddTextInteractiveHandler", 33634, false, true},
    {24, "NaAddArcHandler", 33214, false, true},
    {25, "NaSetDrawingPlaneHandler", 32826, true, true},
    {26, "NaLightDirectionHandler", 32839, true, true},
    {27, "NaMoveCPointHandler", 32844, false, true},
    {28, "NaSetViewpointPosHandler", 32890, true, true},
    {29, "NaSetTextureHandler", 32900, false, true},
    {30, "NaFigureReproduceHandler", 33106, false, true},
    {31, "NaPathCopyHandler", 33137, false, true},
    {32, "NaCopyToVertexHandler", 33145, false, true},
    {33, "NaFFDHandler", 32903, false, true},
    {34, "NaTwistHandler", 33032, false, true},
    {35, "NaBendHandler", 33033, false, true},
    {36, "NaTaperHandler", 33036, false, true},
    {37, "NaWringHandler", 33063, false, true},
    {38, "NaShearHandler", 33038, false, true},
    {39, "NaCrushHandler", 33039, false, true},
    {40, "NaPinchHandler", 33040, false, true},
    {41, "NaMove3DCursorHandler", 32906, true, true},
    {42, "NaExRd3DCursorHandler", 32923, true, true},
    {43, "NaSet3DCursorPositionHandler", 32939, true, true},
    {44, "NaSet3DCursorPositionByTwoPointsHandler", 32940, true, true},
    {45, "NaSet3DCursorOnDrawingPlaneHandler", 33050, true, true},
    {46, "NaFigurePartSelHandler", 33017, true, true},
    {47, "NaPolygonReductionHandler", 32925, false, true},
    {48, "NaGiveThicknessHandler", 32949, false, false},
    {49, "NaPushPartHandler", 32950, false, false},
    {50, "NaEdgeCutHandler", 33152, false, true},
    {51, "NaEdgeFlipHandler", 33217, false, true},
    {52, "NaMakeCPathFromPLineHandler", 33051, false, true},
    {53, "NaI3DVByMouseAPivotHandler", 32926, true, true},
    {54, "NaI3DVByMouseAPointHandler", 32927, true, true},
    {55, "NaI3DVByMouseIndicateHandler", 32928, true, true},
    {56, "NaRotateByMouseIndicateHandler", 32934, true, true},
    {57, "NaSweepHandler", 32991, false, true},
    {58, "NaLoftHandler", 33126, false, true},
    {59, "NaMeasurePositionHandler", 33005, true, true},
    {60, "NaMeasureLengthHandler", 33006, true, true},
    {61, "NaMeasureAngleHandler", 33062, true, true},
    {62, "Na3DPaintHandler", 33007, false, true},
    {63, "NaCutHandler", 33056, false, true},
    {64, "NaLinearSweepHandler", 33084, false, true},
    {65, "NaRevolutionHandler", 33083, false, true},
    {66, "NaExtendLinesHandler", 33213, false, true},
    {67, "NaDivideSDivSurfFaceHandler", 33173, false, true},
    {68, "NaSetupSDivSurfCreaseHandler", 33592, false, true},
    {69, "NaSetupSDivSurfCuspHandler", 33181, false, true},
    {70, "NaSetJointParamHandler", 0, false, false},
    {71, "NaSetMovePathJointParamHandler", 0, false, false},
    {72, "NaMoveJointHandler", 0, false, false},
    {73, "NaInverseKinematicsHandler", 33209, false, true},
    {74, "NaMoveCPointHandler", 33236, false, true},
    {75, "NaFFDHandler", 33613, false, true},
    {76, "NaTwistHandler", 33605, false, true},
    {77, "NaBendHandler", 33610, false, true},
    {78, "NaTaperHandler", 33606, false, true},
    {79, "NaWringHandler", 33607, false, true},
    {80, "NaShearHandler", 33609, false, true},
    {81, "NaCrushHandler", 33608, false, true},
    {82, "NaPinchHandler", 33611, false, true},
    {83, "NaAddUserCoordSystemHandler", 33555, false, true},
    {85, "NaSelectionBeforeCommandHandler", 0, false, false},
};

}  // namespace

namespace NaToolModes {

// The span refers to the static array, so it and pointers to its rows stay valid for the whole
// run.
std::span<const NaToolModeInfo> table() {
    return kModes;
}

// find(6) stops at the row of mode 8, the first not below 6, and returns null because 8 is not 6.
// find(86) runs past the last row and returns null as well.
const NaToolModeInfo* find(int mode) {
    // The numbers have gaps, so a mode cannot serve as an index: mode 8 sits at index 6. A new row
    // has to go in at its sorted place, or the search can miss modes that are in the table.
    const auto it = std::lower_bound(std::begin(kModes), std::end(kModes), mode,
                                     [](const NaToolModeInfo& r, int m) { return r.mode < m; });
    // The end test must come first, since the end iterator may not be dereferenced. A negative
    // mode stops at the first row and fails the second test.
    if (it == std::end(kModes) || it->mode != mode) return nullptr;
    return &*it;
}

// False has two meanings here: mode 84 has no row, while mode 3 has one whose flag is false. A
// caller that must tell them apart needs find.
bool isResumable(int mode) {
    const NaToolModeInfo* r = find(mode);
    return r && r->resumable;
}

int modeOfStartCommand(unsigned command) {
    // Rows 70, 71, 72 and 85 hold 0 for having no start command. Without this test, command 0
    // would match the first of them and return 70.
    if (command == 0) return -1;
    // The commands do not rise with the modes (mode 0 has 32899, mode 1 has 32784), so a binary
    // search would not work. The first match wins, so a command entered in two rows would never
    // give the later one. Handler names do repeat: NaFFDHandler serves 33 and 75, told apart by
    // commands 32903 and 33613.
    for (const NaToolModeInfo& r : kModes)
        if (r.startCommand == command) return r.mode;
    // 0 would not do as the failure value, because it is the mode of the default tool.
    return -1;
}

}  // namespace NaToolModes
