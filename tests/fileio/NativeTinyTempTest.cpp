// Saving needs room only where the file goes: with the temporary folder on a small file system
// (as a small /tmp often is), a save into a roomy folder, an auto-save copy and the recovery copy
// kept when the desktop ends the program all succeed. Also: the temporaries that killed saves
// leave beside their targets are cleared by the next save of that file, and only those.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

#include <ctime>

#include "NativeTestSupport.h"

using namespace nt;

namespace {

// Runs `program args` inside a mount namespace of its own whose folder `mountPoint` is a tmpfs of
// `kilobytes`. The sanitizer runtime the test runs under (if preloaded) goes only into the final
// program, not into the shell that sets the namespace up.
int runWithSmallFolder(const QString& mountPoint, int kilobytes, const QString& program,
                       const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_PEER_PRELOAD"), env.value(QStringLiteral("LD_PRELOAD")));
    env.remove(QStringLiteral("LD_PRELOAD"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList all = {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("mount -t tmpfs -o size=$2k none \"$1\" || exit 97; shift 2; "
                                      "exec env LD_PRELOAD=\"$VELMORA_PEER_PRELOAD\" \"$@\""),
                       QStringLiteral("sh"), mountPoint, QString::number(kilobytes), program};
    all += args;
    p.start(QStringLiteral("unshare"), all);
    if (!p.waitForStarted(10000)) return -1;
    // Served meanwhile: the program may ask this process for the clipboard's contents (an earlier
    // test may have left it the owner).
    if (!QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 240000)) {
        p.kill();
        p.waitForFinished(5000);
        return -2;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

}  // namespace

TEST(NativeTinyTemp, SaveAutoSaveAndRecoveryCopyNeedNoRoomInTheTemporaryFolder) {
    QTemporaryDir root;
    const QString tiny = root.path() + QStringLiteral("/tmp");
    const QString work = root.path() + QStringLiteral("/work");
    QDir().mkpath(tiny);
    QDir().mkpath(work);
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty() ||
        runWithSmallFolder(tiny, 64, QStringLiteral("true"), {}) != 0)
        GTEST_SKIP() << "no small file system can be mounted here";

    // A document of 178,802 triangles: about 5 MB of records and a file of about 1.7 MB. The
    // temporary folder holds 5 MB: two copies of the file fit, its records do not.
    const int code = runWithSmallFolder(
        tiny, 5 * 1024, QCoreApplication::applicationFilePath(),
        {QStringLiteral("--tiny-temp-peer"), tiny, work});
    ASSERT_EQ(code, 0);
    QFile f(work + QStringLiteral("/report.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    const QString whole = QStringLiteral(" 178802");
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("save ")) && lines[0].endsWith(whole))
        << lines[0].toStdString() << " (the save failed or left the document modified)";
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("autosave ")) && lines[1].endsWith(whole))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("recovery ")) && lines[2].endsWith(whole))
        << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("messages ")) << "no failure was reported";
    // The file the save wrote is in the roomy folder, whole.
    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, (work + QStringLiteral("/scene.vlm")).toStdWString()));
    ASSERT_EQ(back.m_figures.size(), 1u);
    EXPECT_EQ(static_cast<Na3DViewTPolyMesh*>(back.m_figures[0])->getTriangleCount(), 178802u);
}

namespace {

void setAge(const QString& path, int seconds) {
    timespec t[2];
    clock_gettime(CLOCK_REALTIME, &t[0]);
    t[0].tv_sec -= seconds;
    t[1] = t[0];
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), t, 0), 0);
}

void makeFile(const QString& path, int ageSeconds) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1000, 'x'));
    f.close();
    if (ageSeconds > 0) setAge(path, ageSeconds);
}

}  // namespace

TEST(NativeSaving, StaleTemporariesOfKilledSavesGoWithTheNextSaveOfTheirFile) {
    Folder folder;
    const QString dir = folder.dir.path();
    auto at = [&dir](const char* name) { return dir + QLatin1Char('/') + QLatin1String(name); };
    const char* const locked = ".doc.vlm.velmora-0000000000000001.tmp";
    const char* const openBy = ".doc.vlm.velmora-0000000000000002.tmp";
    const char* const future = ".doc.vlm.velmora-0000000000000003.tmp";
    // Left by killed saves an hour ago: they go.
    makeFile(at(".doc.vlm.velmora-0123456789abcdef.tmp"), 3600);
    makeFile(at(".doc.vlm.velmora-fedcba9876543210.tmp"), 3600);
    // A user's files of similar names (and what older versions named their temporaries), another
    // target's, not a file, or still in use: they stay.
    const QStringList usersFiles = {".doc.vlm.velmora-abcdef",
                                    ".doc.vlm.velmora-a1B2c3",
                                    ".doc.vlm.velmora-0123456789abcdef",
                                    ".doc.vlm.velmora-0123456789abcdef.tmp.bak",
                                    ".doc.vlm.velmora-0123456789abcde.tmp",
                                    ".doc.vlm.velmora-0123456789ABCDEF.tmp",
                                    "doc.vlm.velmora-0123456789abcdef.tmp",
                                    ".velmora-save-0123456789abcdef.tmp",
                                    ".velmora-save-a1B2c3",
                                    ".other.vlm.velmora-0123456789abcdef.tmp",
                                    "notes.txt"};
    for (const QString& name : usersFiles) makeFile(dir + QLatin1Char('/') + name, 3600);
    QDir().mkpath(at(".doc.vlm.velmora-0123456789abcdee.tmp"));
    makeFile(at(locked), 3600);
    makeFile(at(openBy), 3600);
    // A save in progress in another process holds its lock; another program may just read one.
    // Each says so once it has its file.
    QProcess holder;
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; flock 3; echo held; exec sleep 60"),
                  QStringLiteral("sh"), at(locked)});
    QProcess reader;
    reader.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; echo open; exec sleep 60"),
                  QStringLiteral("sh"), at(openBy)});
    ASSERT_TRUE(holder.waitForStarted() && reader.waitForStarted());
    for (QProcess* p : {&holder, &reader})
        ASSERT_TRUE(QTest::qWaitFor([p] { return p->canReadLine(); }, 60000))
            << "the other process did not come to hold its file";

    CTalvixDoc doc;
    save(doc, folder.file("doc.vlm"));

    QStringList left = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected = usersFiles;
    expected << QLatin1String(locked) << QLatin1String(openBy)
             << QStringLiteral(".doc.vlm.velmora-0123456789abcdee.tmp") << QStringLiteral("doc.vlm");
    expected.sort();
    EXPECT_EQ(left, expected);
    holder.kill();
    reader.kill();
    holder.waitForFinished();
    reader.waitForFinished();

    // Once nothing holds them, the next save clears them too; a temporary newer than the save
    // that starts is another save's and stays.
    makeFile(at(future), 0);
    timespec later[2];
    clock_gettime(CLOCK_REALTIME, &later[0]);
    later[0].tv_sec += 3600;
    later[1] = later[0];
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(at(future)).constData(), later, 0), 0);
    save(doc, folder.file("doc.vlm"));
    EXPECT_FALSE(QFileInfo::exists(at(locked)));
    EXPECT_FALSE(QFileInfo::exists(at(openBy)));
    EXPECT_TRUE(QFileInfo::exists(at(future)));
    for (const QString& name : usersFiles)
        EXPECT_TRUE(QFileInfo::exists(dir + QLatin1Char('/') + name)) << name.toStdString();
}
