// The time side of the key-frame window: the slider gesture (one undo step), playback and
// recording on the window's timer, restoring the time, and the main view's camera of a frame.
#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>

#include "animation/NaAnimationFrameSource.h"
#include "animation/NaKeyFrameTiming.h"
#include "animation/ui/NaFullAnimationDlg.h"
#include "animation/ui/NaFullAnimationDlg_DrawFrame.h"
#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaKeepOnScreen.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeAnimationTimeCommand.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "render/ui/NaRenderWnd.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

using namespace NaKeyFrameTiming;

namespace {

// The member figures of the groups, each once.
std::vector<Na3DViewFigureBase*> membersOf(const std::vector<Na3DViewFigureGroup*>& groups) {
    std::vector<Na3DViewFigureBase*> out, members;
    for (Na3DViewFigureGroup* g : groups) {
        g->getFigures(members);
        for (Na3DViewFigureBase* f : members)
            if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    }
    return out;
}

void setCommandsEnabled(bool enabled) {
    if (CTalvixApp* app = CTalvixApp::instance())
        if (CMainFrame* frame = app->mainFrame()) frame->SetCommandsEnabled(enabled);
}

}  // namespace

// ---- posing a frame ---------------------------------------------------------------------------

void NaFullAnimationDlg::poseAt(float t, const std::vector<Na3DViewFigureGroup*>& groups,
                                bool bracket) {
    CTalvixDoc* doc = document();
    if (!doc) return;
    if (bracket && m_manager) m_manager->beginUpdate();
    poseDocumentAt(*doc, t, groups);
    if (bracket && m_manager) m_manager->endUpdate();
}

void NaFullAnimationDlg::goToFrame(int n) {
    CTalvixDoc* doc = document();
    if (!doc) return;
    m_frame = std::clamp(n, 1, m_frameCount);
    poseAt(timeOfFrame(m_frame, m_frameCount), animatedGroups(*doc), false);
    updateJointValueFields();
    refreshControls();
    applyFrameCamera(m_frame);
    m_graph->update();
    if (m_manager) m_manager->redrawViews(0);
}

void NaFullAnimationDlg::restoreStartTime() {
    CTalvixDoc* doc = document();
    if (!doc) return;
    m_frame = frameA(m_startTime, m_frameCount);
    poseAt(m_startTime, animatedGroups(*doc), true);
    updateJointValueFields();
    refreshControls();
    applyFrameCamera(m_frame);
    m_graph->update();
    if (m_manager) m_manager->redrawViews(0);
}

void NaFullAnimationDlg::onAnimationTimeChanged() {
    CTalvixDoc* doc = document();
    if (!doc) return;
    m_frame = frameB(doc->m_animationTime, m_frameCount);
    applyFrameCamera(m_frame);
    updateJointValueFields();
    m_graph->update();
    refreshControls();
}

void NaFullAnimationDlg::placeFrameCameraWhenOpened() {
    // The open goes on after the settings: it fits the views to the new scene, and the views
    // take the scene's box when they next draw. Placed before, the eye would be moved with the
    // box (and with no box yet, the render would see nothing).
    QTimer::singleShot(0, this, [this] {
        m_placeCameraPending = true;
        placePendingFrameCamera();
    });
}

void NaFullAnimationDlg::placePendingFrameCamera() {
    CTalvixDoc* doc = document();
    if (!m_placeCameraPending || !doc) return;
    // Not drawn yet: the views' rebuild tells when they have the box.
    if (doc->m_sceneChanged) {
        if (m_manager) m_manager->redrawViews(0);
        return;
    }
    m_placeCameraPending = false;
    applyFrameCamera(m_frame);
}

void NaFullAnimationDlg::applyFrameCamera(int n) {
    if (!m_cameraPath || !m_manager) return;
    Na3DView* main = m_manager->getMainView();
    Na3DPoint eye, look, up;
    if (!main || !cameraOfFrame(m_cameraPath->path(), n, m_frameCount, eye, look, up)) return;
    if (!main->frame->isPerspective()) main->setPerspective(true, main->frame->getPerspectiveAngle());
    m_manager->redrawViews(0);
    m_manager->beginUpdate();
    double a[3] = {0, 0, 0};
    const bool placed = main->frame->lookFrom(a[0], a[1], a[2], eye, look, up);
    m_manager->endUpdate();
    // The view keeps its own copy of the angles.
    if (placed) main->setViewAngles(a[0], a[1], a[2]);
    main->redraw();
}

// ---- the slider -------------------------------------------------------------------------------

void NaFullAnimationDlg::sliderAction(int action) {
    CTalvixDoc* doc = document();
    if (!doc || m_playing) return;
    if (m_manager) m_manager->beginUpdate();
    // The slider has applied the action to its position already.
    const int frame = std::clamp(m_slider->sliderPosition(), 1, m_frameCount);
    m_frame = frame;
    const float t = timeOfFrame(frame, m_frameCount);
    if (!m_gesture) {
        m_gestureGroups = animatedGroups(*doc);
        for (Na3DViewFigureBase* f : membersOf(m_gestureGroups)) f->beginChange();
    }
    m_gesture = true;
    if (m_pending) {
        // Later steps only show their frame: recording each one would cost a skinning pass with
        // per-point records at every mouse move. The gesture's one step is made at its end.
        if (NaDocumentViewHooks* hooks = doc->getViewHooks()) hooks->animationTimeChanging();
        doc->m_animationTime = t;
        Na3DViewFigureGroup::poseAnimationAt(doc->m_groups, t);
    } else {
        // The first step records the poses from the ones before the gesture, whatever they were
        // (a joint moved by hand and not keyed included), so that undo brings them back.
        m_pending = doc->SetAnimationTime(t);
        m_pendingTime = t;
    }
    applyFrameCamera(frame);
    updateJointValueFields();
    showFrameNumber();
    if (m_manager) m_manager->endUpdate();
    m_graph->update();
    if (m_manager) m_manager->redrawViews(0);
    // A key or a click outside the thumb is a gesture of its own.
    if (action != QAbstractSlider::SliderMove && !m_slider->isSliderDown() &&
        !(QApplication::mouseButtons() & Qt::LeftButton))
        QTimer::singleShot(0, this, [this] {
            if (m_gesture && !m_slider->isSliderDown()) sliderGestureEnded();
        });
}

void NaFullAnimationDlg::takeBackPending() {
    CTalvixDoc* doc = document();
    if (!m_pending || !doc) return;
    // Its records were made against the poses of its own time: the frames shown since are
    // posed back to it before the records are undone.
    if (doc->m_animationTime != m_pendingTime) {
        doc->m_animationTime = m_pendingTime;
        Na3DViewFigureGroup::poseAnimationAt(doc->m_groups, m_pendingTime);
    }
    m_pending->swapTimeAndUndo();
    delete m_pending;
    m_pending = nullptr;
}

void NaFullAnimationDlg::sliderGestureEnded() {
    CTalvixDoc* doc = document();
    if (!doc || !m_gesture) return;
    if (m_manager) m_manager->beginUpdate();
    m_gesture = false;
    for (Na3DViewFigureBase* f : membersOf(m_gestureGroups)) f->endChange();
    m_gestureGroups.clear();
    if (m_pending && doc->m_animationTime != m_pendingTime) {
        // The gesture moved on from its first frame: the step is the change from the poses
        // before the gesture to the last frame shown.
        const float t = doc->m_animationTime;
        takeBackPending();
        m_pending = doc->SetAnimationTime(t);
        m_pendingTime = t;
    }
    if (m_pending) {
        doc->AddCommand(m_pending);
        m_pending = nullptr;
    }
    if (m_manager) {
        m_manager->onJointsChanged(doc->m_groups);
        m_manager->endUpdate();
    }
    updateJointValueFields();
    refreshControls();
    m_graph->update();
    if (m_manager) m_manager->redrawViews(0);
}

// ---- playback and recording -------------------------------------------------------------------

void NaFullAnimationDlg::onRun() {
    CTalvixDoc* doc = document();
    if (!doc) return;
    if (m_playing) {
        stopPlayback();
        return;
    }
    m_savedInterval = m_interval;
    if (m_saveMovie) m_interval = 0.1f;
    m_playing = true;
    if (m_saveMovie) {
        NaAnimationOutput::Settings s;
        s.path = m_outputPath;
        s.isAvi = m_isAvi;
        s.interval = m_savedInterval;
        s.width = m_width;
        s.height = m_height;
        if (!m_output.open(s)) {
            naMessage(QString::fromStdWString(m_output.openFailure()), QMessageBox::Warning,
                      this);
            m_playing = false;
            m_interval = m_savedInterval;
            return;
        }
    }
    m_run->setText(QStringLiteral("中止"));
    m_setUpButton->setEnabled(false);
    setCommandsEnabled(false);
    if (m_manager) m_manager->endTool();
    // Playback goes on from the frame shown, but a movie holds the whole animation: it is
    // written from the first frame, and the time shown before comes back at its end.
    m_startTime = doc->m_animationTime;
    if (m_saveMovie) goToFrame(1);
    m_timer->start(static_cast<int>(m_interval * 1000));
    if (m_saveMovie && m_outputKind == 1)
        if (NaRenderWnd* render = NaRenderWnd::instance()) {
            // Beside this window, as far as the screen lets it.
            const QRect me = frameGeometry();
            render->move(me.right(), me.top());
            render->show();
            NaKeepOnScreen::keep(render);
        }
}

int NaFullAnimationDlg::writeFrame(int n) {
    std::wstring message;
    const int r = naWriteAnimationFrame(m_manager, m_output, m_outputKind, n, m_frameCount, message);
    if (r == NaAnimationOutput::kWriteFailed) m_output.abandon();
    if (!message.empty()) naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
    return r;
}

void NaFullAnimationDlg::endRun(bool restoreTime) {
    m_timer->stop();
    // A file that could not be written is gone already; a complete one is put in place.
    std::wstring closing;
    if (m_saveMovie && !m_output.close(closing))
        naMessage(QString::fromStdWString(closing), QMessageBox::Warning, this);
    if (restoreTime) restoreStartTime();
    m_interval = m_savedInterval;
    m_playing = false;
    m_run->setText(QStringLiteral("実行"));
    m_setUpButton->setEnabled(true);
    setCommandsEnabled(true);
}

void NaFullAnimationDlg::onTick() {
    const int f = m_frame;
    if (f >= m_frameCount && (m_saveMovie || !m_repeat)) {
        m_timer->stop();
        int r = NaAnimationOutput::kWritten;
        if (m_saveMovie) r = writeFrame(m_frameCount);
        // A failed last frame keeps the document at it.
        const bool failed =
            r != NaAnimationOutput::kWritten && r != NaAnimationOutput::kRenderingStopped;
        endRun(!failed);
        return;
    }
    if (f >= m_frameCount) {
        goToFrame(1);
        return;
    }
    if (m_saveMovie) {
        m_timer->stop();
        const int r = writeFrame(f);
        if (r != NaAnimationOutput::kWritten) {
            endRun(true);
            return;
        }
        goToFrame(f + 1);
        m_timer->start(static_cast<int>(m_interval * 1000));
        return;
    }
    goToFrame(f + 1);
}

void NaFullAnimationDlg::stopPlayback() {
    if (!m_playing) return;
    m_timer->stop();
    restoreStartTime();
    m_playing = false;
    m_run->setText(QStringLiteral("実行"));
    m_setUpButton->setEnabled(true);
    setCommandsEnabled(true);
    m_interval = m_savedInterval;
    // The frames written so far stay: the file is completed.
    std::wstring message;
    if (m_saveMovie && !m_output.close(message))
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
}
