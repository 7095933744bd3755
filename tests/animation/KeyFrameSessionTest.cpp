// The key-frame window in the running application: a box bound to a translation joint, picked
// in the window's tree, given a curve from 0 to 5 with the add-curve dialog, 10 frames and the
// output "move.avi" in the set-up dialog, recorded with 実行. The AVI file is walked with the
// tests' RIFF reader and decoded by ffprobe; its first and last frames are the edit view at the
// times 0 and 1; the document's time and history are as before. Then the slider's gesture as one
// undo step, the curve buttons, the compact layout and failing recordings; Enter and Tab in the
// bound fields, a movie started at the last frame, and the movie's default path.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "KeyFrameWindowSupport.h"
#include "RiffReader.h"
#include "animation/NaAnimationFrameSource.h"
#include "animation/ui/NaFullAnimationDlg.h"
#include "animation/ui/NaFullAnimationDlg_DrawFrame.h"
#include "animation/ui/NaFullAnimationSetUpDlg.h"
#include "animation/ui/NaFullAnimation_AddAnimationCurveDlg.h"
#include "animation/ui/NaWAnimationOptionDetailDlg.h"
#include "app/NaDlgExpandButton.h"
#include "app/NaFramePane.h"
#include "app/NaInputEdit.h"
#include "app/NaMultiSelTreeCtrl.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaChangeAnimationTimeCommand.h"
#include "figures/NaAppSession.h"
#include "fileio/ui/NaNativeFormat.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaBmp.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "view/Na3DView.h"

namespace {

Na3DViewTPolyMesh* box(Na3DViewMaterial* material, double s) {
    const Na3DPoint c[8] = {{-s, -s, -s}, {s, -s, -s}, {s, s, -s}, {-s, s, -s},
                            {-s, -s, s},  {s, -s, s},  {s, s, s},  {-s, s, s}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    auto* solid = new NaTPolyMesh;
    for (const auto& q : quads) {
        solid->addTriangle(Na3DTriangle(c[q[0]], c[q[1]], c[q[2]]), 0);
        solid->addTriangle(Na3DTriangle(c[q[0]], c[q[2]], c[q[3]]), 0);
    }
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setGeometry(solid);
    mesh->setMaterial(material);
    return mesh;
}

void setText(QWidget* dialog, int id, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(QString::number(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void clickBox(QWidget* dialog, int id, bool wanted) {
    auto* box = dialog->findChild<QCheckBox*>(QString::number(id));
    ASSERT_NE(box, nullptr) << id;
    if (box->isChecked() != wanted)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void clickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// The share of pixels two pictures of one size have alike (each channel within 2).
double sameShare(const uint8_t* a, const NaBmp& b) {
    size_t same = 0;
    for (uint32_t y = 0; y < b.height; ++y)
        for (uint32_t x = 0; x < b.width; ++x) {
            const uint8_t* p = a + y * b.rowBytes + 3 * x;
            const uint8_t* q = b.pixels + y * b.rowBytes + 3 * x;
            same += std::abs(p[0] - q[0]) <= 2 && std::abs(p[1] - q[1]) <= 2 &&
                    std::abs(p[2] - q[2]) <= 2;
        }
    return double(same) / (double(b.width) * b.height);
}

// The mean column of the pixels that have the box's red.
double redColumn(const NaBmp& b) {
    double sum = 0;
    size_t count = 0;
    for (uint32_t y = 0; y < b.height; ++y)
        for (uint32_t x = 0; x < b.width; ++x) {
            const uint8_t* p = b.pixels + y * b.rowBytes + 3 * x;
            if (p[2] > 120 && p[1] < 60 && p[0] < 60) {
                sum += x;
                ++count;
            }
        }
    return count ? sum / count : -1;
}

struct KeyFrameScene {
    explicit KeyFrameScene(NaAppSession& s) {
        CTalvixDoc& doc = s.document();
        Na3DViewMaterial* red = doc.GetMaterialByColor(0x0000FF, true, false);
        red->m_ambientColor = 0x0000FF;
        mesh = box(red, 2);
        doc.m_figures.push_back(mesh);
        joint = new Na3DViewFigureGroup(L"移動", 1);
        doc.m_groups.push_back(joint);
        joint->addFigure(mesh, false);
        doc.RecountFigureTypes();
        doc.m_sceneChanged = doc.m_groupsChanged = true;
        s.manager()->redrawViews(0);
        NaAppSession::settle(200);
    }
    Na3DViewTPolyMesh* mesh;
    Na3DViewFigureGroup* joint;
};

NaFullAnimationDlg* openWindow(NaAppSession& s) {
    return openKeyFrameWindow(s);
}

// 1860 on the picked joint, the add-curve dialog answered with the slanted shape from 0 to 5.
void addSlantedCurve(NaFullAnimationDlg* w) {
    w->addCurveDialog = [](int& shape, float& start, float& end) {
        shape = 1;
        start = 0;
        end = 5;
        return true;
    };
    QTest::mouseClick(w->button(1860), Qt::LeftButton);
}

}  // namespace

TEST(KeyFrameSession, ABoxOnATranslationJointIsRecordedAsAnAviFile) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    KeyFrameScene scene(s);
    CTalvixDoc& doc = s.document();
    NaFullAnimationDlg* w = openWindow(s);
    ASSERT_NE(w, nullptr);
    QTreeWidgetItem* item = w->itemOf(scene.joint);
    ASSERT_NE(item, nullptr);
    clickItem(w->tree(), item);
    ASSERT_EQ(w->selectedJoints(), std::vector<Na3DViewFigureGroup*>{scene.joint});
    EXPECT_TRUE(w->field(1889)->isVisible());

    // A curve from 0 to 5: the slanted shape of the add-curve dialog.
    NaAppSession::onNextDialog([](QDialog* d) {
        auto* add = qobject_cast<NaFullAnimation_AddAnimationCurveDlg*>(d);
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add->shapeButton(1), Qt::LeftButton);
        EXPECT_EQ(add->shapeName(), QStringLiteral("斜め"));
        setText(add, 1917, QStringLiteral("0"));
        setText(add, 1918, QStringLiteral("5"));
        NaAppSession::clickButton(add, QStringLiteral("OK"));
    });
    QTest::mouseClick(w->button(1860), Qt::LeftButton);
    ASSERT_NE(scene.joint->m_animationCurve1, nullptr);
    Na2DPoint end;
    scene.joint->m_animationCurve1->getPoint(end, 1.0);
    EXPECT_NEAR(end.y, 5, 1e-9);
    EXPECT_TRUE(w->itemOf(scene.joint)->data(0, Qt::UserRole + 1).toBool()) << "the curve mark";

    // 10 frames, the recording into move.avi at the edit view's size.
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("move.avi"));
    Na3DView* main = s.manager()->getMainView();
    const int vw = main->clientWidth(), vh = main->clientHeight();
    NaAppSession::onNextDialog([&](QDialog* d) {
        auto* setUp = qobject_cast<NaFullAnimationSetUpDlg*>(d);
        ASSERT_NE(setUp, nullptr);
        setText(setUp, 1862, QStringLiteral("10"));
        clickBox(setUp, 1423, true);
        EXPECT_TRUE(setUp->detailsButton()->isEnabled());
        NaAppSession::onNextDialog([&](QDialog* dd) {
            auto* details = qobject_cast<NaWAnimationOptionDetailDlg*>(dd);
            ASSERT_NE(details, nullptr);
            clickBox(details, 1124, false);
            setText(details, 1428, movie);
            setText(details, 1119, QString::number(vw));
            setText(details, 1121, QString::number(vh));
            NaAppSession::clickButton(details, QStringLiteral("OK"));
        });
        QTest::mouseClick(setUp->detailsButton(), Qt::LeftButton);
        NaAppSession::clickButton(setUp, QStringLiteral("OK"));
    });
    QTest::mouseClick(w->setUpButton(), Qt::LeftButton);
    ASSERT_EQ(w->getFrameCount(), 10);
    ASSERT_TRUE(w->savesMovie());
    ASSERT_TRUE(w->isAvi());
    EXPECT_EQ(w->currentFrame(), 1);

    const size_t steps = doc.m_history.size();
    const float time = doc.m_animationTime;
    QTest::mouseClick(w->runButton(), Qt::LeftButton);
    EXPECT_EQ(w->runButton()->text(), QStringLiteral("中止"));
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->isPlaying(); }, 60000));
    EXPECT_EQ(w->runButton()->text(), QStringLiteral("実行"));
    EXPECT_EQ(doc.m_history.size(), steps) << "recording records no step";
    EXPECT_FLOAT_EQ(doc.m_animationTime, time);
    EXPECT_EQ(w->currentFrame(), 1);
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join(QStringLiteral(" | ")).toStdString();

    // The file as a player reads it.
    RiffFile avi(movie.toStdString());
    ASSERT_TRUE(avi.ok);
    const RiffChunk* avih = avi.find({"AVI ", "hdrl", "avih"});
    const RiffChunk* strh = avi.find({"AVI ", "hdrl", "strl", "strh"});
    const RiffChunk* movi = avi.find({"AVI ", "movi"});
    const RiffChunk* idx1 = avi.find({"AVI ", "idx1"});
    ASSERT_TRUE(avih && strh && movi && idx1);
    EXPECT_EQ(avi.u32(RiffFile::data(*avih) + 16), 10u);
    EXPECT_EQ(avi.u32(RiffFile::data(*strh) + 32), 10u);
    EXPECT_EQ(avi.u32(RiffFile::data(*strh) + 20), 1u);
    EXPECT_EQ(avi.u32(RiffFile::data(*strh) + 24), 10u) << "the interval 0.1 s";
    ASSERT_EQ(movi->children.size(), 10u);
    const uint32_t rowBytes = NaBmp::rowBytesFor(uint32_t(vw));
    for (const RiffChunk& f : movi->children) {
        EXPECT_EQ(f.id, "00db");
        EXPECT_EQ(f.size, rowBytes * uint32_t(vh));
    }
    EXPECT_EQ(idx1->size, 10u * 16);

    // Frame 1 is the edit view at time 0, frame 10 the edit view at time 1.
    NaBmp at0, at1;
    ASSERT_TRUE(naCaptureMainView(s.manager(), at0));
    {
        std::vector<Na3DViewFigureBase*> members;
        scene.joint->getFigures(members);
        for (Na3DViewFigureBase* f : members) f->beginChange();
        NaChangeAnimationTimeCommand* pose = doc.SetAnimationTime(1.0f);
        for (Na3DViewFigureBase* f : members) f->endChange();
        ASSERT_TRUE(naCaptureMainView(s.manager(), at1));
        for (Na3DViewFigureBase* f : members) f->beginChange();
        pose->swapTimeAndUndo();
        delete pose;
        for (Na3DViewFigureBase* f : members) f->endChange();
    }
    ASSERT_EQ(at0.width, uint32_t(vw));
    const uint8_t* first = reinterpret_cast<const uint8_t*>(avi.bytes.data()) +
                           RiffFile::data(movi->children.front());
    const uint8_t* last = reinterpret_cast<const uint8_t*>(avi.bytes.data()) +
                          RiffFile::data(movi->children.back());
    EXPECT_GT(sameShare(first, at0), 0.999);
    EXPECT_GT(sameShare(last, at1), 0.999);
    EXPECT_LT(sameShare(first, at1), 0.999) << "the box moved";
    // The box's red moved across the screen by the projection of the 5 units.
    double x0, y0, x1, y1;
    main->frame->worldToScreen(x0, y0, Na3DPoint(0, 0, 0));
    main->frame->worldToScreen(x1, y1, Na3DPoint(5, 0, 0));
    const double shift = redColumn(at1) - redColumn(at0);
    EXPECT_NEAR(shift, x1 - x0, std::max(3.0, std::fabs(x1 - x0) * 0.15));

    // An independent decoder reads the same 10 frames.
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (!ffprobe.isEmpty()) {
        QProcess probe;
        probe.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"),
                              QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
                              QStringLiteral("stream=nb_read_frames,width,height"),
                              QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"),
                              movie});
        ASSERT_TRUE(probe.waitForFinished(60000));
        const QString report = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_TRUE(report.contains(QStringLiteral("nb_read_frames=10"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("width=%1").arg(vw))) << report.toStdString();
    }
    NaAppSession::saveArtifact(NaAppSession::grab(s.frame()), QStringLiteral("keyframe_views.png"));
    NaAppSession::saveArtifact(NaAppSession::grab(w->window()),
                               QStringLiteral("keyframe_window.png"));
    QImage lastFrame(vw, vh, QImage::Format_RGB888);
    for (int y = 0; y < vh; ++y)
        for (int x = 0; x < vw; ++x) {
            const uint8_t* p = last + (vh - 1 - y) * rowBytes + 3 * x;
            lastFrame.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    NaAppSession::saveArtifact(lastFrame, QStringLiteral("keyframe_move_frame10.png"));
    if (ffprobe.isEmpty()) GTEST_SKIP() << "ffprobe is not installed (Debian package ffmpeg)";
}

TEST(KeyFrameSession, SliderCurveButtonsLayoutsAndFailingRecordings) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    KeyFrameScene scene(s);
    CTalvixDoc& doc = s.document();
    NaFullAnimationDlg* w = openWindow(s);
    ASSERT_NE(w, nullptr);
    clickItem(w->tree(), w->itemOf(scene.joint));
    // Without a curve the break buttons have nothing to act on.
    QTest::mouseClick(w->button(1863), Qt::LeftButton);
    ASSERT_FALSE(s.messages.isEmpty());
    EXPECT_EQ(s.messages.last(), QStringLiteral("削除されたアニメーション曲線はありません。"));
    EXPECT_FALSE(w->button(1884)->isEnabled());

    // A flat curve at the joint's value, then 5 typed as the value at the end of the curve.
    addSlantedCurve(w);
    ASSERT_NE(scene.joint->m_animationCurve1, nullptr);

    // The slider: a drag from frame 1 to the end is one undo step; undo returns frame and pose,
    // the joint's member included, and redo shows the last frame of the drag again.
    auto boxOf = [&] {
        std::array<double, 6> b{};
        scene.mesh->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        return b;
    };
    const std::array<double, 6> start = boxOf();
    const size_t steps = doc.m_history.size();
    QSlider* slider = w->slider();
    const QRect groove = slider->rect();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(6, groove.center().y()));
    for (int x = 20; x < groove.width(); x += 40)
        QTest::mouseMove(slider, QPoint(x, groove.center().y()));
    QTest::mouseMove(slider, QPoint(groove.width() - 2, groove.center().y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(groove.width() - 2, groove.center().y()));
    NaAppSession::settle();
    EXPECT_EQ(doc.m_history.size(), steps + 1);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"アニメーション位置の変更");
    EXPECT_GT(doc.m_animationTime, 0.9f);
    EXPECT_NEAR(scene.joint->m_value1, 5 * doc.m_animationTime, 1e-3);
    const float dragged = doc.m_animationTime;
    const std::array<double, 6> after = boxOf();
    EXPECT_GT(std::abs(after[0] - start[0]) + std::abs(after[1] - start[1]) +
                  std::abs(after[2] - start[2]),
              1.0)
        << "the joint's member follows the drag";
    doc.OnUndo();
    NaAppSession::settle(200);
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0);
    EXPECT_NEAR(scene.joint->m_value1, 0, 1e-6);
    EXPECT_EQ(w->currentFrame(), 1);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(boxOf()[k], start[k], 1e-9) << k;
    doc.OnRedo();
    NaAppSession::settle(200);
    EXPECT_FLOAT_EQ(doc.m_animationTime, dragged);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(boxOf()[k], after[k], 1e-9) << k;
    doc.OnUndo();
    NaAppSession::settle(200);
    // A key press is a gesture of its own.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    NaAppSession::settle();
    EXPECT_EQ(doc.m_history.size(), steps + 1) << "the undone step was replaced";
    EXPECT_EQ(w->currentFrame(), 2);

    // Playback without saving returns to its start frame.
    w->slider()->setValue(1);
    w->goToFrame(1);
    w->setFrameCount(4, true);
    w->setInterval(0.01f);
    QTest::mouseClick(w->runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->isPlaying(); }, 10000));
    EXPECT_EQ(w->currentFrame(), 1);
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0);

    // A recording into a folder that does not exist does not start.
    QTemporaryDir dir;
    NaFullAnimationDlg::SetUp setUp;
    setUp.frameCount = 4;
    setUp.saveMovie = true;
    setUp.outputPath = dir.filePath(QStringLiteral("none/x.avi")).toStdWString();
    w->applySetUp(setUp);
    s.messages.clear();
    QTest::mouseClick(w->runButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isPlaying());
    ASSERT_EQ(s.messages.size(), 1);
    // The message names the file and what the system said of it.
    EXPECT_EQ(s.messages[0], QStringLiteral("ファイルが開けませんでした。\n") +
                                 dir.filePath(QStringLiteral("none/x.avi")) + QStringLiteral(": ") +
                                 QString::fromLocal8Bit(std::strerror(ENOENT)));
    // Numbered images into a folder taken away after the first frame: the run stops with the
    // writer's message (the file cannot be made, not a full disk), the time is restored, the
    // history is untouched.
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    setUp.outputPath = dir.filePath(QStringLiteral("out/f.tga")).toStdWString();
    w->applySetUp(setUp);
    s.messages.clear();
    const size_t before = doc.m_history.size();
    QTest::mouseClick(w->runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.filePath(QStringLiteral("out/f1.tga"))); }, 10000));
    QDir(dir.filePath(QStringLiteral("out"))).removeRecursively();
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->isPlaying(); }, 10000));
    ASSERT_EQ(s.messages.size(), 1);
    // The words, then the frame's file and the system's reason.
    EXPECT_TRUE(s.messages[0].startsWith(QStringLiteral("ファイルが書き込みモードで開けません。\n") +
                                         dir.filePath(QStringLiteral("out/f"))))
        << s.messages[0].toStdString();
    EXPECT_TRUE(s.messages[0].endsWith(QStringLiteral(".tga: ") +
                                       QString::fromLocal8Bit(std::strerror(ENOENT))))
        << s.messages[0].toStdString();
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0);
    EXPECT_EQ(doc.m_history.size(), before);

    // Every group selected before a rebuild of the tree is selected after it, the first too.
    auto* second = new Na3DViewFigureGroup(L"回転", 2);
    doc.m_groups.push_back(second);
    w->rebuildGroupTree();
    w->selectGroup(second, true, true);
    ASSERT_EQ(w->selectedJoints().size(), 2u);
    w->rebuildGroupTree();
    EXPECT_EQ(w->selectedJoints().size(), 2u);

    // The document carries the window's settings in its animation chunk.
    w->setFrameCount(37, true);
    w->setInterval(0.25f);
    const NaNativeSettings saved = NaNativeFormat::settingsSnapshot(doc, s.manager());
    EXPECT_EQ(saved.animationFrames, 37u);
    EXPECT_FLOAT_EQ(saved.animationInterval, 0.25f);
    NaNativeSettings opened = saved;
    opened.animationFrames = 12;
    opened.animationImageWidth = 0;
    NaNativeFormat::applyOpenedSettings(s.manager(), opened);
    EXPECT_EQ(w->getFrameCount(), 12);
    int iw = 0, ih = 0;
    w->getImageSize(iw, ih);
    EXPECT_EQ(iw, 1) << "a width of 0 becomes 1";

    // The compact layout leaves the frame number, the slider and three buttons.
    QTest::mouseClick(w->expandButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isExpanded());
    EXPECT_FALSE(w->tree()->isVisible());
    EXPECT_TRUE(w->slider()->isVisible());
    EXPECT_TRUE(w->runButton()->isVisible());
    QTest::mouseClick(w->expandButton(), Qt::LeftButton);
    EXPECT_TRUE(w->tree()->isVisible());
}

// The key-frame window's fields of a picked joint show its limits and its value as they were
// given: held in single precision, with the seven digits a float holds and without rounding noise
// (a value typed with seven digits reads back as typed), each number whole in its field.
TEST(KeyFrameSession, JointFieldsShowTheirNumbersAsGivenAndWhole) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    constexpr double kDegree = 57.29577951308232;
    struct Row {
        const char* name;
        int kind;
        double value1, value2;  // degrees for the rotations
        std::vector<std::pair<int, const char*>> shown;
    };
    const Row rows[] = {
        {"回転", 2, -42.903238, 0, {{1886, "180"}, {1894, "-180"}, {1889, "-42.90324"}}},
        {"自由回転", 4, 81.234567, -45.5,
         {{1888, "180"}, {1898, "0"}, {1887, "180"}, {1896, "-180"}, {1892, "81.23457"},
          {1891, "-45.5"}}},
        // The lower limit follows the value: twice it, in single precision.
        {"移動", 1, -0.12345678, 0, {{1886, "1"}, {1894, "-0.2469136"}, {1889, "-0.1234568"}}},
    };
    std::vector<Na3DViewFigureGroup*> joints;
    for (const Row& r : rows) {
        auto* joint = new Na3DViewFigureGroup(QString::fromUtf8(r.name).toStdWString(), r.kind);
        const double f = r.kind == 1 ? 1.0 : 1.0 / kDegree;
        joint->setValues(r.value1 * f, r.value2 * f);
        doc.m_groups.push_back(joint);
        joints.push_back(joint);
    }
    doc.m_groupsChanged = true;
    s.manager()->redrawViews(0);
    NaAppSession::settle(200);
    NaFullAnimationDlg* w = openWindow(s);
    ASSERT_NE(w, nullptr);

    // The number fits when the text from its first character to its last is shown at once: the
    // cursor moved from the start to the end travels the text's whole width.
    const auto shownWhole = [](QLineEdit* e) {
        e->home(false);
        e->repaint();
        const int start = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        e->end(false);
        e->repaint();
        const int end = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        return end - start >= e->fontMetrics().horizontalAdvance(e->text()) - 1;
    };
    for (size_t k = 0; k < std::size(rows); ++k) {
        const Row& r = rows[k];
        clickItem(w->tree(), w->itemOf(joints[k]));
        NaAppSession::settle(100);
        ASSERT_EQ(w->selectedJoints(), std::vector<Na3DViewFigureGroup*>{joints[k]}) << r.name;
        for (const auto& [id, text] : r.shown) {
            const std::string where = std::string(r.name) + " " + std::to_string(id);
            QLineEdit* e = w->field(id);
            ASSERT_TRUE(e->isVisible()) << where;
            EXPECT_EQ(e->text().toStdString(), text) << where;
            EXPECT_TRUE(shownWhole(e)) << where << " shows part of " << e->text().toStdString()
                                       << " in " << e->width() << " pixels";
        }
    }
    NaAppSession::saveArtifact(NaAppSession::grab(w), "keyframe_joint_fields.png");

    // A value typed into 値 is taken and shown again as it was typed.
    clickItem(w->tree(), w->itemOf(joints[0]));
    NaAppSession::settle(100);
    QLineEdit* value = w->field(1889);
    value->setFocus();
    value->selectAll();
    QTest::keyClicks(value, QStringLiteral("92.903238"));
    QTest::keyClick(value, Qt::Key_Return);
    NaAppSession::settle(100);
    EXPECT_NEAR(joints[0]->m_value1 * kDegree, 92.903238, 1e-5);
    EXPECT_EQ(value->text().toStdString(), "92.90324");
}

// What a pick in the views selects is marked in the window too, a joint with its descendants (as
// far as their branches are open), and the fields follow once control returns.
TEST(KeyFrameSession, JointsPickedInTheViewsAreMarkedInTheWindow) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    KeyFrameScene scene(s);
    CTalvixDoc& doc = s.document();
    auto* child = new Na3DViewFigureGroup(L"回転", 2);
    child->m_parent = scene.joint;
    scene.joint->addChild(child);
    doc.m_groups.push_back(child);
    doc.m_groupsChanged = true;
    s.manager()->redrawViews(0);
    NaAppSession::settle(100);
    NaFullAnimationDlg* w = openWindow(s);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->itemOf(child), nullptr);
    const auto selected = [w] {
        std::vector<Na3DViewFigureGroup*> v = w->selectedJoints();
        std::sort(v.begin(), v.end());
        return v;
    };
    const auto both = [&] {
        std::vector<Na3DViewFigureGroup*> v{scene.joint, child};
        std::sort(v.begin(), v.end());
        return v;
    }();

    w->itemOf(scene.joint)->setExpanded(true);
    s.manager()->selectGroupInPanes(scene.joint, true);
    NaAppSession::settle(50);
    EXPECT_EQ(selected(), both);
    s.manager()->clearGroupSelectionInPanes();
    NaAppSession::settle(50);
    EXPECT_TRUE(selected().empty());

    // Under a closed branch: the branch opens down to the joint, whose own closed branch keeps
    // its items as they were. One joint marked shows its fields.
    w->itemOf(scene.joint)->setExpanded(false);
    s.manager()->selectGroupInPanes(child, true);
    NaAppSession::settle(50);
    EXPECT_EQ(selected(), std::vector<Na3DViewFigureGroup*>{child});
    EXPECT_TRUE(w->itemOf(scene.joint)->isExpanded());
    EXPECT_TRUE(w->field(1889)->isVisible());
    s.manager()->selectGroupInPanes(child, false);
    NaAppSession::settle(50);
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(w->field(1889)->isVisible());
}

// Enter or Tab in a bound field takes the typed bound, and the pane stays shown: for a joint with
// curves, and for one without, which takes the flat curves the graph shows so that its bounds
// stay. The bound is still there when the pane is shown again; undo takes it back.
TEST(KeyFrameSession, EnterAndTabInABoundFieldKeepTheBoundAndThePane) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    KeyFrameScene scene(s);
    CTalvixDoc& doc = s.document();
    NaFullAnimationDlg* w = openWindow(s);
    ASSERT_NE(w, nullptr);
    clickItem(w->tree(), w->itemOf(scene.joint));
    ASSERT_EQ(w->selectedJoints(), std::vector<Na3DViewFigureGroup*>{scene.joint});
    const auto upperBound = [&] {
        const Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
        float t1 = 0, b1 = 0, t2 = 0, b2 = 0;
        scene.joint->getAnimationData(c1, t1, b1, c2, t2, b2);
        return t1;
    };
    const auto marked = [&] { return w->itemOf(scene.joint)->data(0, Qt::UserRole + 1).toBool(); };

    struct Case {
        const char* how;
        Qt::Key key;
        bool curve;  // the joint has a curve from 0 to 5
    };
    const Case cases[] = {
        {"Return without a curve", Qt::Key_Return, false},
        {"keypad Enter without a curve", Qt::Key_Enter, false},
        {"Tab without a curve", Qt::Key_Tab, false},
        {"Return with a curve", Qt::Key_Return, true},
        {"Tab with a curve", Qt::Key_Tab, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.curve && !scene.joint->m_animationCurve1) {
            addSlantedCurve(w);
            ASSERT_NE(scene.joint->m_animationCurve1, nullptr);
        }
        ASSERT_EQ(scene.joint->m_animationCurve1 != nullptr, c.curve);
        const float before = upperBound();
        const int steps = doc.GetHistoryPosition();
        QLineEdit* upper = w->field(1886);
        ASSERT_TRUE(upper->isVisible());
        EXPECT_EQ(upper->text(), QString::number(before));
        // The field has the focus as a click gives it, in the pane's window made active (the
        // test display has no window manager to do that).
        QApplication::setActiveWindow(w->window());
        upper->setFocus();
        upper->selectAll();
        QTest::keyClicks(upper, QStringLiteral("40"));
        QTest::keyClick(upper, c.key);
        NaAppSession::settle(50);

        EXPECT_TRUE(s.manager()->isToolPaneVisible(7));
        EXPECT_TRUE(w->isVisible());
        EXPECT_FLOAT_EQ(upperBound(), 40);
        EXPECT_EQ(upper->text(), QStringLiteral("40"));
        EXPECT_NE(scene.joint->m_animationCurve1, nullptr);
        EXPECT_TRUE(marked()) << "the tree marks the joint with curves";
        ASSERT_EQ(doc.GetHistoryPosition(), steps + 1);
        std::wstring name;
        doc.m_history[size_t(doc.m_historyIndex)]->getName(name);
        EXPECT_EQ(name, L"表示範囲の変更（アニメーション曲線）");

        // Hidden and shown again, the pane shows the bound kept.
        s.manager()->showToolPane(7, false);
        NaAppSession::settle(50);
        ASSERT_EQ(openWindow(s), w);
        ASSERT_EQ(w->selectedJoints(), std::vector<Na3DViewFigureGroup*>{scene.joint});
        EXPECT_EQ(w->field(1886)->text(), QStringLiteral("40"));

        doc.OnUndo();
        NaAppSession::settle(50);
        EXPECT_FLOAT_EQ(upperBound(), before);
        EXPECT_EQ(scene.joint->m_animationCurve1 != nullptr, c.curve);
        EXPECT_EQ(marked(), c.curve);
        EXPECT_EQ(w->field(1886)->text(), QString::number(before));
    }
}

// A movie recorded while the slider stands on the last frame holds the whole animation from its
// first frame; afterwards the slider and the time are back where they were.
TEST(KeyFrameSession, AMovieStartedAtTheLastFrameHoldsEveryFrame) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    KeyFrameScene scene(s);
    CTalvixDoc& doc = s.document();
    NaFullAnimationDlg* w = openWindow(s);
    ASSERT_NE(w, nullptr);
    clickItem(w->tree(), w->itemOf(scene.joint));
    addSlantedCurve(w);
    ASSERT_NE(scene.joint->m_animationCurve1, nullptr);

    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("end.avi"));
    NaFullAnimationDlg::SetUp setUp;
    setUp.frameCount = 5;
    setUp.saveMovie = true;
    setUp.width = 64;
    setUp.height = 48;
    setUp.outputPath = movie.toStdWString();
    w->applySetUp(setUp);
    slideByKey(w, Qt::Key_End);
    ASSERT_EQ(w->currentFrame(), 5);
    ASSERT_FLOAT_EQ(doc.m_animationTime, 1);
    const size_t steps = doc.m_history.size();
    s.messages.clear();

    QTest::mouseClick(w->runButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->isPlaying(); }, 60000));
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(w->currentFrame(), 5);
    EXPECT_EQ(w->slider()->value(), 5);
    EXPECT_FLOAT_EQ(doc.m_animationTime, 1);
    EXPECT_NEAR(scene.joint->m_value1, 5, 1e-6);
    EXPECT_EQ(doc.m_history.size(), steps);

    RiffFile avi(movie.toStdString());
    ASSERT_TRUE(avi.ok);
    const RiffChunk* avih = avi.find({"AVI ", "hdrl", "avih"});
    const RiffChunk* movi = avi.find({"AVI ", "movi"});
    ASSERT_TRUE(avih && movi);
    EXPECT_EQ(avi.u32(RiffFile::data(*avih) + 16), 5u);
    ASSERT_EQ(movi->children.size(), 5u);
    // The first frame is the box at the start, not the last frame again.
    const RiffChunk& first = movi->children.front();
    const RiffChunk& last = movi->children.back();
    ASSERT_EQ(first.size, last.size);
    const char* a = avi.bytes.data() + RiffFile::data(first);
    const char* b = avi.bytes.data() + RiffFile::data(last);
    EXPECT_NE(std::memcmp(a, b, first.size), 0);
}

// The tests' home has no desktop folder, as a fresh account may not: the movie's default path is
// in the home folder, and where the desktop folder exists, in it. Recorded there, the movie is
// written; a path that cannot be written is named in the message, with the reason.
TEST(KeyFrameSession, TheDefaultMoviePathIsInAFolderThatExists) {
    const QString home = QDir::homePath();
    const QString desktop = home + QStringLiteral("/Desktop");
    struct Row {
        const char* how;
        bool desktopFolder;
        QString folder;
    };
    const Row rows[] = {{"no desktop folder", false, home}, {"a desktop folder", true, desktop}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.how);
        if (r.desktopFolder)
            ASSERT_TRUE(QDir().mkpath(desktop));
        else
            ASSERT_FALSE(QFileInfo::exists(desktop));
        NaAppSession s;
        ASSERT_TRUE(s.started());
        NaFullAnimationDlg* w = openWindow(s);
        ASSERT_NE(w, nullptr);
        const QString path = QString::fromStdWString(w->outputPath());
        EXPECT_EQ(path, r.folder + QStringLiteral("/Animation.avi"));

        NaFullAnimationDlg::SetUp setUp;
        setUp.frameCount = 2;
        setUp.saveMovie = true;
        setUp.width = 16;
        setUp.height = 16;
        setUp.outputPath = w->outputPath();
        w->applySetUp(setUp);
        QTest::mouseClick(w->runButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([w] { return !w->isPlaying(); }, 60000));
        EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(QFileInfo(path).isFile());
        ASSERT_TRUE(QFile::remove(path));

        // A folder where the movie should go.
        ASSERT_TRUE(QDir().mkpath(path));
        QTest::mouseClick(w->runButton(), Qt::LeftButton);
        EXPECT_FALSE(w->isPlaying());
        const QString reason = QString::fromLocal8Bit(std::strerror(EISDIR));
        EXPECT_EQ(s.messages, QStringList{QStringLiteral("ファイルが開けませんでした。\n") +
                                          path + QStringLiteral(": ") + reason});
        ASSERT_TRUE(QDir(path).removeRecursively());
    }
    QDir(desktop).removeRecursively();
}
