#pragma once
// Helpers of the animated tools' application tests: a joint made of the scene's figures, and the
// key-frame window (opened from its menu, its slider moved by keys) to move the animation's time.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "animation/KeyFrameWindowSupport.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/NaAppSession.h"
#include "nurbs/Na2DNurbsCurve.h"

namespace tools_test {

// A joint of `kind` holding the figures, animated by a straight curve from `from` at the time 0 to
// `to` at the time 1; the document owns it.
inline Na3DViewFigureGroup* addAnimatedJoint(NaAppSession& s, int kind,
                                             const std::vector<Na3DViewFigureBase*>& members,
                                             double from, double to) {
    CTalvixDoc& doc = s.document();
    auto* joint = new Na3DViewFigureGroup(L"関節", kind);
    doc.m_groups.push_back(joint);
    for (Na3DViewFigureBase* f : members) joint->addFigure(f, false);
    const double d = to - from;
    joint->setAnimationData(
        new Na2DNurbsCurve(
            {0, 0, 0, 0, 1, 1, 1, 1},
            {{0, from, 1}, {1.0 / 3, from + d / 3, 1}, {2.0 / 3, from + 2 * d / 3, 1}, {1, to, 1}},
            3, false),
        static_cast<float>(std::max(from, to)), static_cast<float>(std::min(from, to)), nullptr, 1,
        0);
    doc.m_sceneChanged = doc.m_groupsChanged = true;
    s.manager()->redrawViews(0);
    NaAppSession::settle(100);
    return joint;
}

// Pages the key-frame window's slider up from where it stands until the animation's time reaches
// `t` (twenty pages at most).
inline void pageUpTo(NaFullAnimationDlg* w, const CTalvixDoc& doc, float t) {
    for (int k = 0; k < 20 && doc.m_animationTime < t; ++k) slideByKey(w, Qt::Key_PageUp);
}

}  // namespace tools_test
