/*
 * Runs the progress, input and message dialogs while work or answers are fed to them. A loader
 * function given to runLoader works on its own thread and reports through the dialog; runLoader
 * returns true after a normal close and false after a cancel, in both cases once the worker has
 * ended. The modal tests queue a timer before calling exec, because exec blocks and its event loop
 * is what fires the timer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "app/CProgressDlg.h"
#include "app/NaInputEdit.h"
#include "app/NaInputStringDlg.h"
#include "app/NaMessageDlg.h"
#include "app/NaModelessProgressDlg.h"
#include "support/NaWaitUntil.h"

TEST(ProgressDlg, LoaderReportsAndClosesAfterTheFirstPaint) {
    CProgressDlg dlg;
    dlg.SetText(QStringLiteral("a.vlmを読み込み中"));  // before the window exists
    // Atomic because the worker writes it and the test thread reads it.
    std::atomic<bool> sawShown{false};
    const bool ok = dlg.runLoader([&](CProgressDlg& d) {
        sawShown = d.WaitUntilShown();
        d.SetPos(40);
        d.SetPos(101);  // ignored
        d.SetSubText(QStringLiteral("3/10"));
        d.WaitAndClose();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sawShown);
    EXPECT_EQ(dlg.text(), QStringLiteral("a.vlmを読み込み中"));
    EXPECT_EQ(dlg.subText(), QStringLiteral("3/10"));
    // The 101 was dropped and not cut to 100, so the last valid position stands.
    EXPECT_EQ(dlg.position(), 40);
}

TEST(ProgressDlg, LoaderThatFinishesAtOnceStillWaitsForTheWindow) {
    CProgressDlg dlg;
    std::atomic<bool> shownWhenClosing{false};
    const bool ok = dlg.runLoader([&](CProgressDlg& d) {
        // This loader does not wait for the window itself, so WaitAndClose has to do it before
        // closing.
        d.WaitAndClose();
        shownWhenClosing = d.isShown();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(shownWhenClosing);
}

TEST(ProgressDlg, CancelEndsTheDialogAndTheWorkerIsJoined) {
    CProgressDlg dlg;
    std::atomic<bool> workerDone{false};
    std::atomic<int> updatesAfterCancel{0};
    // Queued before runLoader, which blocks; the timer then fires in the dialog's own event loop
    // while the worker is still reporting.
    QTimer::singleShot(150, &dlg, [&] { dlg.reject(); });
    const bool ok = dlg.runLoader([&](CProgressDlg& d) {
        d.WaitUntilShown();
        // A loader that keeps reporting until it notices the cancel.
        int i = 0;
        NaWaitUntil::waitUntil([&] {
            // The remainder keeps the position within 0 to 99 however long the cancel takes.
            d.SetPos(i++ % 100);
            return d.isCancelled();
        });
        const int before = dlg.position();
        d.SetPos(99);
        d.SetText(QStringLiteral("late"));
        if (dlg.position() != before) ++updatesAfterCancel;
        d.WaitAndClose();  // does nothing after a cancel
        // Gives a runLoader that did not join its worker time to return early, in which case
        // workerDone would still be false at the check.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        workerDone = true;
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(dlg.isCancelled());
    EXPECT_TRUE(workerDone) << "runLoader returned before the worker ended";
    // A late text could still be queued for this thread, so pending events are handled before the
    // text is checked.
    QApplication::processEvents();
    EXPECT_NE(dlg.text(), QStringLiteral("late"));
    EXPECT_EQ(updatesAfterCancel.load(), 0);
}

TEST(ProgressDlg, WaitingForAWindowThatNeverShowsTimesOut) {
    CProgressDlg dlg;
    // The dialog is not shown and no event loop runs, so only the timeout can end this wait.
    EXPECT_FALSE(dlg.WaitUntilShown(std::chrono::milliseconds(30)));
}

TEST(ModelessProgressDlg, PercentagesAndTexts) {
    struct Case {
        double f;
        int pct;
    } cases[] = {{0.999, 99}, {1.5, 100}, {0.5, 50}, {0, 0}, {-0.2, 0}, {1.0, 100}};
    // Percentages are cut, not rounded: 0.999 gives 99, so 100 appears only when the work is
    // complete. Values outside 0 to 1 are held at 0 and 100.
    for (const Case& c : cases) EXPECT_EQ(NaModelessProgressDlg::percentOf(c.f), c.pct) << c.f;

    NaModelessProgressDlg dlg;
    dlg.show();
    dlg.setProgress(0.42);
    dlg.setText(QStringLiteral("陰線処理"));
    dlg.setDetailText(QStringLiteral("12/30"));
    EXPECT_EQ(dlg.position(), 42);
    EXPECT_EQ(dlg.text(), QStringLiteral("陰線処理"));
    EXPECT_EQ(dlg.detailText(), QStringLiteral("12/30"));
}

TEST(InputStringDlg, PresetValueOkAndCancel) {
    struct Case {
        bool ok;
        const char* typed;
        const char* expected;
    } cases[] = {{true, "関節2", "関節2"}, {false, "xyz", "グループ1"}};
    for (const Case& c : cases) {
        NaInputStringDlg dlg(QStringLiteral("グループ名"),
                             QStringLiteral("名前を入力して下さい。"));
        // The value goes both ways: it fills the edit when the dialog opens and takes the typed
        // text on OK. After Cancel it is still the preset, although "xyz" was typed.
        dlg.value = QStringLiteral("グループ1");
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_EQ(dlg.edit()->text(), QStringLiteral("グループ1"));
            dlg.edit()->setText(QString::fromUtf8(c.typed));
            if (c.ok)
                dlg.accept();
            else
                dlg.reject();
        });
        dlg.exec();
        EXPECT_EQ(dlg.value, QString::fromUtf8(c.expected));
    }
}

TEST(MessageDlg, ShowsTheMessageAndClosesWithItsButton) {
    NaMessageDlg dlg(QStringLiteral("情報"));
    dlg.message = QStringLiteral("一行目\n二行目");
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_EQ(dlg.shownText(), QStringLiteral("一行目\n二行目"));
        // The button is found by its caption. If none matched, nothing would end exec and the test
        // would hang.
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("閉じる")) b->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}
