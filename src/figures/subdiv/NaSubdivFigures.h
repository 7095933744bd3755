#pragma once

// Registers the subdivision-surface family with the shell: its property editor, its document
// commands with their enabling rules, its tools (modes 67, 68, 69) and its pick of the 3D point
// under the mouse.
void registerSubdivFigures();

// The pick of the 3D point under the mouse on a subdivision surface: the nearest crossing of the
// ray with its display triangles (normal interpolated from the corners), snapped to the nearest
// control vertex in vertex mode while the control polygon shows, or the control vertices' mean in
// centre mode.
class Na3DView;
class Na3DViewFigureBase;
class Na3DSegment;
class Na3DPoint;
bool naPickSubdivSurface(int pointMode, Na3DPoint& point, Na3DPoint& normal, int& element,
                         Na3DViewFigureBase* figure, const Na3DSegment& ray);
