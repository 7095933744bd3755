#pragma once

// Registers the basic figure kinds (point, segment, triangle, polyline, light, height field,
// arc, text) with the shell: their property editors, the picks of the kinds the views do not
// know, the closed-line test of polylines and arcs, and the editing-light direction tool.
void registerBasicFigures();
