#pragma once
// The key-frame window as a user reaches it in the running application: opened from its menu
// into its pane, its slider moved by keys.

#include <QSlider>
#include <QTest>

#include "animation/ui/NaFullAnimationDlg.h"
#include "app/NaFramePane.h"
#include "figures/NaAppSession.h"

// アニメーション > 設定/実行...: the key-frame window in its pane. The menu item toggles the pane
// (a pane left open by an earlier run comes back open).
inline NaFullAnimationDlg* openKeyFrameWindow(NaAppSession& s) {
    if (!s.manager()->isToolPaneVisible(7) &&
        !s.clickMenu({QStringLiteral("アニメーション"), QStringLiteral("設定/実行...")}))
        return nullptr;
    auto* w = qobject_cast<NaFullAnimationDlg*>(s.frame()->toolPane(7)->hostedWindow());
    if (!w || !QTest::qWaitFor([w] { return w->isVisible(); })) return nullptr;
    NaAppSession::settle(100);
    return w;
}

// Presses a key on the window's slider (Home, End, Page Up ...) and lets each gesture end.
inline void slideByKey(NaFullAnimationDlg* w, Qt::Key key, int times = 1) {
    QSlider* slider = w->slider();
    slider->setFocus();
    for (int k = 0; k < times; ++k) {
        QTest::keyClick(slider, key);
        NaAppSession::settle(30);
    }
    NaAppSession::settle(100);
}
