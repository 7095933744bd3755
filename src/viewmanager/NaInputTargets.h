#pragma once

#include "view/Na3DView.h"

// The three point-input targets of a view (figures, drawing plane, 3D cursor) with the rules
// that keep them consistent: the cursor target excludes the other two, the figure and plane
// targets may both be on, and the three are never all off. A kind is stored with its flag, also
// when the flag goes off.
namespace NaInputTargets {

void setOnFigure(Na3DView::InputOptions& o, bool on, int kind);
void setOnDrawingPlane(Na3DView::InputOptions& o, bool on, int kind);
void setOnCursor(Na3DView::InputOptions& o, bool on, int kind);

}  // namespace NaInputTargets
