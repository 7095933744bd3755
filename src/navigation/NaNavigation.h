#pragma once

class Na3DViewManager;

// Plugs the navigation folder into the shell, once: every view manager the application makes
// gets the factories of the viewpoint, cursor and drawing-plane tools and of the mini views,
// and, inside the main frame, the angle panel, the control panel, the eye-position list and the
// coordinate-system list in their tool panes, the mini views of the camera panes the registry
// brings back and their saved states; the document's stop answers the drawing-plane grid command.
void registerNavigation();

// What the registration does on one view manager (tests that build a manager without the
// application call it themselves).
void setUpNavigation(Na3DViewManager& manager);
