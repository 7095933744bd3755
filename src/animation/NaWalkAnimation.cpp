/*
 * Turns camera paths into numbered frames and gives the camera for one of them, and holds the
 * arithmetic and checks behind the two settings dialogs. Frames count from 1. A frame number is
 * first mapped to a pair of neighbouring keys and a fraction between them, by divisions or by
 * walked length, and blendKeys then mixes the two keys linearly. The functions keep no state, so a
 * caller passes the same paths and divisions for counting and for sampling.
 */
#include "animation/NaWalkAnimation.h"

#include <algorithm>
#include <cmath>

#include "figures/camera/NaCameraPathFigure.h"

// Two paths of 3 and 2 keys with 4 divisions give (2 * 4 + 1) + (1 * 4 + 1) = 14 frames. The sum
// runs in 64 bits and is clamped before it is narrowed to int.
int naWalkAnimationFrameCount(const std::vector<const NaCameraPathFigure*>& paths, int divisions) {
    long long frames = 0;
    for (const NaCameraPathFigure* p : paths)
        if (p && p->getKeyCount() > 0)
            frames += (long long)(p->getKeyCount() - 1) * divisions + 1;
    return static_cast<int>(std::clamp<long long>(frames, 0, 100000000));
}

int naWalkAnimationSpeedFrameCount(double pathLength, double speed, double framesPerSecond) {
    // Written as negations so that NaN is refused together with zero and negative values.
    if (!(speed > 0) || !(framesPerSecond > 0)) return 1;
    // A path of length 10 at speed 2 with 10 frames a second moves 0.2 a frame and gives 50
    // frames.
    const double frames = pathLength / (speed / framesPerSecond);
    if (!std::isfinite(frames)) return 1;
    return static_cast<int>(std::clamp(std::trunc(frames), 1.0, 100000000.0));
}

namespace {

void blendKeys(const NaCameraPathFigure& p, int j, double s, Na3DPoint& eye, Na3DPoint& direction,
               Na3DPoint& up) {
    const auto& E = p.eyePoints();
    const auto& T = p.targetPoints();
    const auto& U = p.upPoints();
    // At the last key k stays on j, so a call with s = 0 reads nothing past the end.
    const int k = std::min(j + 1, p.getKeyCount() - 1);
    eye = E[j] * (1 - s) + E[k] * s;
    // Look-at and up are stored as points, so the blended eye is subtracted to get vectors.
    direction = T[j] * (1 - s) + T[k] * s - eye;
    up = U[j] * (1 - s) + U[k] * s - eye;
}

}  // namespace

bool naWalkAnimationSample(const std::vector<const NaCameraPathFigure*>& paths,
                           const NaWalkAnimationTiming& timing, int a, Na3DPoint& eye,
                           Na3DPoint& direction, Na3DPoint& up) {
    if (a < 1) return false;
    if (timing.bySpeed) {
        if (paths.empty() || !paths[0] || paths[0]->getKeyCount() < 2) return false;
        const NaCameraPathFigure& p = *paths[0];
        // Frame 1 stands at length 0, the path's start.
        const double L = timing.speed / timing.framesPerSecond * (a - 1);
        double c0 = 0;
        const auto& E = p.eyePoints();
        for (int i = 1; i < p.getKeyCount(); ++i) {
            const double c1 = c0 + (E[i] - E[i - 1]).length();
            if (c1 >= L) {
                // A segment without length takes its first key (no division by zero).
                const double B = c1 > c0 ? (L - c0) / (c1 - c0) : 0.0;
                blendKeys(p, i - 1, B, eye, direction, up);
                return true;
            }
            c0 = c1;
        }
        return false;
    }
    const int divisions = std::max(1, timing.divisions);
    int first = 1;
    for (const NaCameraPathFigure* p : paths) {
        if (!p || p->getKeyCount() == 0) continue;
        const int frames = (p->getKeyCount() - 1) * divisions + 1;
        if (a < first + frames) {
            // With 3 keys and 4 divisions, frame 9 of the first path gives j = 2, the last key,
            // which has no following segment and is taken unblended.
            const int j = (a - first) / divisions;
            if (j >= p->getKeyCount() - 1) {
                blendKeys(*p, p->getKeyCount() - 1, 0, eye, direction, up);
                return true;
            }
            const int r = a - (first + j * divisions);
            blendKeys(*p, j, double(r) / divisions, eye, direction, up);
            return true;
        }
        first += frames;
    }
    return false;
}

double naSpeedUnitFactor(const std::wstring& unit) {
    if (unit == L"/h") return 3600;
    if (unit == L"/min") return 60;
    return 1;
}

double naConvertSpeed(double shown, const std::wstring& from, const std::wstring& to) {
    double perSecond = shown;
    // 100 per hour becomes 0.027777 per second after rounding down, and so 1.66662 per minute.
    if (from == L"/h" || from == L"/min")
        perSecond = std::floor(shown / naSpeedUnitFactor(from) * 1000000) / 1000000;
    return perSecond * naSpeedUnitFactor(to);
}

int naRemapFrame(int frame, int oldCount, int newCount) {
    if (oldCount < 1 || newCount < 1) return 1;
    // Frame 51 of 100 becomes 50 * 200 / 100 + 1 = 101 of 200; frame 1 stays 1.
    const long long p = (long long)(frame - 1) * newCount / oldCount + 1;
    return static_cast<int>(std::clamp<long long>(p, 1, newCount));
}

std::wstring naCheckWalkAnimationOptions(NaWalkAnimationOptions& o) {
    if (!o.bySpeed && o.divisions < 1) return L"分割数は、０より大きな値を指定して下さい。";
    if (o.screenDistance < 5e-05)
        return L"視点と画面の間の距離は、０より大きな値を指定して下さい。";
    if (!o.bySpeed && o.interval < 5e-05) return L"時間間隔は、０より大きな値を指定して下さい。";
    if (o.bySpeed && o.shownSpeed < 5e-05) return L"速度は、０より大きな値を指定して下さい。";
    if (o.bySpeed && o.framesPerSecond < 5e-05)
        return L"一秒間のフレーム数は、０より大きな値を指定して下さい。";
    if (o.bySpeed) o.interval = 1.0 / o.framesPerSecond;
    return {};
}

std::wstring naCheckOutputDetails(const std::wstring& path, bool matchViewRatio, int width,
                                  int& height, int viewWidth, int viewHeight) {
    if (path.empty()) return L"出力ファイル名を指定してください。";
    // A width of 640 for a 1000 x 500 view gives height 320. A view without area leaves the height
    // as it was passed.
    if (matchViewRatio && viewWidth > 0 && viewHeight > 0)
        height = std::max(1, static_cast<int>(double(width) * viewHeight / viewWidth));
    return {};
}
