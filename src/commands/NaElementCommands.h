#pragma once

// Commands on the vertices and elements of figures of many kinds, and on height fields: each
// runs on the document's selection through the command frame (NaCommandFrame.h).
//
//   33221 harmonizeVertices   32901 subdivideElements
//   33207 smoothHeightMaps    33211 meshesFromHeightMaps   33626 rayTest

#include <functional>
#include <vector>

#include "commands/NaCommandOptions.h"

class CTalvixDoc;

namespace NaElementCommands {

inline constexpr unsigned kHarmonizeVertices = 33221;
inline constexpr unsigned kSubdivideElements = 32901;
inline constexpr unsigned kSmoothHeightMaps = 33207;
inline constexpr unsigned kMeshesFromHeightMaps = 33211;
inline constexpr unsigned kRayTest = 33626;

// "頂点の位置を合わせる": every selected vertex within the distance of an earlier vertex that
// stays is moved onto it.
void harmonizeVertices(CTalvixDoc& doc, const std::function<bool(NaHarmonizeOptions&)>& ask);

// "分割": segments, triangles, arcs, polylines, meshes, curves, surfaces and subdivision
// surfaces replaced by halved ones.
void subdivideElements(CTalvixDoc& doc);

// "滑らかにする（高さマップ）": one pass of the 3 x 3 smoothing kernel over each height grid.
void smoothHeightMaps(CTalvixDoc& doc);
// The grid after one smoothing pass (row-major, rows x columns): the interior by the kernel
// (1/8, 3/4, 1/8) x (1/8, 3/4, 1/8), the border rows and columns along themselves, the corners
// unchanged.
std::vector<float> smoothedGrid(const std::vector<float>& heights, int columns, int rows);

// "高さマップから三角形メッシュ作成": height fields replaced by triangle meshes, after asking.
void meshesFromHeightMaps(CTalvixDoc& doc);

// "test": points where the ray along a selected segment meets a selected subdivision surface,
// and the outlines of the surface pieces the search had to split.
void rayTest(CTalvixDoc& doc);

// The ray's entry into a box (max x, y, z, min x, y, z) by slabs: false when it misses; the
// entry is negative when the origin lies inside.
bool rayEntersBox(double& entry, const double origin[3], const double direction[3],
                  const double box[6]);

}  // namespace NaElementCommands
