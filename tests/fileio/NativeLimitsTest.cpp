// The running application under the limits of a shared machine: a file-size limit that a login
// sets, names as long as the file system takes, every auto-save name held by other documents, and a
// second running instance that saved the same file. No work is lost in silence, and the program
// goes on.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "NativeDialogSupport.h"
#include "NativeTestSupport.h"
#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "figures/NaAppSession.h"
#include "platform/NaUserFolder.h"
#include "support/NaDiskFailures.h"
#include "support/NaEnvironmentValue.h"

using namespace nt;

namespace {

// While it lives no file of the process may grow beyond `bytes`, as a login's `ulimit -f` sets it.
// Unlike the test support's limit it leaves SIGXFSZ as it is: the program must keep that signal
// from ending it by itself.
class LoginFileSizeLimit {
public:
    explicit LoginFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~LoginFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    LoginFileSizeLimit(const LoginFileSizeLimit&) = delete;
    LoginFileSizeLimit& operator=(const LoginFileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    rlimit old_{};
    bool active_ = false;
};

// A process that has not been told to ignore SIGXFSZ, as the program is when it starts.
void signalAsAtStart() {
    std::signal(SIGXFSZ, SIG_DFL);
}


// The names in the user's own folder but its lock file.
QStringList namesInOwnFolder() {
    QStringList names = QDir(NaUserFolder::location())
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QString::fromLatin1(NaUserFolder::kInstancesLock));
    return names;
}

int figuresIn(const QString& path) {
    CTalvixDoc d;
    return openInto(d, path.toStdWString()) ? static_cast<int>(d.m_figures.size()) : -1;
}

bool isText(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

}  // namespace

// Ctrl+S of a document larger than the file-size limit: the save fails with the system's reason,
// the file there and the document's changes stay, nothing is left beside the file, and the program
// goes on to save once the limit is lifted.
TEST(NativeLimits, ASaveBeyondTheFileSizeLimitSaysWhyAndTheProgramGoesOn) {
    Folder folder;
    const QString path = QString::fromStdWString(folder.file("plan.vlm"));
    signalAsAtStart();
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    doc.m_figures.push_back(bumpyGrid(60, doc.m_materials[0]));
    doc.m_modified = true;
    NaAppSession::onNextDialog([&](QDialog* d) { acceptFileDialog(d, path); });
    ASSERT_TRUE(s.clickMenu({"ファイル", "名前をつけて保存"}));
    const Bytes saved = readAll(path.toStdWString());
    ASSERT_GT(saved.size(), 4096u);

    doc.m_figures.push_back(cubeMesh(doc.m_materials[0], 10));
    doc.m_modified = true;
    {
        LoginFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        ASSERT_TRUE(s.clickMenu({"ファイル", "上書き保存..."}));
    }
    EXPECT_EQ(s.messages, QStringList{QStringLiteral("ディスク容量が足りません。\n") + path +
                                      QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG))});
    EXPECT_TRUE(doc.m_modified);
    EXPECT_EQ(readAll(path.toStdWString()), saved);
    EXPECT_EQ(NaDiskFailures::namesIn(folder.dir.path().toStdString()),
              std::vector<std::string>{"plan.vlm"});

    s.messages.clear();
    ASSERT_TRUE(s.clickMenu({"ファイル", "上書き保存..."}));
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join('|').toStdString();
    EXPECT_FALSE(doc.m_modified);
    EXPECT_EQ(figuresIn(path), 2);
}

// Auto-save under the limit: every tick fails, the status bar says so once with the copy and the
// reason, nothing is left in the folder, and with the limit lifted the next tick writes the copy.
TEST(NativeLimits, AnAutoSaveBeyondTheFileSizeLimitIsToldOnce) {
    QTemporaryDir tmp;
    const NaEnvironmentValue privateTemp("TMP", tmp.path());
    signalAsAtStart();
    NaAppSession s;
    ASSERT_TRUE(s.started());
    QStringList statusTexts;
    QObject statusListener;
    startAutoSave(s, 1, statusTexts, statusListener);
    CTalvixDoc& doc = s.document();
    doc.m_figures.push_back(bumpyGrid(30, doc.m_materials[0]));
    {
        LoginFileSizeLimit limit(512);
        for (int tick = 0; tick < 3; ++tick) s.frame()->OnAutoSaveTimer();
    }
    const QString copy = NaUserFolder::location() + QStringLiteral("/無題~1.vlm");
    const QStringList tellings = statusTexts.filter(QStringLiteral("自動保存できませんでした。"));
    ASSERT_EQ(tellings.size(), 1) << statusTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tellings[0], QStringLiteral("自動保存できませんでした。ディスク容量が足りません。 ") +
                               copy + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_TRUE(namesInOwnFolder().isEmpty()) << namesInOwnFolder().join('|').toStdString();
    EXPECT_TRUE(s.frame()->isVisible());

    s.frame()->OnAutoSaveTimer();
    EXPECT_EQ(figuresIn(copy), 1);
    CTalvixApp::instance()->SetAutoSave(false);
}

// The desktop ends the program (SIGTERM) while the recovery copy cannot be written: ending now
// would lose the changes unseen, so the first request asks as the user's own close does, saying
// what failed; the user may still save. A second request ends the program. A request that comes
// while the user's own close asks, and finds that no copy can be written, leaves the question to
// the user and says why in the status bar.
TEST(NativeLimits, ATerminationThatCannotKeepTheChangesAsksAndASecondOneEnds) {
    QTemporaryDir tmp;
    const NaEnvironmentValue privateTemp("TMP", tmp.path());
    signalAsAtStart();
    const QString copy = NaUserFolder::location() + QStringLiteral("/無題~1.vlm");
    const QString question = QStringLiteral("無題への変更を保存しますか？");

    // At the user's own close question.
    {
        NaAppSession s;
        ASSERT_TRUE(s.started());
        CTalvixDoc& doc = s.document();
        doc.m_figures.push_back(bumpyGrid(30, doc.m_materials[0]));
        doc.m_modified = true;
        QStringList asked;
        const NaMessageBoxHook sessionHook =
            naSetMessageBoxHook([&](const NaMessageRequest& r) {
                asked.append(r.text);
                // The request comes while the question waits for the user.
                if (asked.size() == 1) s.frame()->closeWithoutQuestion();
                return QMessageBox::Cancel;
            });
        {
            LoginFileSizeLimit limit(512);
            s.frame()->close();
            NaAppSession::settle();
        }
        naSetMessageBoxHook(sessionHook);
        EXPECT_EQ(asked, QStringList{question});
        EXPECT_TRUE(s.frame()->isVisible()) << "the close ended although the changes were not kept";
        EXPECT_TRUE(doc.m_modified);
        EXPECT_TRUE(s.frame()->statusBar()->currentMessage().startsWith(
            QStringLiteral("変更を復旧用のコピーに書き込めませんでした。")))
            << s.frame()->statusBar()->currentMessage().toStdString();
        doc.m_modified = false;
    }

    // Without a question open.
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    doc.m_figures.push_back(bumpyGrid(30, doc.m_materials[0]));
    doc.m_modified = true;
    int ended = 0;
    QObject endedListener;  // ends the connection before `ended` goes
    QObject::connect(s.frame(), &CMainFrame::closed, &endedListener, [&ended] { ++ended; });
    s.answer = QMessageBox::Cancel;
    {
        LoginFileSizeLimit limit(512);
        s.frame()->closeWithoutQuestion();
        NaAppSession::settle();
    }
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_EQ(s.messages[0],
              QStringLiteral("プログラムの終了が求められましたが、変更を復旧用のコピーに書き込めません"
                             "でした。\nディスク容量が足りません。 ") +
                  copy + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG)) + QStringLiteral("\n\n") +
                  question);
    EXPECT_TRUE(s.frame()->isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(doc.m_modified);
    EXPECT_TRUE(namesInOwnFolder().isEmpty()) << namesInOwnFolder().join('|').toStdString();

    {
        LoginFileSizeLimit limit(512);
        s.frame()->closeWithoutQuestion();
        NaAppSession::settle();
    }
    EXPECT_EQ(s.messages.size(), 1) << "the second request asks nothing more";
    EXPECT_FALSE(s.frame()->isVisible());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(namesInOwnFolder().isEmpty()) << namesInOwnFolder().join('|').toStdString();
    doc.m_modified = false;
}

// A document whose name is as long as the file system takes (255 bytes, in letters and in
// three-byte characters) gets its auto-save copies and, when the desktop ends the program, its
// recovery copy: the title part of the copies' names is cut, at a character's end, so that every
// name fits.
TEST(NativeLimits, TheLongestNameGetsItsAutoSaveCopiesAndItsRecoveryCopy) {
    QTemporaryDir tmp;
    const NaEnvironmentValue privateTemp("TMP", tmp.path());
    const QString titles[] = {QString(251, QLatin1Char('a')) + QStringLiteral(".vlm"),
                              QString(83, QChar(0x56F3)) + QStringLiteral("ab.vlm")};
    for (const QString& title : titles) {
        SCOPED_TRACE(QFile::encodeName(title).size());
        ASSERT_EQ(QFile::encodeName(title).size(), 255);
        ASSERT_TRUE(QDir(NaUserFolder::location()).removeRecursively() ||
                    !QFileInfo::exists(NaUserFolder::location()));
        NaAppSession s;
        ASSERT_TRUE(s.started());
        QStringList statusTexts;
        QObject statusListener;
        startAutoSave(s, 10, statusTexts, statusListener);
        CTalvixApp::instance()->document()->setPathName(tmp.filePath(title));
        CTalvixDoc& doc = s.document();
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), doc.m_materials[0]));
        doc.m_modified = true;
        s.frame()->OnAutoSaveTimer();
        QStringList copies = namesInOwnFolder();
        ASSERT_EQ(copies.size(), 1) << statusTexts.join('|').toStdString();
        const QByteArray first = QFile::encodeName(copies[0]);
        EXPECT_LE(first.size(), 255);
        EXPECT_TRUE(isText(first));
        EXPECT_TRUE(first.endsWith("~1.vlm"));
        const QByteArray base = first.left(first.size() - 6);
        EXPECT_TRUE(QFile::encodeName(title).startsWith(base));
        EXPECT_GE(base.size(), 240);
        EXPECT_EQ(figuresIn(NaUserFolder::location() + QLatin1Char('/') + copies[0]), 1);

        // Ended by the desktop: the recovery copy is the next one, and the program ends.
        s.answer = QMessageBox::Cancel;  // a question would keep the program open
        s.frame()->closeWithoutQuestion();
        NaAppSession::settle();
        EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join('|').toStdString();
        EXPECT_FALSE(s.frame()->isVisible());
        const QString second = QFile::decodeName(base + "~2.vlm");
        copies = namesInOwnFolder();
        EXPECT_TRUE(copies.contains(second)) << copies.join('|').toStdString();
        EXPECT_EQ(figuresIn(NaUserFolder::location() + QLatin1Char('/') + second), 1);
        doc.m_modified = false;
        CTalvixApp::instance()->SetAutoSave(false);
    }
}

// When every name the copies of a title may take is held by other documents, the status bar says
// that no name was left (once), not that the folder cannot be used.
TEST(NativeLimits, EveryAutoSaveNameHeldIsToldAsSuch) {
    QTemporaryDir tmp;
    const NaEnvironmentValue privateTemp("TMP", tmp.path());
    ASSERT_FALSE(NaUserFolder::prepare().isEmpty());
    // Every name's byte of the folder's lock file held by others.
    const QByteArray lockFile = QFile::encodeName(NaUserFolder::location() + QLatin1Char('/') +
                                                  QString::fromLatin1(NaUserFolder::kInstancesLock));
    const int holder = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    struct flock everything {};
    everything.l_type = F_WRLCK;
    everything.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &everything), 0);

    NaAppSession s;
    ASSERT_TRUE(s.started());
    QStringList statusTexts;
    QObject statusListener;
    startAutoSave(s, 1, statusTexts, statusListener);
    s.document().m_figures.push_back(
        new Na3DViewPoint(Na3DPoint(1, 2, 3), s.document().m_materials[0]));
    for (int tick = 0; tick < 3; ++tick) s.frame()->OnAutoSaveTimer();
    const QString told = QStringLiteral(
        "自動保存用のファイル名がすべてほかの文書に使われているため、自動保存できません。");
    EXPECT_EQ(statusTexts.count(told), 1) << statusTexts.join('|').toStdString();
    EXPECT_TRUE(statusTexts.filter(QStringLiteral("フォルダ")).isEmpty())
        << statusTexts.join('|').toStdString();
    EXPECT_TRUE(namesInOwnFolder().isEmpty());
    ::close(holder);
    CTalvixApp::instance()->SetAutoSave(false);
}

// Two running instances have plan.vlm open, and the other one saved it meanwhile (or another
// program changed it in place): a save over it asks first, and the user's answer holds. No
// replaces nothing and keeps the document modified; Yes replaces the file, after which the next
// save asks nothing. The close's save asks the same.
TEST(NativeLimits, ASaveOverAFileThatAnotherInstanceSavedMeanwhileAsksFirst) {
    Folder folder;
    const QString path = QString::fromStdWString(folder.file("plan.vlm"));
    auto saveAsAnotherInstance = [&path](int points) {
        CTalvixDoc other;
        for (int i = 0; i < points; ++i)
            other.m_figures.push_back(new Na3DViewPoint(Na3DPoint(i, 0, 0), other.m_materials[0]));
        save(other, path.toStdWString());
    };
    saveAsAnotherInstance(1);
    const QString question =
        path + QStringLiteral(" は、この文書を開いたとき、または最後に保存したときから、ほかのプログラム"
                              "によって変更されています。上書きしますか？");
    NaAppSession s;
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(CTalvixApp::instance()->openDocumentFile(path, false));
    CTalvixDoc& doc = s.document();
    auto change = [&doc] {
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(9, 9, 9), doc.m_materials[0]));
        doc.m_modified = true;
    };

    // Saved by the other instance: No keeps its file and this document's changes.
    change();
    saveAsAnotherInstance(3);
    s.answer = QMessageBox::No;
    ASSERT_TRUE(s.clickMenu({"ファイル", "上書き保存..."}));
    EXPECT_EQ(s.messages, QStringList{question});
    EXPECT_EQ(figuresIn(path), 3);
    EXPECT_TRUE(doc.m_modified);
    // Yes replaces it.
    s.messages.clear();
    s.answer = QMessageBox::Yes;
    ASSERT_TRUE(s.clickMenu({"ファイル", "上書き保存..."}));
    EXPECT_EQ(s.messages, QStringList{question});
    EXPECT_EQ(figuresIn(path), 2);
    EXPECT_FALSE(doc.m_modified);
    // Unchanged since this save: the next one asks nothing.
    s.messages.clear();
    change();
    ASSERT_TRUE(s.clickMenu({"ファイル", "上書き保存..."}));
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join('|').toStdString();
    EXPECT_EQ(figuresIn(path), 3);

    // Written in place by another program (the same file, longer): asked too.
    change();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x");
    }
    s.messages.clear();
    s.answer = QMessageBox::No;
    ASSERT_TRUE(s.clickMenu({"ファイル", "上書き保存..."}));
    EXPECT_EQ(s.messages, QStringList{question});
    EXPECT_TRUE(doc.m_modified);

    // The close: "Yes" to saving, "No" to replacing the changed file: nothing is written, nothing
    // more is said, and the program stays open with the changes.
    saveAsAnotherInstance(5);
    QStringList asked;
    const NaMessageBoxHook sessionHook = naSetMessageBoxHook([&](const NaMessageRequest& r) {
        asked.append(r.text);
        return asked.size() == 1 ? QMessageBox::Yes : QMessageBox::No;
    });
    s.frame()->close();
    NaAppSession::settle();
    naSetMessageBoxHook(sessionHook);
    EXPECT_EQ(asked, (QStringList{path + QStringLiteral("への変更を保存しますか？"), question}));
    EXPECT_TRUE(s.frame()->isVisible());
    EXPECT_EQ(figuresIn(path), 5);
    EXPECT_TRUE(doc.m_modified);
    doc.m_modified = false;
}
