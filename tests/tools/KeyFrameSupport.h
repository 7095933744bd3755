#pragma once
// Helpers of the animated tools' application tests: a joint made of the scene's figures, and the
// key-frame window opened from its menu with its slider moved by keys, as a user moves the
// animation's time.

#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>
#include <vector>

#include "animation/ui/NaFullAnimationDlg.h"
#include "app/NaFramePane.h"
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

// アニメーション > 設定/実行...: the key-frame window in its pane.
inline NaFullAnimationDlg* openKeyFrameWindow(NaAppSession& s) {
    if (!s.manager()->isToolPaneVisible(7) &&
        !s.clickMenu({QStringLiteral("アニメーション"), QStringLiteral("設定/実行...")}))
        return nullptr;
    auto* w = qobject_cast<NaFullAnimationDlg*>(s.frame()->toolPane(7)->hostedWindow());
    if (!w || !QTest::qWaitFor([w] { return w->isVisible(); })) return nullptr;
    NaAppSession::settle(100);
    return w;
}

// Presses a key on the window's slider (Home, End, Page Up ...) and lets its gesture end.
inline void slideByKey(NaFullAnimationDlg* w, Qt::Key key, int times = 1) {
    QSlider* slider = w->slider();
    slider->setFocus();
    for (int k = 0; k < times; ++k) {
        QTest::keyClick(slider, key);
        NaAppSession::settle(30);
    }
    NaAppSession::settle(100);
}

}  // namespace tools_test
