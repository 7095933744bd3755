// The walk-through animation: its frames by divisions and by speed (plain arithmetic), the
// settings' checks and unit conversions, and the player in the running application: choosing a
// path, scrolling, changing the settings, recording an AVI file from a middle frame and numbered
// images, and a recording cut short by ending the tool.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "RiffReader.h"
#include "animation/NaWAnimationHandler.h"
#include "animation/NaWalkAnimation.h"
#include "animation/ui/NaSelectCameraPathDlg.h"
#include "animation/ui/NaWAnimationOptionDlg.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "view/Na3DView.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace walk_animation_test_file {

namespace {

NaCameraPathFigure pathThrough(const std::vector<Na3DPoint>& eyes) {
    std::vector<Na3DPoint> t, u;
    for (const Na3DPoint& e : eyes) {
        t.push_back(e + Na3DPoint(0, 10, 0));
        u.push_back(e + Na3DPoint(0, 0, 1));
    }
    return NaCameraPathFigure(eyes, t, u);
}

void expectNear(const Na3DPoint& got, const Na3DPoint& want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace

TEST(WalkAnimationFrames, DivisionsAndSpeedGiveTheFramesOfThePaths) {
    const NaCameraPathFigure three = pathThrough({{0, 0, 0}, {4, 0, 0}, {4, 6, 0}});
    const NaCameraPathFigure one = pathThrough({{9, 9, 9}});
    const std::vector<const NaCameraPathFigure*> paths = {&three};
    EXPECT_EQ(naWalkAnimationFrameCount(paths, 4), 9);
    EXPECT_EQ(naWalkAnimationFrameCount({&three, &one}, 4), 10);
    NaWalkAnimationTiming byDivisions;
    byDivisions.divisions = 4;
    Na3DPoint e, d, u;
    ASSERT_TRUE(naWalkAnimationSample(paths, byDivisions, 5, e, d, u));
    expectNear(e, Na3DPoint(4, 0, 0));
    expectNear(d, Na3DPoint(0, 10, 0));
    ASSERT_TRUE(naWalkAnimationSample(paths, byDivisions, 3, e, d, u));
    expectNear(e, Na3DPoint(2, 0, 0));
    ASSERT_TRUE(naWalkAnimationSample(paths, byDivisions, 9, e, d, u));
    expectNear(e, Na3DPoint(4, 6, 0));
    ASSERT_TRUE(naWalkAnimationSample({&three, &one}, byDivisions, 10, e, d, u));
    expectNear(e, Na3DPoint(9, 9, 9));
    EXPECT_FALSE(naWalkAnimationSample(paths, byDivisions, 10, e, d, u)) << "beyond the paths";
    EXPECT_FALSE(naWalkAnimationSample(paths, byDivisions, 0, e, d, u));
    EXPECT_EQ(naRemapFrame(2, 3, 9), 4);
    EXPECT_EQ(naRemapFrame(9, 9, 3), 3);

    // By speed: a path 10 long at 1 per second and 10 frames a second has 100 frames.
    EXPECT_EQ(naWalkAnimationSpeedFrameCount(10, 1, 10), 100);
    NaWalkAnimationTiming bySpeed;
    bySpeed.bySpeed = true;
    bySpeed.speed = 1;
    bySpeed.framesPerSecond = 10;
    ASSERT_TRUE(naWalkAnimationSample(paths, bySpeed, 1, e, d, u));
    expectNear(e, Na3DPoint(0, 0, 0));
    ASSERT_TRUE(naWalkAnimationSample(paths, bySpeed, 51, e, d, u));
    expectNear(e, Na3DPoint(4, 1, 0), 1e-9);
    EXPECT_FALSE(naWalkAnimationSample(paths, bySpeed, 102, e, d, u));
    // Two equal eyes make a segment without length: no NaN where a frame falls on it.
    const NaCameraPathFigure stuck = pathThrough({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}});
    ASSERT_TRUE(naWalkAnimationSample({&stuck}, bySpeed, 1, e, d, u));
    EXPECT_FALSE(std::isnan(e.x) || std::isnan(d.y));
    expectNear(e, Na3DPoint(0, 0, 0));
}

TEST(WalkAnimationSettings, ChecksAndUnits) {
    EXPECT_DOUBLE_EQ(naConvertSpeed(3600, L"/h", L"/min"), 60);
    EXPECT_DOUBLE_EQ(naConvertSpeed(60, L"/min", L"/s"), 1);
    // Back from "/min" the per-second value is rounded down to six decimals first.
    EXPECT_DOUBLE_EQ(naConvertSpeed(1, L"/min", L"/h"), 0.016666 * 3600);

    struct Case {
        bool bySpeed;
        int divisions;
        double distance, interval, speed;
        int fps;
        const wchar_t* message;
    };
    const Case cases[] = {
        {false, 0, 1, 0.5, 1, 10, L"分割数は、０より大きな値を指定して下さい。"},
        {true, 0, 1, 0.5, 1, 10, L""},
        {false, 1, 0, 0.5, 1, 10, L"視点と画面の間の距離は、０より大きな値を指定して下さい。"},
        {false, 1, 1, 0, 1, 10, L"時間間隔は、０より大きな値を指定して下さい。"},
        {true, 1, 1, 0, 0, 10, L"速度は、０より大きな値を指定して下さい。"},
        {true, 1, 1, 0, 1, 0, L"一秒間のフレーム数は、０より大きな値を指定して下さい。"},
    };
    for (const Case& c : cases) {
        NaWalkAnimationOptions o;
        o.bySpeed = c.bySpeed;
        o.divisions = c.divisions;
        o.screenDistance = c.distance;
        o.interval = c.interval;
        o.shownSpeed = c.speed;
        o.framesPerSecond = c.fps;
        EXPECT_EQ(naCheckWalkAnimationOptions(o), c.message);
    }
    NaWalkAnimationOptions o;
    o.bySpeed = true;
    o.framesPerSecond = 25;
    ASSERT_TRUE(naCheckWalkAnimationOptions(o).empty());
    EXPECT_DOUBLE_EQ(o.interval, 0.04);

    int height = 7;
    EXPECT_EQ(naCheckOutputDetails(L"", false, 100, height, 400, 300),
              L"出力ファイル名を指定してください。");
    EXPECT_TRUE(naCheckOutputDetails(L"a.avi", true, 100, height, 400, 300).empty());
    EXPECT_EQ(height, 75);
}

TEST(WalkAnimationSession, PlaysScrollsAndRecordsAlongAChosenPath) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    QTemporaryDir dir;
    CTalvixDoc& doc = s.document();
    // Two paths: the command asks which one.
    auto* other = new Na3DViewCameraPath(pathThrough({{0, -30, 5}, {5, -30, 5}}));
    other->setName(L"脇道");
    auto* walk = new Na3DViewCameraPath(pathThrough({{0, -40, 5}, {8, -40, 5}, {8, -32, 5}}));
    walk->setName(L"本道");
    doc.m_figures = {other, walk};
    doc.RecountFigureTypes();
    doc.m_sceneChanged = true;

    NaAppSession::onNextDialog([](QDialog* d) {
        auto* choice = qobject_cast<NaSelectCameraPathDlg*>(d);
        ASSERT_NE(choice, nullptr);
        EXPECT_FALSE(choice->okButton()->isEnabled());
        QListWidget* list = choice->list();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("本道"));
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(choice->okButton()->isEnabled());
        // A double click on the entry chooses it.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        if (choice->isVisible()) {
            ADD_FAILURE() << "the double click did not choose";
            QTest::mouseClick(choice->okButton(), Qt::LeftButton);
        }
    });
    ASSERT_TRUE(s.clickMenu({QStringLiteral("アニメーション"),
                             QStringLiteral("ウォークスルー アニメーション...")}));
    EXPECT_EQ(s.manager()->getMode(), 9);
    auto* tool = dynamic_cast<NaWAnimationHandler*>(s.manager()->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaWAnimationDlg* player = tool->dialog();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->pathName, L"本道");
    EXPECT_EQ(player->frameText(), QStringLiteral("1/3"));
    EXPECT_FALSE(s.document().CanUndo() && s.manager()->currentHandler()->allowsHistory());
    Na3DView* view = s.manager()->getMainView();
    Na3DPoint eye, d, u;
    ASSERT_TRUE(view->frame->getEye(eye, d, u));
    expectNear(eye, Na3DPoint(0, -40, 5), 1e-6);

    // One step right on the bar: the second key.
    player->scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(player->frameText(), QStringLiteral("2/3"));
    ASSERT_TRUE(view->frame->getEye(eye, d, u));
    expectNear(eye, Na3DPoint(8, -40, 5), 1e-6);
    expectNear(player->shownCamera(), Na3DPoint(8, -40, 5), 1e-4);

    // Settings: 4 divisions remap frame 2 of 3 to frame 4 of 9; recording an AVI file.
    const QString aviPath = dir.filePath(QStringLiteral("walk"));
    player->settingsRunner = [&aviPath](NaWAnimationOptionDlg& dlg) {
        dlg.options.divisions = 4;
        dlg.options.saveMovie = true;
        dlg.outputPath = aviPath.toStdWString();
        dlg.imageWidth = 64;
        dlg.imageHeight = 48;
        return naCheckWalkAnimationOptions(dlg.options).empty();
    };
    QTest::mouseClick(player->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(player->frameCount, 9);
    EXPECT_EQ(player->frameText(), QStringLiteral("4/9"));
    EXPECT_TRUE(player->isAvi) << "a name without an extension records an AVI file";

    // Recording from frame 4 writes frames 4..9, then the run ends by itself.
    QTest::mouseClick(player->runButton(), Qt::LeftButton);
    EXPECT_EQ(player->runButton()->text(), QStringLiteral("中止"));
    EXPECT_FALSE(player->settingsButton()->isEnabled());
    EXPECT_FALSE(player->closeButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([player] { return !player->running; }, 30000));
    EXPECT_EQ(player->runButton()->text(), QStringLiteral("実行"));
    EXPECT_TRUE(player->closeButton()->isEnabled());
    EXPECT_DOUBLE_EQ(player->interval, 0.5) << "the playback interval comes back";
    RiffFile avi(aviPath.toStdString());
    ASSERT_TRUE(avi.ok);
    const RiffChunk* movi = avi.find({"AVI ", "movi"});
    ASSERT_NE(movi, nullptr);
    EXPECT_EQ(movi->children.size(), 6u);
    EXPECT_EQ(movi->children[0].size, 64u * 3 * 48);
    const RiffChunk* strh = avi.find({"AVI ", "hdrl", "strl", "strh"});
    EXPECT_EQ(avi.u32(RiffFile::data(*strh) + 20), 5u);
    EXPECT_EQ(avi.u32(RiffFile::data(*strh) + 24), 10u) << "the playback interval of 0.5 s";

    // Speed mode counts the frames by the path's length; leaving it counts them by divisions
    // again (the divisions unchanged).
    player->settingsRunner = [](NaWAnimationOptionDlg& dlg) {
        dlg.options.bySpeed = true;
        dlg.options.shownSpeed = 8 * 3600;  // 8 per second, shown per hour
        dlg.options.framesPerSecond = 2;
        dlg.options.saveMovie = false;
        return naCheckWalkAnimationOptions(dlg.options).empty();
    };
    QTest::mouseClick(player->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(player->frameCount, 4) << "16 long at 4 per frame";
    EXPECT_DOUBLE_EQ(player->interval, 0.5);
    player->settingsRunner = [](NaWAnimationOptionDlg& dlg) {
        dlg.options.bySpeed = false;
        return true;
    };
    QTest::mouseClick(player->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(player->frameCount, 9);

    // Numbered images in a folder whose name has a dot; the tool ends in the middle of the
    // recording, which keeps the frames written so far.
    QDir(dir.path()).mkdir(QStringLiteral("my.dir"));
    const QString pngPath = dir.filePath(QStringLiteral("my.dir/shot.png"));
    player->settingsRunner = [&pngPath](NaWAnimationOptionDlg& dlg) {
        dlg.options.saveMovie = true;
        dlg.outputPath = pngPath.toStdWString();
        dlg.imageWidth = 32;
        dlg.imageHeight = 24;
        return true;
    };
    QTest::mouseClick(player->settingsButton(), Qt::LeftButton);
    EXPECT_FALSE(player->isAvi);
    player->showFrame(1);
    QTest::mouseClick(player->runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&dir] { return QFile::exists(dir.filePath(QStringLiteral("my.dir/shot2.png"))); },
        20000));
    s.manager()->endTool();
    NaAppSession::settle();
    EXPECT_EQ(s.manager()->getMode(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("my.dir/shot1.png"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("my1.bmp"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("my.dir/shot9.png"))));
}

TEST(WalkAnimationSession, WithoutAPathTheCommandExplains) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    std::wstring shown;
    s.manager()->messageHook = [&shown](const std::wstring& text) { shown = text; };
    s.manager()->onCommand(33052);
    NaAppSession::settle();
    EXPECT_EQ(shown, L"この操作は、ポリラインからカメラ経路を作成してから行ってください。");
    EXPECT_EQ(s.manager()->getMode(), 0);
}

}  // namespace walk_animation_test_file
