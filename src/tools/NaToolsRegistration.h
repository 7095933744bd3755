#pragma once

// Registers the add-figure family with the shell: the document's add commands with their modal
// dialogs, and the interactive add tools (point, segment, triangle, polyline, triangle mesh,
// text, arc and circle, user coordinate system) as tool factories of every view manager.
// Later calls do nothing.
void registerAddTools();
