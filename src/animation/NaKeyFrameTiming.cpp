/*
 * Converts between frames and times, finds the camera of a frame on a path, and sets a document to
 * a moment of its animation. The frame and camera functions work on their arguments alone, while
 * posing writes the document's m_animationTime. poseDocumentAt poses all the document's groups;
 * the list passed to it, as animatedGroups builds it, settles only which figures are bracketed.
 */
#include "animation/NaKeyFrameTiming.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaDocumentViewHooks.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/camera/NaCameraPathFigure.h"

namespace NaKeyFrameTiming {

float timeOfFrame(int frame, int frameCount) {
    if (frameCount < 2) return 0.0f;
    return static_cast<float>(frame - 1) / static_cast<float>(frameCount - 1);
}

int frameA(float t, int frameCount) {
    return std::clamp(static_cast<int>(t * (frameCount - 1) + 1), 1, frameCount);
}

int frameB(float t, int frameCount) {
    return static_cast<int>((frameCount - 1) * t) + 1;
}

int frameC(float t, int frameCount) {
    return std::clamp(static_cast<int>(t * (frameCount - 1) + 1.0001), 1, frameCount);
}

bool cameraOfFrame(const NaCameraPathFigure& path, int n, int frameCount, Na3DPoint& eye,
                   Na3DPoint& look, Na3DPoint& up) {
    const int K = path.getKeyCount();
    if (K == 0) return false;
    const auto& E = path.eyePoints();
    const auto& T = path.targetPoints();
    const auto& U = path.upPoints();
    const double S = path.eyePathLength();
    const double d = frameCount > 1 ? S * (n - 1) / (frameCount - 1) : 0.0;
    double c0 = 0;
    for (int i = 1; i < K; ++i) {
        const double length = (E[i] - E[i - 1]).length();
        const double c1 = c0 + length;
        // A segment without length holds no frame (its fraction would be 0 / 0).
        if (length > 0 && c1 >= d) {
            // With eyes at 0, 4 and 10 on a line and S = 10, frame 4 of 6 has d = 6; the second
            // segment starts at c0 = 4, so u = 2 / 6 and the eye lands at 6.
            const double u = std::clamp((d - c0) / length, 0.0, 1.0);
            eye = E[i - 1] * (1 - u) + E[i] * u;
            look = T[i - 1] * (1 - u) + T[i] * u - eye;
            up = U[i - 1] * (1 - u) + U[i] * u - eye;
            return true;
        }
        c0 = c1;
    }
    // Reached with a single key, with eyes that all coincide, or when d exceeds the summed
    // lengths, by rounding for instance.
    eye = E[K - 1];
    look = T[K - 1] - E[K - 1];
    up = U[K - 1] - E[K - 1];
    return true;
}

std::vector<Na3DViewFigureGroup*> animatedGroups(const CTalvixDoc& doc) {
    std::vector<Na3DViewFigureGroup*> out;
    std::unordered_set<const Na3DViewFigureGroup*> visited;
    for (Na3DViewFigureGroup* g : doc.m_groups) {
        if (visited.count(g)) continue;
        std::vector<Na3DViewFigureGroup*> set;
        g->collectDescendants(set);
        set.insert(set.begin(), g);
        for (Na3DViewFigureGroup* member : set) {
            if (!visited.insert(member).second) continue;
            if (member->hasAnimation()) out.push_back(member);
        }
    }
    return out;
}

bool poseDocumentAt(CTalvixDoc& doc, float t, const std::vector<Na3DViewFigureGroup*>& groups) {
    std::vector<Na3DViewFigureBase*> members, figures;
    for (Na3DViewFigureGroup* g : groups) {
        g->getFigures(figures);
        // A figure found in several groups is kept once, so its beginChange and endChange stay a
        // single pair.
        for (Na3DViewFigureBase* f : figures)
            if (std::find(members.begin(), members.end(), f) == members.end()) members.push_back(f);
    }
    // Written as a negation so that NaN fails too, and placed before the hooks so that a refused
    // time notifies no view.
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    // The views hear of the change as for SetAnimationTime; nothing is recorded for undo, as
    // a frame shown is no step of the user's.
    NaDocumentViewHooks* hooks = doc.getViewHooks();
    if (hooks) {
        hooks->animationTimeChanging();
        hooks->beginUpdate();
    }
    for (Na3DViewFigureBase* f : members) f->beginChange();
    doc.m_animationTime = t;
    Na3DViewFigureGroup::poseAnimationAt(doc.m_groups, t);
    for (Na3DViewFigureBase* f : members) f->endChange();
    if (hooks) hooks->endUpdate();
    return true;
}

}  // namespace NaKeyFrameTiming
