#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

// Runs the real program, as a user would start it twice: it reads its settings at start-up and
// writes them when its main window closes. Each run gets its own HOME and configuration folder
// and a copy of the executable in a folder of its own.
namespace {

struct Sandbox {
    QTemporaryDir root;
    QString exeDir, exe, config;

    Sandbox() {
        exeDir = root.path() + QStringLiteral("/bin");
        config = root.path() + QStringLiteral("/config");
        QDir().mkpath(exeDir);
        QDir().mkpath(config);
        exe = exeDir + QStringLiteral("/velmora");
        QFile::copy(QStringLiteral(VELMORA_BINARY), exe);
        QFile::setPermissions(exe, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    }

    QString registryFile() const { return config + QStringLiteral("/Tarnwick/Velmora.conf"); }
    QString besideExe() const { return exeDir + QStringLiteral("/Velmora.xml"); }
    QString fallback() const { return config + QStringLiteral("/Tarnwick/Velmora.xml"); }

    // Starts the program, waits until its main window is up, then asks it to close the way the
    // desktop does (SIGTERM) and waits for the exit code.
    int runOnce() {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(exe, {});
        if (!p.waitForStarted(10000)) return -100;
        // The registry's version entry is written at start-up before the window shows.
        for (int i = 0; i < 100 && !QFileInfo::exists(registryFile()); ++i) QThread::msleep(100);
        QThread::msleep(500);
        if (p.state() != QProcess::Running) return -101;
        p.terminate();
        if (!p.waitForFinished(20000)) {
            p.kill();
            return -102;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -103;
    }
};

QString pointSizeIn(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<no file>");
    QDomDocument doc;
    if (!doc.setContent(&f)) return QStringLiteral("<broken>");
    return doc.documentElement()
        .firstChildElement(QStringLiteral("EditSetting"))
        .firstChildElement(QStringLiteral("Point"))
        .firstChildElement(QStringLiteral("Size"))
        .text();
}

void setPointSize(const QString& path, const QString& value) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const qsizetype at = bytes.indexOf("<Point><Size>");
    ASSERT_GE(at, 0);
    const qsizetype end = bytes.indexOf("</Size>", at);
    bytes.replace(at + 13, end - at - 13, value.toLatin1());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

TEST(ProgramRun, SettingsWrittenAtExitAreReadAtTheNextStart) {
    Sandbox box;
    ASSERT_EQ(box.runOnce(), 0);
    ASSERT_TRUE(QFileInfo::exists(box.besideExe()));
    EXPECT_EQ(pointSizeIn(box.besideExe()), QStringLiteral("5"));  // the default
    QSettings reg(box.registryFile(), QSettings::IniFormat);
    EXPECT_EQ(reg.value(QStringLiteral("Version/ProductM")).toUInt(), 0x00010002u);
    EXPECT_TRUE(reg.contains(QStringLiteral("Workspace/State")));

    // A preference changed in the file comes back in the next run and is written again at exit.
    setPointSize(box.besideExe(), QStringLiteral("9"));
    ASSERT_EQ(box.runOnce(), 0);
    EXPECT_EQ(pointSizeIn(box.besideExe()), QStringLiteral("9"));
}

TEST(ProgramRun, BrokenOrOutOfRangeSettingsFileNeverStopsTheStart) {
    Sandbox box;
    QFile f(box.besideExe());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><ApplicationState><EditSetting><Point><Size>");
    f.close();
    ASSERT_EQ(box.runOnce(), 0);
    EXPECT_EQ(pointSizeIn(box.besideExe()), QStringLiteral("5"));

    setPointSize(box.besideExe(), QStringLiteral("-70000"));
    ASSERT_EQ(box.runOnce(), 0);
    EXPECT_EQ(pointSizeIn(box.besideExe()), QStringLiteral("1"));
}

TEST(ProgramRun, UnwritableExeFolderFallsBackToTheUserConfiguration) {
    Sandbox box;
    // A directory where the file should be: the folder beside the executable cannot take it.
    ASSERT_TRUE(QDir().mkpath(box.besideExe()));
    ASSERT_EQ(box.runOnce(), 0);
    ASSERT_TRUE(QFileInfo(box.fallback()).isFile());
    setPointSize(box.fallback(), QStringLiteral("12"));
    ASSERT_EQ(box.runOnce(), 0);
    EXPECT_EQ(pointSizeIn(box.fallback()), QStringLiteral("12"));
}
