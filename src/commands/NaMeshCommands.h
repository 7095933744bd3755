#pragma once

// The commands on triangle meshes (and, for the merge, triangle figures) of the figure-editing
// menu. Each runs on the document's selection through the command frame (NaCommandFrame.h) and
// files one undo step named after it; `ask` stands for the option dialog (false: Cancel), and
// without one the options keep the values they are given.
//
//   33120 divideIntoIslands   32862 makeMesh           33153 alignFaces
//   33568 removeVerticesOnEdges                        33135 segmentsFromEdges
//   32908 divideParts         32976 cutCorners         33041 bevelParts    33054 detachParts
//   33127 round               33128 reduceUnevenness
//   33082, 33174 fillHoles (meshes and subdivision surfaces)

#include <functional>

#include "commands/NaCommandOptions.h"

class CTalvixDoc;

namespace NaMeshCommands {

template <class Options>
using Ask = std::function<bool(Options&)>;

inline constexpr unsigned kMakeMesh = 32862;
inline constexpr unsigned kDivideIntoIslands = 33120;
inline constexpr unsigned kAlignFaces = 33153;
inline constexpr unsigned kRemoveVerticesOnEdges = 33568;
inline constexpr unsigned kSegmentsFromEdges = 33135;
inline constexpr unsigned kDivideParts = 32908;
inline constexpr unsigned kCutCorners = 32976;
inline constexpr unsigned kBevelParts = 33041;
inline constexpr unsigned kDetachParts = 33054;
inline constexpr unsigned kRound = 33127;
inline constexpr unsigned kReduceUnevenness = 33128;
inline constexpr unsigned kFillMeshHoles = 33082;
inline constexpr unsigned kFillSurfaceHoles = 33174;

// "三角形メッシュの作成": the selected triangles and meshes become one new mesh.
void makeMesh(CTalvixDoc& doc);
// "複数の島に分割": each mesh becomes one mesh per edge-connected island.
void divideIntoIslands(CTalvixDoc& doc);
// "表・裏の整列": each mesh becomes meshes whose neighbouring triangles face alike.
void alignFaces(CTalvixDoc& doc);
// "辺上の余分な頂点削除": vertices in the middle of straight edges are removed, in place.
void removeVerticesOnEdges(CTalvixDoc& doc);
// "辺の位置に線分を作成": a segment figure on every sharp or open edge.
void segmentsFromEdges(CTalvixDoc& doc);

// "三角形メッシュの自動分割".
void divideParts(CTalvixDoc& doc, const Ask<NaMeshDivisionOptions>& ask);
// "角落とし".
void cutCorners(CTalvixDoc& doc);
// "べベル".
void bevelParts(CTalvixDoc& doc, const Ask<NaBevelOptions>& ask);
// "三角形メッシュの部分の切り離し".
void detachParts(CTalvixDoc& doc);

// "三角形メッシュを丸める".
void round(CTalvixDoc& doc, const Ask<NaRoundMeshOptions>& ask);
// "三角形メッシュの凹凸を減らす".
void reduceUnevenness(CTalvixDoc& doc, const Ask<NaFlattenMeshOptions>& ask);

// "穴をふさぐ", for either of its two menu items.
void fillHoles(CTalvixDoc& doc, unsigned commandId);

}  // namespace NaMeshCommands
