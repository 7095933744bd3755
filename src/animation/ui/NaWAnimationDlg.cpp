/*
 * Plays a walk along camera paths in the main view and can record it as a movie. The scroll bar
 * holds the current frame: showFrame() samples the paths, places the camera and moves the bar, and
 * onTick() reads the bar to find the next frame. A run begins in onRun(), which borrows the
 * interval and the drawing mode, and each way of ending it gives them back. Settings are edited on
 * a copy in another dialog and taken over only when accepted, after which the frames are
 * recounted.
 */
#include "animation/ui/NaWAnimationDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "animation/NaAnimationFrameSource.h"
#include "animation/ui/NaWAnimationOptionDlg.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "figures/NaModelTolerance.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "fileio/animation/NaAnimationImages.h"
#include "foundation/NaDirection.h"
#include "render/ui/NaRenderWnd.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

QLineEdit* readOnlyEdit(QWidget* parent, int id) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::number(id));
    e->setReadOnly(true);
    return e;
}

// Empty text shows nothing, so callers can pass a message on without testing it.
void tell(const std::wstring& text, QWidget* parent) {
    if (!text.empty()) naMessage(QString::fromStdWString(text), QMessageBox::Warning, parent);
}

}  // namespace

NaWAnimationDlg::NaWAnimationDlg(Na3DViewManager* manager,
                                 const std::vector<Na3DViewCameraPath*>& paths)
    : NaToolDialog(manager, QStringLiteral("ウォークスルー アニメーション")), m_paths(paths) {
    frameCount = 0;
    for (Na3DViewCameraPath* p : m_paths) {
        pathLength += p->path().eyePathLength();
        frameCount += p->path().getKeyCount();
    }
    // At least one frame, so that the bar's range 1..frameCount is valid even without paths or
    // keys.
    frameCount = std::max(frameCount, 1);
    Na3DView* main = manager ? manager->getMainView() : nullptr;
    if (main && !main->frame->isPerspective()) {
        main->setPerspective(true, main->frame->getPerspectiveAngle());
        main->redraw();
    }
    if (!m_paths.empty() && m_paths[0]->path().getKeyCount() > 0) {
        Na3DPoint look;
        m_paths[0]->path().getTargetPoint(look, 0);
        // A first key without a look-at distance would leave the camera no direction.
        if (look.length() >= 5e-05) screenDistance = look.length();
        pathName = QString::fromStdWString(m_paths[0]->getName()).toStdWString();
    }
    if (main) {
        Na3DPoint e, d, u;
        // Places the camera again at its own eye, now with the screenDistance taken from the first
        // key.
        if (main->frame->getEye(e, d, u)) placeCamera(e, d, u);
        imageWidth = std::max(1, main->clientWidth() - 10);
        imageHeight = std::max(1, main->clientHeight() - 10);
    }
    outputPath = naDefaultAnimationPath(L"WalkThroughAnimation.avi");

    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QString::fromStdWString(pathName), this);
    name->setObjectName(QStringLiteral("1697"));
    layout->addWidget(name);
    auto* frameRow = new QHBoxLayout;
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName(QStringLiteral("1416"));
    m_scroll->setMinimumWidth(200);
    frameRow->addWidget(m_scroll, 1);
    m_frameText = readOnlyEdit(this, 1433);
    m_frameText->setMaximumWidth(90);
    frameRow->addWidget(m_frameText);
    layout->addLayout(frameRow);
    auto* group = new QGroupBox(QStringLiteral("現在のカメラ位置"), this);
    auto* grid = new QGridLayout(group);
    const int ids[3] = {1020, 1022, 1024};
    const QString axes[3] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    for (int k = 0; k < 3; ++k) {
        QLabel* label = makeLabel(group, 1670 + k, axes[k]);
        m_camera[k] = readOnlyEdit(group, ids[k]);
        grid->addWidget(label, 0, 2 * k);
        grid->addWidget(m_camera[k], 0, 2 * k + 1);
        colourAxis(label, nullptr, k);
    }
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    m_settings = new QPushButton(QStringLiteral("設定..."), this);
    m_settings->setObjectName(QStringLiteral("1417"));
    m_run = new QPushButton(QStringLiteral("実行"), this);
    m_run->setObjectName(QStringLiteral("1418"));
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setObjectName(QStringLiteral("2"));
    buttons->addWidget(m_settings);
    buttons->addWidget(m_run);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);

    connect(m_scroll, &QScrollBar::actionTriggered, this, &NaWAnimationDlg::onScroll);
    connect(m_run, &QPushButton::clicked, this, &NaWAnimationDlg::onRun);
    connect(m_settings, &QPushButton::clicked, this, &NaWAnimationDlg::onSettings);
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_timer, &QTimer::timeout, this, &NaWAnimationDlg::onTick);

    // The slot hangs on actionTriggered, which setRange() does not emit, so the first frame is
    // shown by the explicit call below. The page step is a tenth of the way: 101 frames give 10,
    // and 5 frames give 0, raised to 1.
    m_scroll->setRange(1, frameCount);
    m_scroll->setPageStep(std::max(1, (frameCount - 1) / 10));
    showFrame(1);
}

NaWAnimationDlg::~NaWAnimationDlg() {
    // Destroying the window during a run still closes the movie and restores the drawing mode.
    stopRun();
}

std::vector<const NaCameraPathFigure*> NaWAnimationDlg::pathGeometries() const {
    std::vector<const NaCameraPathFigure*> out;
    for (Na3DViewCameraPath* p : m_paths) out.push_back(&p->path());
    return out;
}

// Gathered anew from the members for each sample, so changed settings take effect with the next
// frame shown.
NaWalkAnimationTiming NaWAnimationDlg::timing() const {
    NaWalkAnimationTiming t;
    t.divisions = divisions;
    t.bySpeed = bySpeed;
    t.speed = moveSpeed;
    t.framesPerSecond = framesPerSecond;
    return t;
}

int NaWAnimationDlg::currentFrame() const {
    return m_scroll->value();
}

QString NaWAnimationDlg::frameText() const {
    return m_frameText->text();
}

Na3DPoint NaWAnimationDlg::shownCamera() const {
    return m_eye;
}

bool NaWAnimationDlg::sampleFrame(int a, Na3DPoint& eye, Na3DPoint& direction,
                                  Na3DPoint& up) const {
    return naWalkAnimationSample(pathGeometries(), timing(), a, eye, direction, up);
}

void NaWAnimationDlg::placeCamera(const Na3DPoint& eye, const Na3DPoint& direction,
                                  const Na3DPoint& up) {
    Na3DView* main = m_manager ? m_manager->getMainView() : nullptr;
    if (!main) return;
    if (!main->frame->isPerspective())
        main->setPerspective(true, main->frame->getPerspectiveAngle());
    main->abortDraw();
    // The angles are worked out while the scene is locked; the lock is released before they are
    // handed to the manager and the view is redrawn.
    main->lockScene();
    double a[3] = {0, 0, 0};
    const bool placed =
        main->frame->lookFrom(a[0], a[1], a[2], eye, naDirection(direction, 0.0) * screenDistance, up);
    main->unlockScene();
    // The view keeps its own copy of the angles (and the angle panes follow it).
    if (placed) m_manager->setViewAngles(a[0], a[1], a[2]);
    main->redraw();
}

void NaWAnimationDlg::showFrame(int a) {
    Na3DPoint eye, direction, up;
    // A frame the paths do not reach shows nothing new.
    if (!sampleFrame(a, eye, direction, up)) return;
    placeCamera(eye, direction, up);
    // The camera is placed with the unconverted eye. Only this copy is turned into the user's
    // coordinates, and it is what the fields and shownCamera() give.
    m_eye = eye;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(m_eye);
    const QString numbers[3] = {QString::number(m_eye.x, 'g', 7), QString::number(m_eye.y, 'g', 7),
                                QString::number(m_eye.z, 'g', 7)};
    for (int k = 0; k < 3; ++k) m_camera[k]->setText(numbers[k]);
    // The bar is moved by the program here, so its signals are held back. Its new value is what
    // currentFrame() returns at the next tick.
    const QSignalBlocker block(m_scroll);
    m_scroll->setValue(a);
    m_frameText->setText(QStringLiteral("%1/%2").arg(a).arg(frameCount));
}

void NaWAnimationDlg::onScroll(int) {
    // The bar has moved its position by the action already (clamped to its range).
    showFrame(std::clamp(m_scroll->sliderPosition(), 1, frameCount));
}

int NaWAnimationDlg::writeFrame(int a) {
    std::wstring message;
    const int r = naWriteAnimationFrame(m_manager, m_output, outputKind, a, frameCount, message);
    if (r != NaAnimationOutput::kWritten) showWriteFailure(r, message);
    return r;
}

void NaWAnimationDlg::showWriteFailure(int result, const std::wstring& message) {
    // A write that failed leaves nothing behind; a full AVI file or a stopped rendering keeps
    // the frames written before (closeStream completes the file).
    if (result == NaAnimationOutput::kWriteFailed) m_output.abandon();
    tell(message, this);
}

bool NaWAnimationDlg::openStream() {
    NaAnimationOutput::Settings s;
    s.path = outputPath;
    s.isAvi = isAvi;
    // savedInterval, not interval, since a recording run has set the latter to its own timer pace.
    // onRun() must therefore save it before opening the stream.
    s.interval = savedInterval;
    s.width = imageWidth;
    s.height = imageHeight;
    return m_output.open(s);
}

void NaWAnimationDlg::closeStream() {
    std::wstring message;
    if (!m_output.close(message)) tell(message, this);
}

// The same button starts and stops. The output is opened before any control changes, so a failure
// only has to put back running and interval.
void NaWAnimationDlg::onRun() {
    if (running) {
        stopRun();
        return;
    }
    savedInterval = interval;
    // While recording, the timer pace is separate from the movie's: an interval of 0.04 is kept
    // for the file, while the ticks come every 100 ms.
    if (saveMovie) interval = 0.1;
    running = true;
    if (saveMovie) {
        if (!openStream()) {
            tell(m_output.openFailure(), this);
            running = false;
            interval = savedInterval;
            return;
        }
        if (m_manager) {
            // Kept for either output kind, because the ends of a recording restore it without
            // asking which kind it was.
            m_previousSynchronous = m_manager->isSynchronousDrawing();
            if (outputKind == 0) m_manager->setSynchronousDrawing(true);
        }
    }
    m_run->setText(QStringLiteral("中止"));
    m_settings->setEnabled(false);
    m_close->setEnabled(false);
    // Truncated to whole milliseconds: 1/30 of a second becomes 33.
    m_timer->start(static_cast<int>(interval * 1000));
    if (saveMovie && outputKind == 1)
        if (NaRenderWnd* render = NaRenderWnd::instance()) {
            render->move(frameGeometry().topRight());
            render->show();
        }
}

// Resets only the run's own state and the controls. A recording's drawing mode and output stream
// are left to the callers.
void NaWAnimationDlg::endRun() {
    interval = savedInterval;
    running = false;
    m_timer->stop();
    m_run->setText(QStringLiteral("実行"));
    m_settings->setEnabled(true);
    m_close->setEnabled(true);
}

void NaWAnimationDlg::stopRun() {
    // Makes the call harmless when no run is active, as in the destructor after a normal end.
    if (!running) return;
    // The timer is stopped and running cleared before closeStream(), which may put up a message.
    endRun();
    if (saveMovie) {
        if (m_manager) m_manager->setSynchronousDrawing(m_previousSynchronous);
        closeStream();
    }
}

// The run starts from the frame on the bar. When recording 3 frames from frame 1, the ticks write
// 1, 2 and 3, and the third ends the run. When playing, the ticks show 2 and 3, and the next one
// returns to 1 with repeat or ends the run.
void NaWAnimationDlg::onTick() {
    const int a = currentFrame();
    if (a < frameCount && !saveMovie) {
        showFrame(a + 1);
        return;
    }
    if (a < frameCount) {
        // Writing a frame may take longer than the interval or put up a message, so the timer
        // rests until the next frame is shown.
        m_timer->stop();
        // The current frame is written before the camera moves on to the next.
        if (writeFrame(a) == NaAnimationOutput::kWritten) {
            showFrame(a + 1);
            m_timer->start(static_cast<int>(interval * 1000));
            return;
        }
        // The frame was not written: the run ends here, and showWriteFailure() has already dealt
        // with the message.
        endRun();
        if (m_manager) m_manager->setSynchronousDrawing(m_previousSynchronous);
        closeStream();
        return;
    }
    // A recording ignores repeat, as it would otherwise never end.
    if (repeat && !saveMovie) {
        showFrame(1);
        return;
    }
    m_timer->stop();
    if (saveMovie) {
        // The result is not needed, because the run ends after the last frame either way.
        writeFrame(a);
        if (m_manager) m_manager->setSynchronousDrawing(m_previousSynchronous);
        closeStream();
    }
    endRun();
}

void NaWAnimationDlg::onSettings() {
    // Settings stay closed during a run, which depends on the frame count, the output and the
    // saved interval.
    if (running || !m_manager || !m_manager->document()) return;
    // The edit screen's ratio, as the default image size takes it.
    Na3DView* main = m_manager->getMainView();
    const int viewWidth = main ? std::max(1, main->clientWidth() - 10) : imageWidth;
    const int viewHeight = main ? std::max(1, main->clientHeight() - 10) : imageHeight;
    NaWAnimationOptionDlg d(*m_manager->document(), m_manager, viewWidth, viewHeight, this);
    NaWalkAnimationOptions& o = d.options;
    o.divisions = divisions;
    o.screenDistance = screenDistance;
    o.interval = interval;
    o.pathLength = pathLength;
    o.bySpeed = bySpeed;
    o.speedUnit = speedUnit;
    // moveSpeed is kept without the unit's factor. With a factor of 60, a speed of 2 is shown as
    // 120 and divided back to 2 on return.
    o.shownSpeed = moveSpeed * naSpeedUnitFactor(speedUnit);
    o.framesPerSecond = static_cast<int>(framesPerSecond);
    o.repeat = repeat;
    o.saveMovie = saveMovie;
    d.outputKind = outputKind;
    d.imageWidth = imageWidth;
    d.imageHeight = imageHeight;
    d.outputPath = outputPath;
    d.start();
    m_manager->freezeViews();
    const bool accepted = settingsRunner ? settingsRunner(d) : d.exec() == QDialog::Accepted;
    // Comes before the test of the result, so that a cancelled dialog also releases the views.
    m_manager->unfreezeViews();
    if (!accepted) return;

    int p = currentFrame();
    // The old mode is kept because bySpeed is overwritten next, and leaving speed mode must
    // recount even when the divisions are unchanged.
    const bool wasBySpeed = bySpeed;
    bySpeed = o.bySpeed;
    // Leaving speed mode or changing the divisions recounts the frames.
    if (!bySpeed && (o.divisions != divisions || wasBySpeed)) {
        divisions = std::max(1, o.divisions);
        const int count = std::max(1, naWalkAnimationFrameCount(pathGeometries(), divisions));
        // The position is carried over from the old count to the new one, so this must run before
        // frameCount is replaced.
        p = naRemapFrame(p, frameCount, count);
        frameCount = count;
    }
    screenDistance = o.screenDistance;
    interval = o.interval;
    imageHeight = d.imageHeight;
    repeat = o.repeat;
    imageWidth = d.imageWidth;
    outputKind = d.outputKind;
    saveMovie = o.saveMovie;
    outputPath = d.outputPath;
    speedUnit = o.speedUnit;
    // Uses the unit chosen in the dialog, assigned just above, since the speed was entered in that
    // unit.
    moveSpeed = o.shownSpeed / naSpeedUnitFactor(speedUnit);
    framesPerSecond = o.framesPerSecond;
    // In speed mode the length, speed and frame rate fix the count, and the walk restarts at frame
    // 1. The interval from the dialog gives way to the frame rate: 25 frames per second give 0.04.
    if (bySpeed) {
        frameCount = naWalkAnimationSpeedFrameCount(pathLength, moveSpeed, framesPerSecond);
        p = 1;
        interval = 1.0 / framesPerSecond;
    }
    // The range comes before showFrame(), since the bar would clamp a frame number beyond its old
    // range. By then screenDistance is also the new one, which placeCamera() uses.
    m_scroll->setRange(1, frameCount);
    m_scroll->setPageStep(std::max(1, (frameCount - 1) / 10));
    showFrame(std::clamp(p, 1, frameCount));
    // Kept in step with the path, as openStream() passes both to the output.
    if (saveMovie) isAvi = naIsAviOutputPath(outputPath);
    if (Na3DView* v = m_manager->getMainView()) v->redraw();
}
