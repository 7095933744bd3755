// The real program started again on a saved scene, ended by a hang-up with its changes kept, and a
// second running program pasting what the first copied.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NativeDialogSupport.h"
#include "NativeTestSupport.h"
#include "figures/NaAppSession.h"
#include "platform/NaUserFolder.h"

using namespace nt;

namespace {

void saveThroughMenu(NaAppSession& s, const QString& path) {
    NaAppSession::onNextDialog([&](QDialog* d) { acceptFileDialog(d, path); });
    ASSERT_TRUE(s.clickMenu({"ファイル", "名前をつけて保存"}));
}

QProcessEnvironment programEnvironment(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("TMP"), root + QStringLiteral("/tmp"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QDir().mkpath(root + QStringLiteral("/config"));
    QDir().mkpath(root + QStringLiteral("/tmp"));
    return env;
}

// The user's own folder of the program started with programEnvironment(root).
QString copiesFolder(const QString& root) {
    return root + QStringLiteral("/tmp/Velmora-") + QString::number(::geteuid());
}

}  // namespace

TEST(NativeProgramRun, TheProgramStartedAgainOnTheSavedSceneHoldsItAsItWas) {
    QTemporaryDir root;
    const QString scene = root.path() + QStringLiteral("/scene.vlm");
    {
        NaAppSession s;
        ASSERT_TRUE(s.started());
        // No effect of a missing plug-in: its message would wait for an answer in the program.
        buildRichDocument(s.document(), false);
        s.document().m_modified = true;
        saveThroughMenu(s, scene);
        ASSERT_TRUE(QFileInfo::exists(scene));
    }

    // The program on the scene named on its command line, with a minute of 100 ms: its
    // auto-save copy (after the interval of 15 minutes) is what it holds.
    const QString exeDir = root.path() + QStringLiteral("/bin");
    QDir().mkpath(exeDir);
    const QString exe = exeDir + QStringLiteral("/velmora");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_BINARY), exe));
    QFile::setPermissions(exe, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    QProcess program;
    QProcessEnvironment env = programEnvironment(root.path());
    env.insert(QStringLiteral("VELMORA_AUTOSAVE_TICK_MS"), QStringLiteral("100"));
    // What a copy and a paste killed halfway in an earlier run left: it goes when the program
    // starts. A file of the user's there stays.
    const QString folder = copiesFolder(root.path());
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    const QStringList leftovers = {QStringLiteral("velmora-copy-Ab12Cd.vlm"),
                                   QStringLiteral("velmora-paste-Ab12Cd.vlm"),
                                   QStringLiteral(".velmora-copy-Ab12Cd.vlm.velmora-0123456789abcdef.tmp")};
    for (const QString& name : leftovers + QStringList{QStringLiteral("notes.txt")}) {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(exe, {scene});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QString copy = folder + QStringLiteral("/scene~1.vlm");
    // However long a busy machine (or a sanitizer build) takes to start it, up to two minutes.
    for (int i = 0; i < 1200 && !QFileInfo::exists(copy) && program.state() == QProcess::Running;
         ++i)
        QTest::qWait(100);
    ASSERT_TRUE(QFileInfo::exists(copy)) << "the program wrote no auto-save copy";
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
    // Copies appear whole (written beside and renamed), so it can be taken at once.
    const QString taken = root.path() + QStringLiteral("/taken.vlm");
    ASSERT_TRUE(QFile::copy(copy, taken));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(copy)) << "leaving the program removes its copies";

    CTalvixDoc reference;
    buildRichDocument(reference, false);
    CTalvixDoc held;
    ASSERT_TRUE(openInto(held, taken.toStdWString()));
    expectSameDocument(held, reference);
}

TEST(NativeProgramRun, ASecondRunningProgramPastesWhatTheFirstCopied) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    auto* red = new Na3DViewMaterial(L"赤");
    red->setBaseColor(0x0000FF);
    doc.m_materials.push_back(red);
    doc.m_materialNames.emplace(red->m_name, red);
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), red));
    doc.m_figures.push_back(cubeMesh(doc.m_materials[0], 5));
    doc.m_sceneChanged = true;
    s.manager()->redrawViews(0);
    NaAppSession::settle(300);
    ASSERT_TRUE(s.clickMenu({"編集", "すべて選択"}));
    ASSERT_TRUE(s.clickMenu({"編集", "コピー"}));

    // The second program is this test program in its peer role: it starts the application, pastes
    // through the menu and writes down what it got. This process serves the clipboard meanwhile.
    QTemporaryDir root;
    const QString report = root.path() + QStringLiteral("/pasted.txt");
    QProcess peer;
    peer.setProcessEnvironment(programEnvironment(root.path()));
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--paste-peer"), report});
    ASSERT_TRUE(peer.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(peer.exitCode(), 0);
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("figures 2"));
    EXPECT_EQ(lines[1], QStringLiteral("0 赤 1 2 3"));
    EXPECT_EQ(lines[2], QStringLiteral("3 デフォルト 12"));
}

// The terminal or remote session the program was started from goes away (SIGHUP): the program
// ends as when the desktop ends it, and the changes survive as a recovery copy.
TEST(NativeProgramRun, HangUpKeepsTheChangesAsARecoveryCopy) {
    QTemporaryDir root;
    const QString scene = root.path() + QStringLiteral("/scene.vlm");
    const QString extra = root.path() + QStringLiteral("/extra.vlm");
    for (const QString& path : {scene, extra}) {
        CTalvixDoc d;
        d.m_figures.push_back(new Na3DViewPoint(Na3DPoint(path == scene ? 1 : 2, 0, 0),
                                                d.m_materials[0]));
        save(d, path.toStdWString());
    }
    const QString exeDir = root.path() + QStringLiteral("/bin");
    QDir().mkpath(exeDir);
    const QString exe = exeDir + QStringLiteral("/velmora");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_BINARY), exe));
    QFile::setPermissions(exe, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    // The second file on the command line is inserted: the document is changed. The first
    // auto-save copy says the program is up and serving its events; it is removed at once, so
    // that a copy found later is the one kept at the end.
    QProcess program;
    QProcessEnvironment env = programEnvironment(root.path());
    env.insert(QStringLiteral("VELMORA_AUTOSAVE_TICK_MS"), QStringLiteral("100"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(exe, {scene, extra});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QString copy = copiesFolder(root.path()) + QStringLiteral("/scene~1.vlm");
    // However long a busy machine (or a sanitizer build) takes to start it, up to two minutes.
    for (int i = 0; i < 1200 && !QFileInfo::exists(copy) && program.state() == QProcess::Running;
         ++i)
        QTest::qWait(100);
    ASSERT_TRUE(QFileInfo::exists(copy)) << "the program did not come up";
    ASSERT_TRUE(QFile::remove(copy));
    ::kill(static_cast<pid_t>(program.processId()), SIGHUP);
    ASSERT_TRUE(
        QTest::qWaitFor([&program] { return program.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the hang-up killed the program";
    EXPECT_EQ(program.exitCode(), 0);

    CTalvixDoc recovered;
    ASSERT_TRUE(openInto(recovered, copy.toStdWString())) << "no recovery copy was kept";
    EXPECT_EQ(recovered.m_figures.size(), 2u);
}

namespace {

// The program copied into a folder of its own under `root`, as the tests start it.
QString programIn(const QString& root) {
    const QString exeDir = root + QStringLiteral("/bin");
    QDir().mkpath(exeDir);
    const QString exe = exeDir + QStringLiteral("/velmora");
    QFile::copy(QStringLiteral(VELMORA_BINARY), exe);
    QFile::setPermissions(exe, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    return exe;
}

// Whether process `pid` catches `caught` and ignores `ignored`, as /proc tells.
bool handlesSignals(qint64 pid, int caught, int ignored) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    quint64 catches = 0, ignores = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) catches = line.mid(7).trimmed().toULongLong(nullptr, 16);
        if (line.startsWith("SigIgn:")) ignores = line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return (catches >> (caught - 1) & 1) && (ignores >> (ignored - 1) & 1);
}

}  // namespace

// Files named like the toolkit's options open: "-style=x.vlm" from the folder the program starts
// in, and a file named after "--" is added to it.
TEST(NativeProgramRun, AFileNamedLikeAToolkitOptionOpens) {
    QTemporaryDir root;
    for (const char* name : {"-style=x.vlm", "-y.vlm"}) {
        CTalvixDoc d;
        d.m_figures.push_back(new Na3DViewPoint(Na3DPoint(name[1] == 's' ? 1 : 2, 0, 0),
                                                d.m_materials[0]));
        save(d, (root.path() + QLatin1Char('/') + QLatin1String(name)).toStdWString());
    }
    const QString exe = programIn(root.path());
    QProcess program;
    QProcessEnvironment env = programEnvironment(root.path());
    env.insert(QStringLiteral("VELMORA_AUTOSAVE_TICK_MS"), QStringLiteral("100"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(root.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(exe, {QStringLiteral("-style=x.vlm"), QStringLiteral("--"),
                        QStringLiteral("-y.vlm")});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The auto-save copy is named after the document the program opened, and holds what it read.
    const QString copy = copiesFolder(root.path()) + QStringLiteral("/-style=x~1.vlm");
    for (int i = 0; i < 1200 && !QFileInfo::exists(copy) && program.state() == QProcess::Running;
         ++i)
        QTest::qWait(100);
    ASSERT_TRUE(QFileInfo::exists(copy)) << "the program did not open -style=x.vlm";
    const QString taken = root.path() + QStringLiteral("/taken.vlm");
    ASSERT_TRUE(QFile::copy(copy, taken));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    CTalvixDoc opened;
    ASSERT_TRUE(openInto(opened, taken.toStdWString()));
    EXPECT_EQ(opened.m_figures.size(), 2u) << "the file after \"--\" was not added";
}

// Under a file-size limit that a login set (`ulimit -f`), the desktop's request to end the
// program finds that the recovery copy cannot be written: the program is not ended by the limit,
// asks, and the second request ends it normally, saying on its error output what was lost. Nothing
// is left in the folder of the copies, and the document's file is as it was.
TEST(NativeProgramRun, UnderAFileSizeLimitTheProgramEndsNormallyAndSaysWhatWasLost) {
    QTemporaryDir root;
    const QString scene = root.path() + QStringLiteral("/scene.vlm");
    const QString extra = root.path() + QStringLiteral("/extra.vlm");
    {
        CTalvixDoc d;
        d.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 0, 0), d.m_materials[0]));
        save(d, scene.toStdWString());
        CTalvixDoc e;
        e.m_figures.push_back(bumpyGrid(40, e.m_materials[0]));
        save(e, extra.toStdWString());
    }
    const Bytes before = readAll(scene.toStdWString());
    const QString exe = programIn(root.path());
    QProcess program;
    program.setProcessEnvironment(programEnvironment(root.path()));
    program.setProcessChannelMode(QProcess::SeparateChannels);
    // The limit as a login sets it: SIGXFSZ as the system leaves it.
    program.setChildProcessModifier([] {
        signal(SIGXFSZ, SIG_DFL);
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &lim);
    });
    // The second file is added: the document is changed.
    program.start(exe, {scene, extra});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Two requests as soon as the program takes them (two signals: a second SIGTERM sent while
    // the first is pending would be one); they are served once its window is up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return program.state() != QProcess::Running ||
                   handlesSignals(program.processId(), SIGTERM, SIGXFSZ);
        },
        60000));
    ASSERT_EQ(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ::kill(static_cast<pid_t>(program.processId()), SIGHUP);
    ASSERT_TRUE(
        QTest::qWaitFor([&program] { return program.state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the limit ended the program";
    EXPECT_EQ(program.exitCode(), 0);
    const QString told = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(told.contains(scene + QStringLiteral("への変更を保持できないまま終了します。")))
        << told.toStdString();
    QStringList left = QDir(copiesFolder(root.path()))
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QString::fromLatin1(NaUserFolder::kInstancesLock));
    EXPECT_TRUE(left.isEmpty()) << left.join('|').toStdString();
    EXPECT_EQ(readAll(scene.toStdWString()), before);
}
