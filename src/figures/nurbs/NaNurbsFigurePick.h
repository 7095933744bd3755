#pragma once

class Na3DPoint;
class Na3DSegment;
class Na3DView;
class Na3DViewFigureBase;
class Get3DPointByMouse_oneFigure_GetSpotSize_Normal;

// The picks of the point under the mouse on NURBS figures, in the form the views register.
//
// Curves are hit within the spot size (3 pixels) of the curve point nearest to the ray;
// surfaces where the ray crosses the untrimmed surface (trims are not consulted, so a hole
// still answers the surface behind it), nearest crossing first. In the nearest-vertex mode the
// point snaps to the nearest control point while the figure draws its polygon or net; in the
// centre mode the figure answers the mean of its control points.
namespace NaNurbsFigurePick {

bool pickCurve(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
               Na3DViewFigureBase* figure, const Na3DSegment& ray,
               Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot);
bool pickSurface(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
                 Na3DViewFigureBase* figure, const Na3DSegment& ray,
                 Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot);

}  // namespace NaNurbsFigurePick
