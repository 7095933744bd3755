#pragma once

class Na3DView;
class Na3DViewManager;
class CTalvixDoc;
class Na3DViewEyePosition;

// Steps the viewpoint tools and panes share.
namespace NaViewSteps {

// Sets the main view's angles through the manager (which repaints the main view and keeps the
// angle panes in step) and repaints `view` too, unless it is the main view that was repainted.
void setAnglesAndRedraw(Na3DViewManager& manager, Na3DView* view, double a0, double a1, double a2);

// The shorter side of the manager's area in pixels (a drag that long turns by half a turn).
double shorterSide(const Na3DViewManager& manager);

// Shows a saved viewpoint in the main view: the shared view box, its coordinate system (World
// when that system no longer exists), its camera and angles; then every view is repainted.
void applyEyePosition(Na3DViewManager& manager, const Na3DViewEyePosition& eye);

// Disables (or enables again) a command of the main frame that holds the manager; nothing
// happens outside a main frame.
void setCommandDisabled(Na3DViewManager& manager, unsigned id, bool disabled);

// Shows the 3D cursor when it is hidden (the views are redrawn).
void show3DCursor(Na3DViewManager& manager);

}  // namespace NaViewSteps
