// The linear extrusion tool in the running application: the zero vector refused on first use,
// the vector clicked in the plan view and taken from the 3D cursor, divisions typed, OK; the
// closed solid with both faces filed as one step "直線押し出し"; the rubber line from the start
// point to the mouse in the front view, shown while current and taken off by a right click.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <mutex>
#include <thread>

#include "GenerateSessionSupport.h"
#include "app/NaInputEdit.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaPolyLine.h"
#include "support/NaFramePixels.h"
#include "tools/generate/NaLinearSweepHandler.h"
#include "tools/generate/ui/NaLinearSweepDlg.h"
#include "view/NaArrowDrawObject.h"

using namespace generate_test;

TEST(LinearSweepSession, ClosedSquareAlongTheCursorAxis) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    NaPolyLine square;
    square.setPoints({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    auto* source = addFigure(doc, new Na3DViewPolyLine(square, doc.m_materials[0]));
    source->setSelected(true);
    Na3DView* view = planView(manager, -2, 6, -2, 6, 1.0);
    NaAppSession::settle(200);

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("直線押し出し...")}));
    auto* tool = dynamic_cast<NaLinearSweepHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaLinearSweepDlg* dialog = tool->dialog();
    EXPECT_TRUE(dialog->topCheck->isEnabled());
    EXPECT_EQ(dialog->divisionsEdit->text(), QStringLiteral("1"));
    const int stepsBefore = doc.GetHistoryPosition();

    // First use: the vector is zero, and OK says so.
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    ASSERT_FALSE(session.messages.isEmpty());
    EXPECT_EQ(session.messages.last(),
              QStringLiteral("押し出す方向には、長さが0より大きいベクトルを指定して下さい。"));
    EXPECT_EQ(manager->currentHandler(), tool);

    // Two clicks give the vector; a right click between would have forgotten the start.
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {1, 1, 0}));
    EXPECT_TRUE(dialog->waitsForEndPoint());
    QTest::mouseClick(view, Qt::RightButton, {}, widgetPoint(view, {3, 1, 0}));
    EXPECT_FALSE(dialog->waitsForEndPoint());
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {1, 1, 0}));
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {4, 1, 0}));
    dialog->setCompact(false);
    EXPECT_EQ(dialog->vectorEdits[0]->text(), QStringLiteral("3"));
    EXPECT_EQ(tool->arrow()->m_segment.getPoint1(), Na3DPoint(4, 1, 0));

    // The 3D cursor's Z axis (unrotated, 20 high) replaces it.
    QTest::mouseClick(dialog->cursorButton, Qt::LeftButton);
    EXPECT_EQ(dialog->vectorEdits[2]->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog->vectorEdits[0]->text(), QStringLiteral("0"));
    dialog->divisionsEdit->setFocus();
    dialog->divisionsEdit->selectAll();
    QTest::keyClicks(dialog->divisionsEdit, QStringLiteral("2"));
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    NaAppSession::settle(100);

    EXPECT_EQ(manager->getMode(), 0);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* solid = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[1]);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->getSolid()->getTriangleCount(), 20);
    EXPECT_EQ(solid->getSolid()->checkConsistency(true), "");
    EXPECT_NEAR(std::fabs(signedVolume(*solid->getSolid())), 2 * 2 * 20, 1e-9);
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"直線押し出し");
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("linear_sweep_result.png"));

    // The next use brings the vector back, with one division again.
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("直線押し出し...")}));
    tool = dynamic_cast<NaLinearSweepHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->dialog()->vectorEdits[2]->text(), QStringLiteral("20"));
    EXPECT_EQ(tool->dialog()->divisionsEdit->text(), QStringLiteral("1"));
    QTest::mouseClick(tool->dialog()->cancelButton, Qt::LeftButton);
    NaAppSession::settle();
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
}

class NaOpenGLFrameTestAccess {
public:
    static std::mutex& eventMutex(NaOpenGLFrame& f) { return f.m_eventMutex; }
    static std::mutex& sceneMutex(NaOpenGLFrame& f) { return f.m_sceneMutex; }
};

namespace linear_sweep_test {

// Stops the frame's drawing thread right after a pass, while that pass still holds the scene:
// the thread takes the event lock, held here, before it lets the scene go. Nothing may wait for
// the scene until `held` is let go. False when no pass could be stopped so.
bool stopAtAPassEnd(NaOpenGLFrame& frame, std::unique_lock<std::mutex>& held) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        const int passes = frame.threadPassCount();
        frame.requestDraw();
        held = std::unique_lock<std::mutex>(NaOpenGLFrameTestAccess::eventMutex(frame));
        if (frame.threadPassCount() != passes || !frame.isPassFinished()) {
            while (frame.threadPassCount() == passes && waited.elapsed() < 20000)
                std::this_thread::yield();
            std::mutex& scene = NaOpenGLFrameTestAccess::sceneMutex(frame);
            if (frame.threadPassCount() == passes) {  // the pass never ended
                held.unlock();
                return false;
            }
            if (!scene.try_lock()) return true;
            // The pass had let the scene go already: once more.
            scene.unlock();
        }
        held.unlock();
        NaAppSession::settle(20);
    }
    return false;
}

// How many pixels of row y, x0 <= x < x1, show the pixel of `before` inverted, as a white XOR line
// drawn over it does.
int invertedPixels(const NaBmp& shown, const NaBmp& before, int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
        if (NaFramePixels::colorNear(NaFramePixels::pixelAt(shown, x, y),
                                     NaFramePixels::pixelAt(before, x, y) ^ 0x00FFFFFFu, 2))
            ++n;
    return n;
}

// invertedPixels on the view's picture once it is 0, as a line taken off leaves it, or after 20 s.
int pixelsLeft(Na3DView* view, const NaBmp& before, int y, int x0, int x1) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int n = invertedPixels(NaAppSession::shownPicture(view), before, y, x0, x1);
        if (n == 0 || waited.elapsed() > 20000) return n;
    }
}

}  // namespace linear_sweep_test

// The rubber line from the start point to the mouse in the front view, with the views drawing at
// once or on their drawing threads: it stays shown between mouse moves, also while a thread pass
// draws the scene anew, and a right click takes it off with the start point.
TEST(LinearSweepSession, RubberLineStaysWhileCurrentAndGoesWithTheReset) {
    using namespace linear_sweep_test;
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "drawing threads" : "drawing at once");
        NaAppSession session;
        ASSERT_TRUE(session.started());
        CTalvixDoc& doc = session.document();
        Na3DViewManager* manager = session.manager();
        NaPolyLine square;
        square.setPoints({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
        addFigure(doc, new Na3DViewPolyLine(square, doc.m_materials[0]))->setSelected(true);
        if (threaded) {
            ASSERT_TRUE(session.clickMenu(
                {QStringLiteral("表示"), QStringLiteral("マルチスレッド描画を行う")}));
        }
        ASSERT_EQ(manager->isSynchronousDrawing(), !threaded);
        Na3DView* front = nullptr;
        for (int i = 0; i < manager->viewCount(); ++i)
            if (manager->getView(i)->viewKind == 2 || manager->getView(i)->viewKind == 3)
                front = manager->getView(i);
        ASSERT_NE(front, nullptr);
        ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("直線押し出し...")}));
        auto* tool = dynamic_cast<NaLinearSweepHandler*>(manager->currentHandler());
        ASSERT_NE(tool, nullptr);

        // The start point, clicked in the upper left of the front view.
        QTest::mouseClick(front, Qt::LeftButton, {}, QPoint(front->width() / 4, front->height() / 4));
        ASSERT_TRUE(tool->dialog()->waitsForEndPoint());
        const NaBmp before = NaAppSession::shownPicture(front);
        double sx = 0, sy = 0;
        front->frame->worldToScreen(sx, sy, tool->dialog()->getStartPointWorld());
        const int y = static_cast<int>(sy), x0 = static_cast<int>(sx);
        const int length = front->clientWidth() / 3;
        ASSERT_LT(x0 + length, front->clientWidth());

        // The mouse moves right along the start point's row: a horizontal line follows it.
        const QPoint mouse(x0 + length, y);
        QTest::mouseMove(front, mouse);
        QMouseEvent move(QEvent::MouseMove, mouse, front->mapToGlobal(mouse), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(front, &move);
        const int inner = length - 20;  // the line's pixels, away from both ends
        EXPECT_EQ(invertedPixels(NaAppSession::shownPicture(front), before, y, x0 + 10, x0 + 10 + inner), inner);
        if (threaded) {
            // The drawing thread draws the scene anew and shows each present: the line stays.
            const int passes = front->frame->threadPassCount();
            front->frame->requestDraw();
            QElapsedTimer waited;
            waited.start();
            while (front->frame->threadPassCount() == passes && waited.elapsed() < 20000)
                NaAppSession::settle(20);
            EXPECT_GT(front->frame->threadPassCount(), passes);
            EXPECT_EQ(invertedPixels(NaAppSession::shownPicture(front), before, y, x0 + 10, x0 + 10 + inner),
                      inner);
        }

        // The right click forgets the start point and takes the line off. With drawing threads it
        // comes just after a pass showed the line, while that pass still holds the scene: the line
        // cannot be taken off the picture at once, and nothing else would do it later.
        std::unique_lock<std::mutex> held;
        if (threaded) {
            ASSERT_TRUE(stopAtAPassEnd(*front->frame, held));
        }
        QTest::mouseClick(front, Qt::RightButton, {}, mouse);
        if (held.owns_lock()) held.unlock();
        EXPECT_FALSE(tool->dialog()->waitsForEndPoint());
        EXPECT_EQ(pixelsLeft(front, before, y, x0 + 10, x0 + 10 + inner), 0);
        QTest::mouseClick(tool->dialog()->cancelButton, Qt::LeftButton);
        NaAppSession::settle();
    }
}
