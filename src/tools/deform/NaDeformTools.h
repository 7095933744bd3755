#pragma once

// Registers the deformation tools with every view manager the application creates: the seven
// global deformations (twist, bend, taper, wring, shear, crush, pinch) with their axis dialogs
// as start preparations, and the lattice deformation with its counts dialog. Later calls do
// nothing.
void registerDeformTools();
