#pragma once

// Registers the mesh, polyline, line and height-map commands of the figure-editing menu with
// the shell: each command's handler (with its option dialog) at the document's stop of the
// command route, and the rule that enables its menu item. Called once by registerAllModules().
void registerMeshCommands();
