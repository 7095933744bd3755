/*
 * Wraps a small 3D view in a window with a toolbar and passes the view manager's requests on to
 * it. A toolbar click goes to the view's onCommand, after which the check marks are read back from
 * the view, so the view holds the state and the buttons mirror it. Showing, hiding and closing act
 * on the hosting pane when there is one and on the frame itself otherwise. The manager and the
 * pane are held by guarded pointers, since either may be destroyed before the frame.
 */
#include "navigation/mini/NaCameraFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QStatusTipEvent>
#include <QToolBar>

#include "app/NaCommandIcons.h"
#include "navigation/mini/NaCameraView.h"
#include "navigation/ui/NaMini3DEyePositionsDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

NaCameraFrame::NaCameraFrame(Na3DViewManager* manager, int paneNumber, QDockWidget* pane)
    : QMainWindow(nullptr), m_manager(manager), m_paneNumber(paneNumber), m_pane(pane) {
    setWindowTitle(QStringLiteral("ミニ3D"));
    setObjectName(QStringLiteral("cameraFrame%1").arg(paneNumber));
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(100, 100, 100));
    setPalette(p);
    setAutoFillBackground(true);
    // Created before the toolbar, because the actions and updateButtons() below use it.
    m_view = new NaCameraView(manager, this, this);
    setCentralWidget(m_view);
    auto* bar = new QToolBar(QStringLiteral("ミニ３Ｄ画面のツールバー"), this);
    bar->setObjectName(QStringLiteral("413"));
    bar->setMovable(false);
    bar->setIconSize(QSize(20, 20));
    addToolBar(Qt::TopToolBarArea, bar);
    // An id of 0 marks a separator in the table.
    struct Button {
        unsigned id;
        const char* text;
        bool checkable;
    };
    const Button buttons[] = {
        {33188, "回転", true},
        {33189, "拡大/縮小", true},
        {33190, "拡大/縮小・移動", true},
        {33191, "移動/回転", true},
        {0, nullptr, false},
        {33195, "パース表示", true},
        {0, nullptr, false},
        {33192, "フィット", false},
        {33193, "選択された図形にフィット", false},
        {0, nullptr, false},
        {33194, "視点を編集画面に合わせる", false},
    };
    for (const Button& b : buttons) {
        if (b.id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* a =
            bar->addAction(naCommandIcon(b.id), QString::fromUtf8(b.text));
        a->setObjectName(QString::number(b.id));
        a->setCheckable(b.checkable);
        a->setStatusTip(NaCameraView::commandPrompt(b.id));
        // Copied so that the lambda does not refer to the table, which is gone when the
        // constructor returns.
        const unsigned id = b.id;
        connect(a, &QAction::triggered, this, [this, id] {
            m_view->onCommand(id);
            // Qt flips a checkable action on its own when clicked. Clicking the active turn button
            // again would leave it unchecked although tool 0 stays on; reading the state back
            // corrects this.
            updateButtons();
        });
        m_actions[id] = a;
    }
    m_view->eyePositionHook = [this] {
        // window() is asked at each call, so the dialog's parent is the window that holds the
        // frame at that moment, docked or floating.
        NaMini3DEyePositionsDlg dialog(m_view, window());
        dialog.exec();
    };
    resize(240, 200);
    updateButtons();
}

NaCameraFrame::~NaCameraFrame() {
    // The guarded pointer is null once the manager is gone, and then there is no list to leave.
    if (m_manager) m_manager->removeMiniView(this);
}

QAction* NaCameraFrame::action(unsigned id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void NaCameraFrame::updateButtons() {
    // setChecked does not emit triggered, so setting the marks does not run the commands again.
    for (auto& [id, a] : m_actions)
        if (a->isCheckable()) a->setChecked(m_view->isCommandChecked(id));
}

NaOpenGLFrame* NaCameraFrame::frame() {
    return m_view->frame();
}

bool NaCameraFrame::isPaneVisible() const {
    return m_pane ? m_pane->isVisible() : isVisible();
}

void NaCameraFrame::setPaneVisible(bool visible) {
    QWidget* w = m_pane ? static_cast<QWidget*>(m_pane.data()) : this;
    w->setVisible(visible);
    if (visible) {
        w->raise();
        w->activateWindow();
    }
}

void NaCameraFrame::beginUpdate() {
    // The running drawing is stopped before the scene is locked. endUpdate() has to follow, as it
    // gives the lock back.
    m_view->frame()->abortDraw();
    m_view->frame()->lockScene();
}

void NaCameraFrame::endUpdate() {
    m_view->frame()->unlockScene();
}

void NaCameraFrame::redraw() {
    // Merely schedules a paint, so several calls in a row may end in one.
    m_view->update();
}

void NaCameraFrame::freeze() {
    m_view->freeze();
}

void NaCameraFrame::unfreeze() {
    m_view->unfreeze();
    m_view->update();
}

void NaCameraFrame::matchEditingView() {
    Na3DView* main = m_manager ? m_manager->getMainView() : nullptr;
    if (!main) return;
    const NaOpenGLFrame* source = main->frame;
    double angles[3], scale, sx, sy, box[6];
    source->getViewAngles(angles[0], angles[1], angles[2]);
    source->getScaleAndShift(scale, sx, sy);
    source->getViewBox(box);
    NaOpenGLFrame* f = m_view->frame();
    f->abortDraw();
    // The camera is changed in several steps; the lock keeps them together and is released before
    // the repaint at the end.
    f->lockScene();
    f->setPerspective(source->isPerspective(), source->getPerspectiveAngle());
    // Set through the view rather than its frame, so that the angles the view remembers stay in
    // step.
    m_view->setViewAngles(angles[0], angles[1], angles[2]);
    f->setScaleAndShift(scale, sx, sy);
    // Fitted last, when projection, angles, scale and shift are already those of the main view.
    f->fitToBox(box);
    f->unlockScene();
    // The projection may have changed, and the perspective button has to show it.
    updateButtons();
    m_view->repaintNow();
}

bool NaCameraFrame::event(QEvent* event) {
    // The frame has no status bar of its own: the prompts of its buttons and menu go to the
    // main window's, also while its pane floats as a window of its own.
    if (event->type() == QEvent::StatusTip && m_manager) {
        QWidget* main = m_manager->window();
        if (main && main != this) {
            // sendEvent delivers at once, so an event on the stack is enough.
            QStatusTipEvent forwarded(static_cast<QStatusTipEvent*>(event)->tip());
            QApplication::sendEvent(main, &forwarded);
            return true;
        }
    }
    return QMainWindow::event(event);
}

void NaCameraFrame::closeEvent(QCloseEvent* event) {
    // The close is refused and the pane hidden instead, so the view and its camera are still there
    // when it is shown again.
    event->ignore();
    setPaneVisible(false);
}
