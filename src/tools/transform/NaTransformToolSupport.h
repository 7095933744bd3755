#pragma once

#include <QPoint>

class Na3DPoint;
class Na3DView;
class NaToolDialog;

// The 3D point under a window point of a view, with the view's snapping; false when there is
// none.
bool naPick3DPoint(Na3DView* view, const QPoint& point, Na3DPoint& p);

// Takes a tool's modeless panel off the screen as its tool ends: its OK and Cancel no longer
// reach the tool, and it is deleted once the events in hand are done.
void naClosePanel(NaToolDialog* panel);
