#pragma once

// The camera-path commands of "図形編集(&Z) > カメラ経路". Each runs on the document's selection
// through the command frame (commands/NaCommandFrame.h) and files at most one undo step; `ask`
// stands for the command's dialog (false: Cancel).
//
//   33060 makeCameraPathFromFigures   one path through the selected segments, polylines and paths
//   33053 interpolateCameraPaths      the selected paths replaced by smooth ones
//   33058 reverseCameraPathDirection  every look-at vector negated
//   33059 turnCameraPathsUpsideDown   every up vector negated

#include <functional>
#include <string>
#include <vector>

#include "commands/NaCommandOptions.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"

class CTalvixDoc;
class NaCameraPathFigure;

namespace NaCameraPathCommands {

template <class Options>
using Ask = std::function<bool(Options&)>;

inline constexpr unsigned kMakeFromFigures = 33060;
inline constexpr unsigned kInterpolate = 33053;
inline constexpr unsigned kReverseDirection = 33058;
inline constexpr unsigned kUpsideDown = 33059;

void reverseCameraPathDirection(CTalvixDoc& doc);
void turnCameraPathsUpsideDown(CTalvixDoc& doc);
void interpolateCameraPaths(CTalvixDoc& doc, const Ask<NaInterpolationOptions>& ask);
// `ask` is given the proposed text ("カメラ経路") and may change it.
void makeCameraPathFromFigures(CTalvixDoc& doc, const Ask<std::wstring>& ask);

// The smooth replacement of one path: cubic curves through its eye, look-at and up points,
// sampled at N + 1 parameters (N the count, or the eye polyline's length over the division
// length). False when the curves cannot be built or N would be 0.
bool interpolateCameraPath(NaCameraPathFigure& out, const NaCameraPathFigure& path,
                           const NaInterpolationOptions& options);

// The segments of one chain of a polyline in walking order: a chain of three or more segments
// listed from its far end is walked from its true start; shorter chains keep the stored order.
std::vector<Na3DSegment> chainInOrder(const std::vector<NaPolyLine::SegmentIterator>& chain);

// The user coordinate system's Z axis turned with the elevation of `direction` (no roll), both
// in user coordinates: the Z image of the rotation Rz(az) * Ry(ay) that turns +X onto the
// direction. A direction too short to give angles leaves the Z axis itself.
Na3DPoint tiltedUp(const Na3DPoint& direction);

// The default look-at and up vectors of a key whose look-at vector is zero: along the chain's
// direction at the key, half its length; up is the user coordinate system's Z axis tilted with
// the direction's elevation. The chain's eye points are world points.
void defaultKeyOrientation(const CTalvixDoc& doc, const std::vector<Na3DPoint>& eyes, size_t i,
                           Na3DPoint& look, Na3DPoint& up);

}  // namespace NaCameraPathCommands
