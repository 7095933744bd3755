/*
 * Each setter stores its own flag and kind, then adjusts the other two flags to fit.
 */
#include "viewmanager/NaInputTargets.h"

namespace NaInputTargets {

void setOnFigure(Na3DView::InputOptions& o, bool on, int kind) {
    o.pickOnFigures = on;
    o.figurePointMode = kind;
    // If figures were the only target, switching them off turns the drawing plane on.
    if (on)
        o.pickAt3DCursor = false;
    else if (!o.pickOnDrawingPlane && !o.pickAt3DCursor)
        o.pickOnDrawingPlane = true;
}

void setOnDrawingPlane(Na3DView::InputOptions& o, bool on, int kind) {
    o.pickOnDrawingPlane = on;
    o.drawingPlanePointMode = kind;
    if (on)
        o.pickAt3DCursor = false;
    else if (!o.pickOnFigures && !o.pickAt3DCursor)
        o.pickOnFigures = true;
}

void setOnCursor(Na3DView::InputOptions& o, bool on, int kind) {
    o.pickAt3DCursor = on;
    o.cursorPointMode = kind;
    if (on) {
        o.pickOnFigures = false;
        o.pickOnDrawingPlane = false;
    } else if (!o.pickOnFigures && !o.pickOnDrawingPlane) {
        // With the cursor off and no other target left, input falls back to figures.
        o.pickOnFigures = true;
    }
}

}  // namespace NaInputTargets
