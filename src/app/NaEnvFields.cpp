/*
 * Carries the environment settings between the preferences and a flat set of editable fields. The
 * way in copies values as they are; the way back brings several numbers into range, so a stored
 * value that is out of range stays visible until the fields are applied. The caller is expected to
 * ask validate first, since applyTo reports nothing and silently corrects.
 */
#include "app/NaEnvFields.h"

#include <algorithm>

NaEnvFields NaEnvFields::fromSettings(const NaAppSettings& s) {
    NaEnvFields f;
    f.autoSave = s.app.autoSave;
    f.autoSaveInterval = s.app.autoSaveInterval;
    f.autoSaveFileCount = s.app.autoSaveFileCount;
    // The index has only two meanings on the way back too: 0 is unlimited and any other value is
    // limited.
    f.historyIndex = s.document.historyUnlimited ? 0 : 1;
    f.historyCount = s.document.historyMax;
    f.controlPointSize = s.edit.controlPointSize;
    f.controlPointCube = s.app.controlPointCube;
    f.controlPointThisSide = s.app.controlPointThisSide;
    f.jointThisSide = s.app.jointThisSide;
    f.pointRect = s.app.pointRect;
    f.pointSize = s.app.pointSize;
    f.arcDivAngle = s.app.arcDivAngle;
    f.updateAfterMoving = s.app.updateAfterMoving;
    f.doubleBuffer = s.app.doubleBuffer;
    // Two triples share one array: cursor[1] is the centre's y and cursor[4] the size's y.
    for (int i = 0; i < 3; ++i) {
        f.cursor[i] = s.app.cursorCenter[i];
        f.cursor[3 + i] = s.app.cursorSize[i];
        f.drawingArea[i] = s.app.drawingAreaMin[i];
        f.drawingArea[3 + i] = s.app.drawingAreaMax[i];
    }
    f.selection = s.edit.selectionColor;
    f.partSelection = s.edit.partSelectionColor;
    f.controlPoint = s.edit.controlPointColor;
    f.selectedControlPoint = s.edit.selectedControlPointColor;
    f.renderingRange = s.edit.renderingRectColor;
    f.figureFrame = s.edit.figureFrameColor;
    f.axisX = s.app.axisColorX;
    f.axisY = s.app.axisColorY;
    f.axisZ = s.app.axisColorZ;
    f.joint = s.app.jointColor;
    f.animatedControlPoint = s.app.animatedControlPointColor;
    f.drawingPlane = s.app.drawingPlaneColor;
    f.miniViewCount = s.edit.miniViewCount;
    return f;
}

QString NaEnvFields::validate() const {
    if (controlPointSize < 1 || controlPointSize > NaSettingsRange::ControlPointSizeMax)
        return QStringLiteral("1 から 15 までの整数を入力してください。");
    return {};
}

// Writes into the given preferences in place, so settings that have no field here keep their
// values.
void NaEnvFields::applyTo(NaAppSettings& s) const {
    s.edit.controlPointColor = controlPoint;
    s.edit.selectedControlPointColor = selectedControlPoint;
    s.edit.selectionColor = selection;
    s.edit.partSelectionColor = partSelection;
    s.edit.figureFrameColor = figureFrame;
    s.edit.renderingRectColor = renderingRange;
    // Clamped even though validate refuses such a size, so the preference stays in range for a
    // caller that did not ask.
    s.edit.controlPointSize = std::clamp(controlPointSize, 1, NaSettingsRange::ControlPointSizeMax);
    s.edit.miniViewCount = std::clamp(miniViewCount, 1, NaSettingsRange::MiniViewMax);
    for (int i = 0; i < 3; ++i) {
        s.app.cursorCenter[i] = cursor[i];
        s.app.cursorSize[i] = cursor[3 + i];
        s.app.drawingAreaMin[i] = drawingArea[i];
        s.app.drawingAreaMax[i] = drawingArea[3 + i];
    }
    s.app.axisColorX = axisX;
    s.app.axisColorY = axisY;
    s.app.axisColorZ = axisZ;
    s.app.jointColor = joint;
    s.app.animatedControlPointColor = animatedControlPoint;
    s.app.drawingPlaneColor = drawingPlane;
    s.app.pointSize = std::clamp(pointSize, 1, NaSettingsRange::PointSizeMax);
    s.app.pointRect = pointRect;
    // Zero becomes 1, while a negative angle ends at 180 just like one above 179: -5 and 200 both
    // give 180, and 179 stays.
    s.app.arcDivAngle = arcDivAngle == 0                         ? 1
                        : (arcDivAngle > 179 || arcDivAngle < 0) ? 180
                                                                 : arcDivAngle;
    s.app.controlPointCube = controlPointCube;
    s.app.controlPointThisSide = controlPointThisSide;
    s.app.jointThisSide = jointThisSide;
    s.app.doubleBuffer = doubleBuffer;
    s.app.updateAfterMoving = updateAfterMoving;
    // The lower bound catches negative input as well as zero: -3 becomes 1.
    s.app.autoSaveInterval = std::max(1, autoSaveInterval);
    s.app.autoSave = autoSave;
    s.app.autoSaveFileCount = std::max(1, autoSaveFileCount);
    s.document.historyUnlimited = historyIndex == 0;
    // The count is stored even when the history is unlimited, so the number is still there when
    // the limit is chosen again.
    s.document.historyMax = std::max(1, historyCount);
}

// Relies on steps of one from a value in 1..10: 1 down gives 0 and returns 1, and 10 up gives 11
// and returns 10.
int NaEnvFields::stepMiniViewCount(int value, int delta) {
    const int v = value + delta;
    if (v == 0) return 1;
    if (v > 9 || v < 0) return 10;
    return v;
}
