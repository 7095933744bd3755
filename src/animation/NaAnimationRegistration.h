#pragma once

// Registers the camera-path commands, the camera-path tools, the walk-through tools and the
// key-frame animation window with the shell. Called once by registerAllModules(); later calls do
// nothing.
void registerAnimation();
