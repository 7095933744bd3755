#pragma once

// Registers the NURBS curve and surface figures with the shell: their property entries behind
// "属性..." and their picks of the 3D point under the mouse. Called once from
// registerFigureKinds().
void registerNurbsFigures();
