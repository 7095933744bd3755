#pragma once

// Registers the camera-path figure with the shell: its property editor. Called once by
// registerFigureKinds().
void registerCameraFigures();
