#pragma once

// The commands on polylines (and on the lines they are assembled from) of the figure-editing
// menu. Each runs on the document's selection through the command frame (NaCommandFrame.h) and
// files at most one undo step; `ask` stands for the option dialog (false: Cancel).
//
//   32872 meshInside        32992 meshBetween        32979 offset2D
//   33019 roundCorners      33037 chamferCorners     33055 detachParts
//   32874 assemble          32887 splitByConnection  32978 bordersOfMeshes   33570 reverse
//   32886 interpolate

#include <functional>
#include <vector>

#include "commands/NaCommandOptions.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTriangle.h"

class CTalvixDoc;
class NaPolyLine;

namespace NaPolyLineCommands {

template <class Options>
using Ask = std::function<bool(Options&)>;

inline constexpr unsigned kMeshInside = 32872;
inline constexpr unsigned kMeshBetween = 32992;
inline constexpr unsigned kOffset2D = 32979;
inline constexpr unsigned kRoundCorners = 33019;
inline constexpr unsigned kChamferCorners = 33037;
inline constexpr unsigned kDetachParts = 33055;
inline constexpr unsigned kAssemble = 32874;
inline constexpr unsigned kSplitByConnection = 32887;
inline constexpr unsigned kBordersOfMeshes = 32978;
inline constexpr unsigned kReverse = 33570;
inline constexpr unsigned kInterpolate = 32886;

// "ポリラインの内部に面を作成": a mesh filling each closed polyline, holes for inner loops.
void meshInside(CTalvixDoc& doc, const Ask<NaFaceInPLineOptions>& ask);
// The triangles filling a closed polyline, through its own points, as projected on the plane of
// the options (0 automatic). Empty when the polyline is not closed or nothing can be made.
std::vector<Na3DTriangle> fillTriangles(const NaPolyLine& polyline,
                                        const NaFaceInPLineOptions& options);

// "二つのポリラインの間に面を作成": a band of triangles between exactly two polylines.
void meshBetween(CTalvixDoc& doc);

// "ポリラインの二次元オフセット".
void offset2D(CTalvixDoc& doc, const Ask<NaOffsetOptions>& ask);
// The unit normal of the plane a polyline lies in, by the offset's rule (the current user
// coordinate system's axes decide for straight polylines); false when it is not planar.
bool offsetPlaneNormal(Na3DPoint& normal, const NaPolyLine& polyline, const Na3DPoint& xAxis,
                       const Na3DPoint& yAxis, const Na3DPoint& zAxis);
// The polyline offset by `distance` within the plane with the given normal.
void offsetPolyLine(NaPolyLine& out, const NaPolyLine& polyline, const Na3DPoint& normal,
                    double distance);

// "丸み付け", "面取り", "ポリラインの部分の切り離し".
void roundCorners(CTalvixDoc& doc, const Ask<NaRoundCornerOptions>& ask);
void chamferCorners(CTalvixDoc& doc, const Ask<NaChamferOptions>& ask);
void detachParts(CTalvixDoc& doc);

// "ポリラインの作成": segments, polylines, curves and arcs become one polyline.
void assemble(CTalvixDoc& doc);
// "複数のポリラインに分割": one polyline per connected chain.
void splitByConnection(CTalvixDoc& doc);
// "境界ポリラインの作成": polylines along the open borders of meshes.
void bordersOfMeshes(CTalvixDoc& doc);
// "図形の反転".
void reverse(CTalvixDoc& doc);

// "ポリラインの曲線補間".
void interpolate(CTalvixDoc& doc, const Ask<NaInterpolationOptions>& ask);

}  // namespace NaPolyLineCommands
