#pragma once

#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "tools/copy/NaCopyMath.h"

class CTalvixDoc;
class Na3DViewFigureBase;

// The work of the three copy tools once their dialogs have gathered the values: plain functions
// on the document, each one copy run filed as one step (or nothing changed at all), with the
// message texts of their refusals.
namespace NaCopyOperations {

inline const wchar_t* const kCountNotPositive = L"複製回数は、0より大きな値を指定してください。";
inline const wchar_t* const kCountTooLarge = L"複製回数は、10000以下の値を指定してください。";
inline const wchar_t* const kNoPath = L"複製する経路となる線分、ポリラインを指定して下さい。";
inline const wchar_t* const kNoTarget = L"複製先の図形を選択して下さい。";

// The refusal of a copy count outside 1..NaCopyMath::kMaxCopyCount; empty when it is fine.
std::wstring countMessage(int count);

// The box (max x, y, z, min x, y, z) of the figures' draw objects under `m` (for the repeated
// copy); the empty box (max -NaHugeValue, min +NaHugeValue) for none.
void drawObjectBox(const std::vector<Na3DViewFigureBase*>& figures, const class Na3DTMatrix& m,
                   double box[6]);
// The centre of a box, each component that only rounding of the box keeps from 0 taken as 0.
Na3DPoint boxCentre(const double box[6]);

// The repeated copy: copies 1..count of `figures` by NaCopyMath::reproduceTransform in the
// current user coordinate system, one step "図形の複製"; the copies end selected, as the
// figures are.
// `centre` is the figures' centre in that system. False (document unchanged) for a count
// outside 1..kMaxCopyCount.
bool reproduce(CTalvixDoc& document, const std::vector<Na3DViewFigureBase*>& figures, int count,
               const NaCopyMath::ReproduceValues& values, const Na3DPoint& centre);

// The selected segments and polylines of the document, in document order.
std::vector<Na3DViewFigureBase*> selectedPaths(CTalvixDoc& document);

// The copy along every selected segment and polyline (every chain of a polyline) of copies of
// the figures at `sources` (indices into the figure list), one step "経路に沿った複製". False,
// with nothing changed, when no path is selected or the count is outside 1..kMaxCopyCount.
bool copyAlongPaths(CTalvixDoc& document, const std::vector<int>& sources,
                    const NaCopyMath::PathCopyValues& values);

// One copy of the figures at `sources` on every vertex of every selected figure, their
// reference point (`base` 0 bottom, 1 centre, 2 top of their box in the user system) on the
// vertex and their Z axis along `direction` (user system), one step "頂点の位置に複製". False,
// with nothing changed, when no selected figure has a vertex.
bool copyToVertices(CTalvixDoc& document, const std::vector<int>& sources, int base,
                    const Na3DPoint& direction);

}  // namespace NaCopyOperations
