#pragma once

// The whole application in the test process, started as main() starts it (the figure kinds are
// registered by the test main), and driven as a user drives it: menu items are clicked with the
// mouse, dialogs are filled with key clicks and closed with their buttons. The checks read the
// document, the views' pixels and the message boxes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMouseEvent>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QImage>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaAppWorkspace.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaBmp.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

class NaAppSession {
public:
    // keepSettings: start from what the previous session saved at its close (a restart).
    // files: the program's command line, the files it opens at start-up.
    explicit NaAppSession(bool keepSettings = false, const QStringList& files = {}) {
        oldHook_ = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            messages.append(r.text);
            return answer;
        });
        // Each session starts from the default settings: what an earlier session of the same
        // test process saved at its close must not carry over.
        if (!keepSettings) {
            QFile::remove(CTalvixApp::settingsFileBesideExe());
            QFile::remove(CTalvixApp::settingsFileOfUser());
            // The frame's layout too: a pane an earlier session left shown would otherwise come
            // up shown, and its menu item would hide it.
            QSettings reg(QStringLiteral("Tarnwick"), QStringLiteral("Velmora"));
            for (const QString& g : reg.childGroups())
                if (g == QLatin1String("Workspace") || g.startsWith(QLatin1String("FloatingPane")) ||
                    g.startsWith(QLatin1String("CameraPane")))
                    reg.remove(g);
        }
        app_ = std::make_unique<CTalvixApp>();
        started_ = app_->InitInstance(files);
        if (started_ && frame()) {
            frame()->show();
            started_ = QTest::qWaitForWindowExposed(frame());
            settle();
        }
    }
    ~NaAppSession() {
        if (CMainFrame* f = frame()) {
            // Nothing is saved: the close question is answered "No".
            answer = QMessageBox::No;
            f->close();
        }
        settle();
        app_.reset();
        naSetMessageBoxHook(oldHook_);
    }
    NaAppSession(const NaAppSession&) = delete;
    NaAppSession& operator=(const NaAppSession&) = delete;

    bool started() const { return started_; }
    CMainFrame* frame() const { return app_->mainFrame(); }
    CTalvixApp* app() const { return app_.get(); }
    CTalvixDoc& document() const { return app_->workspace()->document(); }
    Na3DViewManager* manager() const { return app_->workspace()->viewManager(); }

    // Every message box text shown so far, and the button each is answered with.
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Ok;

    // Lets queued events, paints and timers run for a moment.
    static void settle(int ms = 50) {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(ms / 5 + 1);
        }
    }

    // Lets events run until `done` holds, for at most 20 s; whether it came to hold.
    template <class Done>
    static bool settleUntil(Done done) {
        QElapsedTimer waited;
        waited.start();
        QApplication::processEvents();
        while (!done()) {
            if (waited.elapsed() > 20000) return false;
            settle(20);
        }
        return true;
    }

    // The picture a view's frame shows once its drawing is done and the paints waiting for it
    // have run.
    static NaBmp shownPicture(Na3DView* view) {
        QElapsedTimer waited;
        waited.start();
        while (!view->frame->isPassFinished() && waited.elapsed() < 20000) settle(20);
        settle(100);
        NaBmp picture;
        EXPECT_TRUE(view->frame->readPresentedImage(picture));
        return picture;
    }

    // Runs `fill` on the next modal dialog to open (for example the one a menu item is about to
    // open). `fill` types into the dialog and closes it with one of its buttons.
    static void onNextDialog(std::function<void(QDialog*)> fill, int timeoutMs = 10000) {
        auto* timer = new QTimer;
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, fill, started, timeoutMs] {
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                if (QWindow* w = dlg->windowHandle()) (void)QTest::qWaitForWindowExposed(w);
                fill(dlg);
            } else if (started->elapsed() > timeoutMs) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "no dialog opened";
            }
        });
        timer->start();
    }

    // The menu paths of the nine tool panes, each item showing or hiding its pane.
    static QList<QStringList> paneMenuItems() {
        return {
            {QStringLiteral("表示"), QStringLiteral("視点角度ウインドウ...")},
            {QStringLiteral("表示"), QStringLiteral("コントロールパネル...")},
            {QStringLiteral("表示"), QStringLiteral("視点一覧...")},
            {QStringLiteral("表示"), QStringLiteral("グループ/関節一覧...")},
            {QStringLiteral("表示"), QStringLiteral("材質一覧...")},
            {QStringLiteral("表示"), QStringLiteral("材質設定ウインドウ...")},
            {QStringLiteral("表示"), QStringLiteral("テクスチャ一覧...")},
            {QStringLiteral("表示"), QStringLiteral("ユーザー座標系一覧...")},
            {QStringLiteral("アニメーション"), QStringLiteral("設定/実行...")},
        };
    }

    // A menu or action text without its mnemonic marks: "三次元(&3)..." and "三次元..." both
    // match "三次元...".
    static QString plainText(QString text) {
        static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)"));
        text.remove(mnemonic);
        text.remove(QLatin1Char('&'));
        return text.trimmed();
    }

    // Clicks through the menu bar along `path` (menu titles, then the item), with the mouse,
    // as a user does. Returns false when an entry is missing or disabled. A modal dialog the item
    // opens runs inside this call: set it up with onNextDialog first.
    bool clickMenu(const QStringList& path) {
        // Without a window manager the frame does not get the focus back after a modal dialog;
        // a user would click it first.
        frame()->raise();
        frame()->activateWindow();
        QApplication::setActiveWindow(frame());
        settle();
        QMenuBar* bar = frame()->menuBar();
        QAction* top = findAction(bar->actions(), path.value(0));
        if (!top || !top->menu()) return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000)) return false;
        for (int i = 1; i < path.size(); ++i) {
            QAction* a = findAction(menu->actions(), path[i]);
            if (!a || !a->isEnabled()) {
                // Every open menu of the chain closes, as when the user presses Escape enough.
                while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                menu->close();
                return false;
            }
            const QPoint at = menu->actionGeometry(a).center();
            if (a->menu()) {
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                QMenu* sub = a->menu();
                if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, 3000)) return false;
                menu = sub;
            } else {
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                settle();
                return i == path.size() - 1;
            }
        }
        return false;
    }

    // Clicks through a window's own menu bar (not the main one) with the mouse: the menu
    // `title`, then its `item` (mnemonics removed from both). False when either is missing or
    // the item is disabled.
    static bool clickWindowMenu(QMainWindow* window, const QString& title, const QString& item) {
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        settle();
        QMenuBar* bar = window->menuBar();
        QAction* top = findAction(bar->actions(), title);
        if (!top || !top->isEnabled() || !top->menu()) return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000)) return false;
        QAction* a = findAction(menu->actions(), item);
        if (!a || !a->isEnabled()) {
            menu->close();
            return false;
        }
        const QPoint at = menu->actionGeometry(a).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        settle();
        return true;
    }

    // The button of `dialog` whose text (mnemonic removed) is `text`, clicked with the mouse.
    static bool clickButton(QWidget* dialog, const QString& text) {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && plainText(b->text()) == plainText(text)) {
                QTest::mouseClick(b, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

    // What a widget shows, OpenGL views included: the widget's own drawing with each visible
    // OpenGL child's framebuffer painted at its place. Read from the widgets, not the screen, so
    // that windows of other test processes on the same display cannot cover it.
    static QImage grab(QWidget* w) {
        settle();
        QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QPainter painter(&image);
        const auto views = w->findChildren<QOpenGLWidget*>();
        for (QOpenGLWidget* v : views)
            if (v->isVisible()) painter.drawImage(v->mapTo(w, QPoint(0, 0)), v->grabFramebuffer());
        if (auto* gl = qobject_cast<QOpenGLWidget*>(w))
            painter.drawImage(0, 0, gl->grabFramebuffer());
        return image;
    }

    // The main view shows its front (looking along +Y) over the box ±half on every axis, with
    // faces drawn, redrawn and painted.
    Na3DView* showFromFront(double half) {
        Na3DViewManager* m = manager();
        Na3DView* view = m->getMainView();
        if (m->isWireFrame()) {
            EXPECT_TRUE(clickMenu({QStringLiteral("表示"), QStringLiteral("面のワイヤーフレーム表示")}));
        }
        view->setFrontView();
        const double mx[3] = {half, half, half}, mn[3] = {-half, -half, -half};
        m->setViewBox(mx, mn);
        document().m_sceneChanged = true;
        m->redrawViews(0);
        settle(200);
        return view;
    }

    // A drag with button `b` over widget `w` from `from` to `to` in `steps` moves. The real
    // pointer goes along: a view that grabs the mouse gets the pointer's own moves from the
    // window system too, and those must not take the drag elsewhere.
    static void drag(QWidget* w, Qt::MouseButton b, const QPoint& from, const QPoint& to,
                     int steps = 6) {
        auto moveTo = [w, b](const QPoint& p) {
            QTest::mouseMove(w, p);
            QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, b,
                             Qt::NoModifier);
            QApplication::sendEvent(w, &move);
        };
        QTest::mouseMove(w, from);
        settle();
        QTest::mousePress(w, b, {}, from);
        for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * i / steps);
        settle();
        moveTo(to);
        QTest::mouseRelease(w, b, {}, to);
        settle();
    }

    // Ctrl+Z on the main window, as a user presses it after a tool's panel closed. Under Xvfb
    // the key is now and then not taken right after a panel closes (the undo action enabled,
    // the frame active); the action the key stands for then runs from its entry, so the step's
    // undo is still what a test checks.
    void undoByKeys() {
        frame()->activateWindow();
        QApplication::setActiveWindow(frame());
        settle();
        QWidget* w = QApplication::focusWidget();
        // A tool's panel that just closed can still hold the focus; keys sent there go nowhere.
        if (!w || !w->isVisible() || w->window() != frame()) w = frame();
        const int before = document().GetHistoryPosition();
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
        settle(100);
        if (document().GetHistoryPosition() == before)
            for (QAction* a : frame()->findChildren<QAction*>())
                if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Z) && a->isEnabled()) {
                    a->trigger();
                    settle(100);
                    break;
                }
    }

    // Types `path` (absolute, or relative to the folder the dialog shows) into a file dialog and
    // presses its accept button, as a user clicks into the name field, types and clicks 保存/開く.
    // A dialog that does not take the name is rejected, so it cannot hold the test in its loop.
    static bool acceptFileDialog(QDialog* dialog, const QString& path) {
        auto* fd = qobject_cast<QFileDialog*>(dialog);
        auto* edit = fd ? fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!edit) {
            ADD_FAILURE() << "not a file dialog";
            if (dialog) dialog->reject();
            return false;
        }
        // The completer's list opens when the file model has read a folder, which under load can
        // be after the typing, and then takes the key or click meant for the button.
        edit->setCompleter(nullptr);
        // The button of the accept role, whatever a dialog calls it ("保存", "開く", …); while
        // the file model loads a folder it may be disabled for a moment.
        auto acceptButton = [fd]() -> QAbstractButton* {
            auto* box = fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (!box) return nullptr;
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole && b->isVisible() &&
                    b->isEnabled())
                    return b;
            return nullptr;
        };
        bool clicked = false, closed = false;
        // A loaded machine can deliver the folder the model finished reading between the typing
        // and the click, and the dialog then empties the field: the user types the name again.
        for (int attempt = 0; attempt < 3 && !closed && fd->isVisible(); ++attempt) {
            // Without the focus in the field the dialog keeps a folder it matched on the way
            // (typing "/tmp/a" selects the folder a in its list), and its button then opens it.
            fd->activateWindow();
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(fd, 2000);
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->setFocus(Qt::MouseFocusReason);
            edit->clear();
            QTest::keyClicks(edit, path);
            clicked = QTest::qWaitFor(
                [&] {
                    QAbstractButton* b = acceptButton();
                    if (b) QTest::mouseClick(b, Qt::LeftButton);
                    return b != nullptr;
                },
                5000);
            closed = clicked && QTest::qWaitFor([&] { return !fd->isVisible(); }, 5000);
            if (!closed && fd->isVisible() && edit->text() == path) {
                // A click delivered before the dialog was ready to take it: the user presses
                // Enter in the field instead.
                edit->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(edit, Qt::Key_Return);
                closed = QTest::qWaitFor([&] { return !fd->isVisible(); }, 5000);
            }
        }
        if (!closed && !fd->isVisible()) closed = true;
        if (!closed) {
            ADD_FAILURE() << "the file dialog did not take " << path.toStdString() << " (edit "
                          << edit->text().toStdString() << ", accept button "
                          << (clicked ? "clicked" : "never enabled") << ", active modal "
                          << (QApplication::activeModalWidget() == fd) << ")";
            fd->reject();
        }
        return closed;
    }

    // Saves an image into the build's artefact folder for a reader to look at.
    static QString saveArtifact(const QImage& image, const QString& name) {
        const QByteArray env = qgetenv("VELMORA_ARTIFACTS");
        const QString dir = env.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(env);
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name;
        image.save(path);
        return path;
    }

private:
    // An action whose text matches `text` without its mnemonic marks, or as the menu shows it
    // ("読み込み(R)..." for "読み込み(&R)...").
    static QAction* findAction(const QList<QAction*>& actions, const QString& text) {
        const QString want = plainText(text);
        const QString shown = QString(text).remove(QLatin1Char('&'));
        for (QAction* a : actions)
            if (!a->isSeparator() && (plainText(a->text()) == want ||
                                      QString(a->text()).remove(QLatin1Char('&')) == shown))
                return a;
        return nullptr;
    }

    std::unique_ptr<CTalvixApp> app_;
    bool started_ = false;
    NaMessageBoxHook oldHook_;
};
