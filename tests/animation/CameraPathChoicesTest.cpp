// What a user meets with a camera path in the document: the key-frame window's set-up dialog
// offers the path (its radio and list answer the mouse and the arrow keys), and the walk-through
// animation's bar and camera fields follow the frames its playback shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "KeyFrameWindowSupport.h"
#include "animation/NaWAnimationHandler.h"
#include "animation/ui/NaFullAnimationSetUpDlg.h"
#include "animation/ui/NaWAnimationDlg.h"
#include "document/CTalvixDoc.h"
#include "figures/NaAppSession.h"
#include "figures/camera/Na3DViewCameraPath.h"

namespace {

// The three lists run in parallel, one entry per key. Targets and ups are points in space, not
// vectors: eye (8, -40, 5) gets target (8, -30, 5) and up point (8, -40, 6). All keys thus look
// along +Y, and paths differ by their eyes alone.
NaCameraPathFigure pathThrough(const std::vector<Na3DPoint>& eyes) {
    std::vector<Na3DPoint> t, u;
    for (const Na3DPoint& e : eyes) {
        t.push_back(e + Na3DPoint(0, 10, 0));
        u.push_back(e + Na3DPoint(0, 0, 1));
    }
    return NaCameraPathFigure(eyes, t, u);
}

Na3DViewCameraPath* addPath(NaAppSession& s, const std::vector<Na3DPoint>& eyes,
                            const wchar_t* name) {
    auto* path = new Na3DViewCameraPath(pathThrough(eyes));
    path->setName(name);
    // The figure is pushed straight onto the list, not through a command, so the type counts and
    // the changed flag have to be brought up to date by hand here.
    CTalvixDoc& doc = s.document();
    doc.m_figures.push_back(path);
    doc.RecountFigureTypes();
    doc.m_sceneChanged = true;
    return path;
}

}  // namespace

TEST(CameraPathChoices, TheSetUpDialogsCameraPathAnswersClicksAndKeys) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    // Two paths are needed: with a single one the Down key would have no second entry to move to
    // in the list.
    addPath(s, {{0, -40, 5}, {8, -40, 5}}, L"本道");
    addPath(s, {{0, -30, 5}, {5, -30, 5}}, L"脇道");
    NaFullAnimationDlg* w = openKeyFrameWindow(s);
    ASSERT_NE(w, nullptr);
    bool checked = false;
    // The callback has to be in place before the click that opens the dialog. A failed ASSERT
    // inside it leaves the lambda and not the test, so checked then stays false and the last
    // expectation reports it too.
    NaAppSession::onNextDialog([&](QDialog* d) {
        auto* setUp = qobject_cast<NaFullAnimationSetUpDlg*>(d);
        ASSERT_NE(setUp, nullptr);
        auto* fixed = setUp->findChild<QRadioButton*>(QStringLiteral("1866"));
        auto* byPath = setUp->findChild<QRadioButton*>(QStringLiteral("1864"));
        auto* list = setUp->findChild<QComboBox*>(QStringLiteral("1865"));
        ASSERT_TRUE(fixed && byPath && list);
        EXPECT_TRUE(fixed->isChecked());
        EXPECT_TRUE(byPath->isEnabled());
        EXPECT_TRUE(list->isEnabled());
        // The click goes near the left edge, since a radio button reacts on its indicator and text
        // and not on empty space to their right.
        QTest::mouseClick(byPath, Qt::LeftButton, {}, QPoint(8, byPath->height() / 2));
        checked = byPath->isChecked();
        // The arrow keys move between the two radios (which needs the focus in the dialog, as
        // a user's click gives it), and choose in the list.
        QApplication::setActiveWindow(setUp);
        byPath->setFocus();
        if (QTest::qWaitFor([byPath] { return byPath->hasFocus(); }, 2000)) {
            // Left moves both the check and the focus to the other radio, so the next key is sent
            // to that one.
            QTest::keyClick(byPath, Qt::Key_Left);
            EXPECT_TRUE(fixed->isChecked());
            QTest::keyClick(fixed, Qt::Key_Right);
            EXPECT_TRUE(byPath->isChecked());
        } else {
            ADD_FAILURE() << "the dialog did not take the focus";
        }
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        // Index 1 also shows that the list began at its first entry.
        EXPECT_EQ(list->currentIndex(), 1);
        NaAppSession::clickButton(setUp, QStringLiteral("OK"));
    });
    QTest::mouseClick(w->setUpButton(), Qt::LeftButton);
    NaAppSession::settle(50);
    EXPECT_TRUE(checked) << "a click on カメラ経路 chooses it";
}

TEST(CameraPathChoices, TheWalkThroughBarAndFieldsFollowPlayback) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    // The first and last eyes share x = 0 but differ in z, 5 against 7, so the z field is what
    // tells the last key from the first.
    addPath(s, {{0, -40, 5}, {8, -40, 5}, {8, -32, 5}, {0, -32, 7}}, L"本道");
    ASSERT_TRUE(s.clickMenu({QStringLiteral("アニメーション"),
                             QStringLiteral("ウォークスルー アニメーション...")}));
    auto* tool = dynamic_cast<NaWAnimationHandler*>(s.manager()->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaWAnimationDlg* player = tool->dialog();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->frameText(), QStringLiteral("1/4"));
    // A short interval lets the four frames finish well within the wait below.
    player->interval = 0.02;
    QTest::mouseClick(player->runButton(), Qt::LeftButton);
    // This wait would also pass if playback had never started; the 4/4 check after it rules that
    // out.
    ASSERT_TRUE(QTest::qWaitFor([player] { return !player->running; }, 10000));
    NaAppSession::settle(50);
    EXPECT_EQ(player->frameText(), QStringLiteral("4/4"));
    // The bar counts from 1 like the frame text, so the last of four frames is 4 and not 3.
    EXPECT_EQ(player->scrollBar()->value(), 4) << "the bar follows the frames";
    auto* x = player->findChild<QLineEdit*>(QStringLiteral("1020"));
    auto* z = player->findChild<QLineEdit*>(QStringLiteral("1024"));
    ASSERT_TRUE(x && z);
    EXPECT_NEAR(x->text().toDouble(), 0, 1e-6) << "the camera fields show the last key";
    EXPECT_NEAR(z->text().toDouble(), 7, 1e-6);
    NaAppSession::saveArtifact(NaAppSession::grab(player), QStringLiteral("walk_played.png"));
}
