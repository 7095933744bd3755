#pragma once

// The commands of the 曲線/曲面 menu on NURBS curves and surfaces and the conversions into and out
// of them. Each runs on the document's selection through the command frame (NaCommandFrame.h)
// and files at most one undo step; `ask` stands for the option dialog (false: Cancel), and gets
// the options as the command proposes them.
//
//   33075 curveFromPolyLines   33079 polyLinesFromCurves   33080 meshesFromSurfaces
//   33086 addCreases           33088 removeCreases         33093 joinCurveFigures
//   33100 surfaceBetweenTwoCurves                          33102 surfaceInsideFourCurves
//   33095 flipSurfacesV        33098 flipSurfacesH         33094 swapSurfacesUV
//   33139 makeUniform          33099 makeBoundaryCurves    33096 detachPieces
//   33167 smoothCreases        33140 offsetCurves2D
//   33162 roundCurvesAndSurfaces                           33166 chamferCurvesAndSurfaces
//   33097 joinSurfaceFigures   33113 extrudeSurfaceEdgeFigures 33141 offsetSurfaces
//   33108 collapseToPoint      33114 flattenCurvesAndSurfaces

#include <functional>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "nurbs/Na3DNurbsCurve.h"

class CTalvixDoc;
class NaCornerConstruction;
class Na3DNurbsCurve;
class Na3DNurbsSurface;
class NaPolyLine;
class NaTPolyMesh;

namespace NaCurveCommands {

template <class Options>
using Ask = std::function<bool(Options&)>;

inline constexpr unsigned kCurveFromPolyLine = 33075;
inline constexpr unsigned kPolyLineFromCurve = 33079;
inline constexpr unsigned kMeshFromSurface = 33080;
inline constexpr unsigned kAddCrease = 33086;
inline constexpr unsigned kRemoveCrease = 33088;
inline constexpr unsigned kJoinCurves = 33093;
inline constexpr unsigned kSurfaceBetweenCurves = 33100;
inline constexpr unsigned kSurfaceInsideCurves = 33102;
inline constexpr unsigned kFlipSurfaceV = 33095;
inline constexpr unsigned kFlipSurfaceH = 33098;
inline constexpr unsigned kSwapSurfaceUV = 33094;
inline constexpr unsigned kMakeUniform = 33139;
inline constexpr unsigned kBoundaryCurves = 33099;
inline constexpr unsigned kDetach = 33096;
inline constexpr unsigned kSmoothCreases = 33167;
inline constexpr unsigned kOffsetCurves2D = 33140;
inline constexpr unsigned kRoundCorners = 33162;
inline constexpr unsigned kCutCorners = 33166;
inline constexpr unsigned kJoinSurfaces = 33097;
inline constexpr unsigned kExtrudeSurfaceEdges = 33113;
inline constexpr unsigned kOffsetSurfaces = 33141;
inline constexpr unsigned kCollapse = 33108;
inline constexpr unsigned kFlatten = 33114;

// ---- availability -----------------------------------------------------------------------------

// Which shown figure kinds enable an item of the curve and surface menu. The selection plays no
// part: the command asks for its own when it runs.
enum class NaCurveMenuRule { PolyLines, Curves, Surfaces, CurvesOrSurfaces };
struct NaCurveMenuItem {
    unsigned id;
    NaCurveMenuRule rule;
};
const std::vector<NaCurveMenuItem>& curveMenuItems();
// True with `enabled` set from the shown-figure counts per type (23 entries) when `id` is an
// item of the table; false for any other id.
bool curveCommandEnabled(unsigned id, const int* shownPerType, bool& enabled);

// ---- curves from polylines, segments and arcs
// ----------------------------------------------------

struct NaCurveFromPLineOptions {
    // 0 the vertices are the control points, 1 through the vertices, 2 of exactly the
    // polyline's shape, 3 through the vertices within `tolerance`.
    int mode = 0;
    double tolerance = 1.0;
};

// "ポリラインから曲線の作成". The dialog is asked only when a polyline is selected; its tolerance
// comes proposed as 0.05 of the largest extent of the selected polylines.
void curveFromPolyLines(CTalvixDoc& doc, const Ask<NaCurveFromPLineOptions>& ask);

// The cubic of one chain of polyline vertices (in the direction of its segments) by the mode;
// false, `curve` untouched, when the mode cannot make one.
bool curveFromChain(Na3DNurbsCurve& curve, const std::vector<Na3DPoint>& vertices, bool closed,
                    const NaCurveFromPLineOptions& options);
// The straight cubic from a to b.
Na3DNurbsCurve curveFromSegment(const Na3DPoint& a, const Na3DPoint& b);
// The vertices of every connected chain of a polyline, each with its closed flag.
void polyLineChains(std::vector<std::vector<Na3DPoint>>& chains, std::vector<bool>& closed,
                    const NaPolyLine& polyline);

// ---- polylines from curves, meshes from surfaces
// --------------------------------------------------

struct NaCurveDivisionOptions {
    int divisions = 10;
};
struct NaSurfaceDivisionOptions {
    int divisionsU = 8;
    int divisionsV = 8;
};

// "曲線からポリラインの作成".
void polyLinesFromCurves(CTalvixDoc& doc, const Ask<NaCurveDivisionOptions>& ask);
// "曲面から三角形メッシュの作成".
void meshesFromSurfaces(CTalvixDoc& doc, const Ask<NaSurfaceDivisionOptions>& ask);

// The curve sampled at `divisions` points per knot span, from the start of its range to its end.
// Samples whose evaluation fails are left out, never filled in.
std::vector<Na3DPoint> sampleCurve(const Na3DNurbsCurve& curve, int divisions);
// The parameters of one direction of a surface (1 = u) sampled `divisions` times per knot span.
std::vector<double> surfaceSamples(const Na3DNurbsSurface& surface, int dir, int divisions);

// ---- creases
// ---------------------------------------------------------------------------------------

// "折り目を付ける" and "折り目解除" at the partly selected break points and break lines of curves
// and surfaces; one step each, filed even when nothing changed.
void addCreases(CTalvixDoc& doc);
void removeCreases(CTalvixDoc& doc);

// ---- joins
// ------------------------------------------------------------------------------------------

// "曲線の連結": the first two open curves of the list with a selected end break point, joined at
// those ends.
void joinCurveFigures(CTalvixDoc& doc);
// The curve through A and B joined at the chosen ends (true: the start), of degree at least 3:
// spliced where the end control points are equal, bridged by one Bézier span that leaves each
// curve along its last leg otherwise. False, `joined` untouched, for closed or empty curves.
bool joinCurves(Na3DNurbsCurve& joined, const Na3DNurbsCurve& a, bool startOfA,
                const Na3DNurbsCurve& b, bool startOfB);

// The bridge between an end E (its leg from P) and a start G (its leg towards Q) at `degree`:
// handles E and G moved along their legs by half the gap, the points between them evenly on the
// line between the handles (homogeneous, weights included). Appends `degree` - 1 points.
void appendBridge(std::vector<Na3DHPoint>& out, const Na3DHPoint& p, const Na3DHPoint& e,
                  const Na3DHPoint& g, const Na3DHPoint& q, int degree);

// ---- surfaces from curves
// ---------------------------------------------------------------------------

// "二つの曲線の間に曲面を作成" (the first two selected curves; the largest degree of all selected
// ones) and "四つの曲線の内部に曲面を作成" (exactly four open curves meeting end to end). The
// curves stay; one new surface figure.
void surfaceBetweenTwoCurves(CTalvixDoc& doc);
void surfaceInsideFourCurves(CTalvixDoc& doc);
// The ruled surface between two curves raised to `degree` in u, cubic across; a closed curve
// paired with an open one is cut open at its seam first.
bool ruledSurface(Na3DNurbsSurface& out, const Na3DNurbsCurve& a, const Na3DNurbsCurve& b,
                  int degree);
// A closed curve replaced by the open curve of the same shape starting at its seam.
bool openClosedCurveForRuling(Na3DNurbsCurve& curve);
// The Coons patch of four open curves, taken in any order and direction; false when they do not
// close a chain.
bool coonsSurface(Na3DNurbsSurface& out, std::vector<Na3DNurbsCurve> curves);

// ---- directions and uniform spacing
// ------------------------------------------------------------------

// "曲面縦反転", "曲面横反転", "曲面の方向交換": the shape stays, the parametrisation changes.
void flipSurfacesV(CTalvixDoc& doc);
void flipSurfacesH(CTalvixDoc& doc);
void swapSurfacesUV(CTalvixDoc& doc);

// The directions of surfaces that "等間隔にする" respaces (curves are always respaced).
struct NaUniformOptions {
    bool u = true;
    bool v = true;
};
// "曲線・曲面を等間隔にする": every real span between break points gets the same parameter
// length, the control points stay. The dialog is asked only when surfaces are selected.
void makeUniform(CTalvixDoc& doc, const Ask<NaUniformOptions>& ask);
// The respaced knot vector of one curve or surface direction with `breakCount` break points;
// false, `out` untouched, when it has no real span.
bool uniformKnots(std::vector<double>& out, const std::vector<double>& knots, int degree,
                  bool closed, int breakCount);

// ---- boundary curves
// -------------------------------------------------------------------------------

// "境界曲線の作成": curves along the edges of the open directions of every selected surface
// (hidden ones too), or copies of a trimmed surface's trim curves. The surfaces stay.
void makeBoundaryCurves(CTalvixDoc& doc);
// The edge curves of an untrimmed surface: u start, u end (when u is open), v start, v end.
std::vector<Na3DNurbsCurve> boundaryCurves(const Na3DNurbsSurface& surface);

// ---- detach
// -----------------------------------------------------------------------------------------

// "切り離す": every curve and surface with selected break points or lines replaced by its pieces
// (surfaces u piece by u piece, each with its v pieces), textures carried on without a jump.
void detachPieces(CTalvixDoc& doc);

// ---- smoothing creases
// ------------------------------------------------------------------------------

// "折り目を滑らかにする": at every selected crease of a curve of degree 3 or more, or of a surface,
// the corner's two neighbours are turned onto one straight line through it (knots unchanged).
void smoothCreases(CTalvixDoc& doc);
// One corner: a and b turned about the corner, each keeping its distance and weight; false when
// they are already in line or one coincides with the corner.
bool smoothCorner(Na3DHPoint& a, const Na3DHPoint& corner, Na3DHPoint& b);

// ---- control-point 2D offset
// ------------------------------------------------------------------------

struct NaCurveOffsetOptions {
    double distance = 0.0;
};
// "曲線の制御点オフセット": a new curve for every selected planar curve, its control polygon's
// edges moved by the distance within the curve's plane.
void offsetCurves2D(CTalvixDoc& doc, const Ask<NaCurveOffsetOptions>& ask);
// The unit normal of the plane of a curve's control polygon (the user coordinate system's axes
// decide for straight polygons), turned so that most components are not negative; false when
// the polygon is not planar.
bool curvePlaneNormal(Na3DPoint& normal, const Na3DNurbsCurve& curve, const Na3DPoint& xAxis,
                      const Na3DPoint& yAxis, const Na3DPoint& zAxis);
// The curve with its control polygon's edges moved by d towards (edge x N).
Na3DNurbsCurve offsetControlPoints(const Na3DNurbsCurve& curve, const Na3DPoint& normal, double d);

// ---- rounding and chamfering
// ------------------------------------------------------------------------------

// The radius of the rounding ("距離：", 1 at first) or the distance of the chamfer.
struct NaCornerOptions {
    float distance = 1.0f;
};
// Empty when the dialog may close with OK, else its message.
std::wstring checkRoundOptions(const NaCornerOptions& o);
std::wstring checkChamferOptions(const NaCornerOptions& o);

// "曲線、曲面の丸み付け" and "曲線、曲面の面取り" at the selected break points of curves (of degree
// 2 or more for the rounding) and break lines of surfaces anywhere in the list, hidden ones too;
// one bone-bound curve or surface refuses the command. The selections are cleared.
void roundCurvesAndSurfaces(CTalvixDoc& doc, const Ask<NaCornerOptions>& ask);
void chamferCurvesAndSurfaces(CTalvixDoc& doc, const Ask<NaCornerOptions>& ask);
// The curve with `how`'s corner span at every selected break point (one bit per break point);
// the legs beside each corner become straight. False, `out` untouched, when the curve's degree
// is too low for `how` or no corner is selected.
bool rebuildCurveCorners(Na3DNurbsCurve& out, const Na3DNurbsCurve& curve,
                         const std::vector<bool>& selection, const NaCornerConstruction& how);
// The same along the selected break lines of a surface (u lines then v lines), every row of the
// direction alike, u first. Rows next to a crease of the other direction keep the crease
// straight beside the corner span.
bool rebuildSurfaceCorners(Na3DNurbsSurface& out, const Na3DNurbsSurface& surface,
                           const std::vector<bool>& selection, const NaCornerConstruction& how);

// ---- surface edges
// ---------------------------------------------------------------------------------------

// The four boundary edges of a surface.
inline constexpr int kSurfaceEdgeUMin = 0;
inline constexpr int kSurfaceEdgeUMax = 1;
inline constexpr int kSurfaceEdgeVMin = 2;
inline constexpr int kSurfaceEdgeVMax = 3;

// "曲面の連結": the first two surfaces of the selection with a selected boundary line of an open
// direction (the second one's along direction closed like the first one's), joined there.
void joinSurfaceFigures(CTalvixDoc& doc);
// The surface running from A into B across the chosen edges: A's edge turned to its u maximum,
// B's to its u minimum, u degree at least 3, common v knots; spliced where the edges coincide
// point by point, bridged by one span that leaves each surface along its last leg otherwise.
// False, `joined` untouched, when the edges cannot be joined (a closed u direction left, v
// directions that do not match).
bool joinSurfaces(Na3DNurbsSurface& joined, const Na3DNurbsSurface& a, int edgeA,
                  const Na3DNurbsSurface& b, int edgeB);

// "曲面の縁の押し出し": the inward and upward distances.
struct NaEdgeExtrusionOptions {
    double inward = 0.0;
    double upward = 0.0;
};
// Every selected boundary edge of an open direction grows a strip one knot span wide, its outer
// line the edge moved inwards (towards the edge's centre) and upwards (along the normal of the
// edge polygon).
void extrudeSurfaceEdgeFigures(CTalvixDoc& doc, const Ask<NaEdgeExtrusionOptions>& ask);
// The edges of `edgeMask` (1 u minimum, 2 u maximum, 4 v minimum, 8 v maximum) extruded in that
// order. False, `out` untouched, for an empty surface or mask.
bool extrudeSurfaceEdges(Na3DNurbsSurface& out, const Na3DNurbsSurface& surface, int edgeMask,
                         double inward, double upward);
// The centre of the points and the unit normal of their polygon (zero when it has none); false
// for no points.
bool edgeCentreAndNormal(Na3DPoint& centre, Na3DPoint& normal, const std::vector<Na3DPoint>& points);

// ---- surface offset
// ---------------------------------------------------------------------------------------

// "曲面の制御点オフセット": a copy of every selected surface figure whose control net lies the
// distance away (the shared 2D offset dialog's distance).
void offsetSurfaces(CTalvixDoc& doc, const Ask<NaCurveOffsetOptions>& ask);
// The net's new positions in net order: each facet moved along its normal (oriented like u x v),
// each control point where the moved edge lines through it cross.
std::vector<Na3DPoint> offsetControlNet(const Na3DNurbsSurface& surface, double distance);

// ---- collapse and flatten
// ---------------------------------------------------------------------------------

// "一点に集める": the selected break points of each curve meet at one point, each selected break
// line of a surface shrinks to a point. "曲線、曲面を平らにする": the stretch between neighbouring
// selected break points (lines) becomes straight. Both look at the whole list, hidden figures
// included.
void collapseToPoint(CTalvixDoc& doc);
void flattenCurvesAndSurfaces(CTalvixDoc& doc);
// The kernels on one curve or surface (selection bits per break point or line). False, `out`
// untouched, when nothing could be gathered or the result is not valid.
bool collapseCurve(Na3DNurbsCurve& out, const Na3DNurbsCurve& curve,
                   const std::vector<bool>& selection);
bool flattenCurve(Na3DNurbsCurve& out, const Na3DNurbsCurve& curve,
                  const std::vector<bool>& selection);
bool collapseOrFlattenSurface(Na3DNurbsSurface& out, const Na3DNurbsSurface& surface,
                              const std::vector<bool>& uSelection,
                              const std::vector<bool>& vSelection, bool flatten);

}  // namespace NaCurveCommands
