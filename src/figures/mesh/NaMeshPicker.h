#pragma once

#include "view/Na3DView.h"

// The triangle mesh's pick of the 3D point under the mouse, as the views call it for figure
// type 3: in centre mode the mean of the mesh's points; with the main view's wireframe display
// or the wireframe drawing method the nearest side within 3 pixels of the ray (element 1, the
// normal of the side's triangle); otherwise the nearest triangle the ray meets (element = its
// index, its normal), or in vertex mode that triangle's nearest corner. A mesh drawn as its box
// frame offers nothing but its centre.
bool pickTriangleMesh(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
                      Na3DViewFigureBase* figure, const Na3DSegment& ray,
                      Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot);
