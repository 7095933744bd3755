#pragma once

// Registers every folder above the shell (figure kinds, tools, commands, file formats, …) with
// it, as main() does before the application starts. Tests that start the whole application call
// it too. Later calls do nothing.
void registerAllModules();
