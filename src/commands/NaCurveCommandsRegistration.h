#pragma once

// Registers the commands of the curve and surface menu with the shell: each command's handler
// (with its option dialog) at the document's stop of the command route, and the rule that
// enables its menu item from the shown figure kinds. Called once by registerAllModules().
void registerCurveCommands();
