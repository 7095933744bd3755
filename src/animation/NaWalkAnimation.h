#pragma once

#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

class NaCameraPathFigure;

// The frames of the walk-through animation along camera paths, without windows.
//
// By divisions, the paths follow one another and every segment between two keys is cut into
// `divisions` frames: a path of n keys covers (n - 1) * divisions + 1 frames, numbered from 1
// through all paths. By speed, only the first path is walked at `speed` length units per second
// with `framesPerSecond` frames a second.
struct NaWalkAnimationTiming {
    int divisions = 1;
    bool bySpeed = false;
    double speed = 1.0;  // per second
    double framesPerSecond = 10;
};

// The frame count by divisions; at least 1 frame for a path of one key.
int naWalkAnimationFrameCount(const std::vector<const NaCameraPathFigure*>& paths, int divisions);
// The frame count by speed: the first path's length over the step of one frame.
int naWalkAnimationSpeedFrameCount(double pathLength, double speed, double framesPerSecond);
// The camera of frame a (from 1): eye, viewing direction (look-at point minus eye) and up
// vector. False for a frame beyond the paths; nothing is written then. Keys on both sides of a
// segment without length give the camera of the segment's first key.
bool naWalkAnimationSample(const std::vector<const NaCameraPathFigure*>& paths,
                           const NaWalkAnimationTiming& timing, int a, Na3DPoint& eye,
                           Na3DPoint& direction, Na3DPoint& up);

// The speed units of the settings dialog: "/h", "/min" and "/s"; the factor from per second.
double naSpeedUnitFactor(const std::wstring& unit);
// A speed shown in one unit shown in another: through per second, rounded down to six decimals
// when it comes from "/h" or "/min".
double naConvertSpeed(double shown, const std::wstring& from, const std::wstring& to);
// The frame shown after the frame count changes from `oldCount` to `newCount`.
int naRemapFrame(int frame, int oldCount, int newCount);

// The settings of the walk-through animation that its settings dialog edits.
struct NaWalkAnimationOptions {
    int divisions = 1;
    double screenDistance = 1;
    double interval = 0.5;
    double pathLength = 0;
    bool bySpeed = false;
    double shownSpeed = 3600;  // in `speedUnit`
    std::wstring speedUnit = L"/h";
    int framesPerSecond = 10;
    bool repeat = false;
    bool saveMovie = false;
};
// The settings dialog's OK: the first failed check's message, or empty. Accepted settings by
// speed take the interval 1 / framesPerSecond.
std::wstring naCheckWalkAnimationOptions(NaWalkAnimationOptions& o);

// The output details dialog's OK: empty path refused; the height follows the view's ratio when
// asked (viewWidth x viewHeight).
std::wstring naCheckOutputDetails(const std::wstring& path, bool matchViewRatio, int width,
                                  int& height, int viewWidth, int viewHeight);
