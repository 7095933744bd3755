// The system's termination request (a real SIGTERM, caught as the program's main catches it) while
// the frame's close is asking the user: whether at the question "…への変更を保存しますか？" or at
// the file dialog its "Yes" opened, nobody is there to answer, and the desktop's kill follows. The
// changes are kept as a whole recovery copy at once and the program ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "NativeTestSupport.h"
#include "app/CMainFrame.h"
#include "app/NaMessageBox.h"
#include "app/NaTerminationRequests.h"
#include "document/CTalvixDoc.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPoint.h"
#include "platform/NaUserFolder.h"
#include "support/NaEnvironmentValue.h"

using namespace nt;

TEST(TerminationWhileAsking, ARequestWhileTheCloseAsksKeepsTheChangesAndEnds) {
    const struct {
        const char* what;
        bool answerYes;  // the question is answered "Yes": the signal comes at the file dialog
    } cases[] = {{"the save question", false}, {"the file dialog of its Yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const NaEnvironmentValue env("TMP", tmp.path());
        NaAppSession s;
        ASSERT_TRUE(s.started());
        CTalvixDoc& doc = s.document();
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(7, 8, 9), doc.m_materials[0]));
        doc.m_modified = true;
        int ended = 0;
        QObject endedListener;  // ends the connection before `ended` goes
        QObject::connect(s.frame(), &CMainFrame::closed, &endedListener, [&ended] { ++ended; });
        NaTerminationRequests requests;
        ASSERT_TRUE(requests.catching());
        requests.serve([&s] { s.frame()->closeWithoutQuestion(); });

        // The real question, waiting for a user as it does in the program. The watcher plays the
        // user up to the step where the signal comes, then the desktop: SIGTERM. What is still
        // open 10 s later it answers itself (Cancel), so that a request left unserved fails the
        // test instead of hanging it.
        const NaMessageBoxHook sessionHook = naSetMessageBoxHook({});
        QString asked;
        bool signalled = false, leftOpen = false;
        QElapsedTimer sinceSignal;
        QTimer watcher;
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!signalled) {
                if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                    if (!asked.isEmpty()) return;
                    asked = box->text();
                    if (c.answerYes) {
                        box->button(QMessageBox::Yes)->click();
                        return;
                    }
                } else if (!(c.answerYes && qobject_cast<QFileDialog*>(modal) &&
                             modal->isVisible())) {
                    return;
                }
                signalled = true;
                sinceSignal.start();
                ::kill(::getpid(), SIGTERM);
            } else if (modal && sinceSignal.elapsed() > 10000) {
                leftOpen = true;
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            }
        });
        watcher.start();
        ASSERT_TRUE(s.clickMenu({QStringLiteral("ファイル"), QStringLiteral("終了")}));
        NaAppSession::settle(100);
        watcher.stop();
        naSetMessageBoxHook(sessionHook);

        EXPECT_EQ(asked, QStringLiteral("無題への変更を保存しますか？"));
        EXPECT_TRUE(signalled);
        EXPECT_FALSE(leftOpen) << "the request left the close asking";
        EXPECT_EQ(ended, 1) << "the program is told to end";
        EXPECT_FALSE(s.frame()->isVisible());
        // The one copy, whole, the user's alone.
        const QString folder = NaUserFolder::location();
        const QStringList written =
            QDir(folder).entryList({QStringLiteral("*.vlm")}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(written, QStringList{QStringLiteral("無題~1.vlm")});
        const QString copy = folder + QStringLiteral("/無題~1.vlm");
        CTalvixDoc recovered;
        ASSERT_TRUE(openInto(recovered, copy.toStdWString())) << "no recovery copy was kept";
        ASSERT_EQ(recovered.m_figures.size(), 1u);
        auto* point = dynamic_cast<Na3DViewPoint*>(recovered.m_figures[0]);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->position(), Na3DPoint(7, 8, 9));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        doc.m_modified = false;
    }
}
