#pragma once

// Registers the triangle-mesh figure with the shell: its property entry, its pick of the 3D
// point under the mouse, and the texture channel it draws (the main view's). Called once by
// registerFigureKinds.
void registerMeshFigures();
