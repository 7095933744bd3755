#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class NaCameraPathFigure;
class Na3DViewFigureGroup;

// The key-frame window's frames and times, without windows. Frame f of N (from 1, N >= 2) is
// the time (f - 1) / (N - 1); a time gives a frame three ways, each where the window uses it.
namespace NaKeyFrameTiming {

float timeOfFrame(int frame, int frameCount);
// A: trunc(t (N - 1) + 1), clamped to 1..N.
int frameA(float t, int frameCount);
// B: trunc((N - 1) t) + 1, not clamped.
int frameB(float t, int frameCount);
// C: trunc(t (N - 1) + 1.0001), clamped to 1..N.
int frameC(float t, int frameCount);

// The camera of frame n of N on a camera path: the eye goes along the eye polyline in
// proportion to the frame; look-at and up points blend between the keys of the segment it is on.
// Look-at and up come back as vectors from the eye. A path of one key keeps its key; a path
// without keys gives false. Segments without length are stepped over.
bool cameraOfFrame(const NaCameraPathFigure& path, int n, int frameCount, Na3DPoint& eye,
                   Na3DPoint& look, Na3DPoint& up);

// Every group of the document that carries an animation curve, each once (groups and their
// descendants in document order).
std::vector<Na3DViewFigureGroup*> animatedGroups(const CTalvixDoc& doc);

// Poses the document at time t without an undo step: the member figures of `groups` (the
// animated ones) are bracketed by beginChange and endChange, so that each rebuilds its derived
// data once. False for a time outside 0..1.
bool poseDocumentAt(CTalvixDoc& doc, float t, const std::vector<Na3DViewFigureGroup*>& groups);

}  // namespace NaKeyFrameTiming
