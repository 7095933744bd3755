#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs the real program, as a user would start it twice: it reads its settings at start-up and
// writes them when its main window closes. Each run gets its own HOME and configuration folder
// and a copy of the executable in a folder of its own.
namespace {

// Asks the X server (the one the tests run on) whether a top-level window of process `pid` with
// the main frame's title (ending in " - Velmora") is mapped.
class MainWindowWatch {
public:
    // On the X server of `display` (the tests' own when empty).
    explicit MainWindowWatch(const QByteArray& display = {})
        : conn_(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr)) {
        if (xcb_connection_has_error(conn_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        pidAtom_ = atom("_NET_WM_PID");
        nameAtom_ = atom("_NET_WM_NAME");
        utf8Atom_ = atom("UTF8_STRING");
    }
    ~MainWindowWatch() { xcb_disconnect(conn_); }
    MainWindowWatch(const MainWindowWatch&) = delete;
    MainWindowWatch& operator=(const MainWindowWatch&) = delete;

    bool connected() const { return root_ != 0; }

    bool shown(qint64 pid) { return !placeOf(pid, " - Velmora").isNull(); }

    // Where the mapped top-level window of process `pid` whose title ends with `title` lies on
    // the screen; null when there is none. No window manager frames the windows: the window's
    // rectangle is what the screen shows of it.
    QRect placeOf(qint64 pid, const QByteArray& title) {
        if (!connected()) return QRect();
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr);
        if (!tree) return QRect();
        const xcb_window_t* children = xcb_query_tree_children(tree);
        QRect found;
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found.isNull(); ++i) {
            const xcb_window_t w = children[i];
            xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(
                conn_, xcb_get_window_attributes(conn_, w), nullptr);
            const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attrs);
            if (!viewable) continue;
            const QByteArray pidBytes = property(w, pidAtom_, XCB_ATOM_CARDINAL);
            if (pidBytes.size() != 4 || *reinterpret_cast<const quint32*>(pidBytes.data()) != pid)
                continue;
            if (!property(w, nameAtom_, utf8Atom_).endsWith(title)) continue;
            xcb_get_geometry_reply_t* g =
                xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr);
            if (g) found = QRect(g->x, g->y, g->width, g->height);
            free(g);
        }
        free(tree);
        return found;
    }

    // Announces a work area, as a desktop with a task bar does.
    void setWorkArea(const QRect& area) {
        if (!connected()) return;
        const xcb_atom_t workArea = atom("_NET_WORKAREA");
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_SUPPORTED"),
                            XCB_ATOM_ATOM, 32, 1, &workArea);
        const uint32_t r[4] = {uint32_t(area.x()), uint32_t(area.y()), uint32_t(area.width()),
                               uint32_t(area.height())};
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, root_, workArea, XCB_ATOM_CARDINAL, 32,
                            4, r);
        xcb_flush(conn_);
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            conn_, xcb_intern_atom(conn_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    QByteArray property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, w, name, type, 0, 1024), nullptr);
        QByteArray value;
        if (r)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                               xcb_get_property_value_length(r));
        free(r);
        return value;
    }

    xcb_connection_t* conn_;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0, nameAtom_ = 0, utf8Atom_ = 0;
};

struct RunResult {
    int exitCode = -1;  // negative: see runOnce
};

struct Sandbox {
    QTemporaryDir root;
    QString exeDir, exe, config;
    // The X server the program runs on (the tests' own when empty), and what to look at while
    // its main window is shown.
    QByteArray display;
    std::function<void(MainWindowWatch&, qint64 pid)> whileShown;

    Sandbox() {
        exeDir = root.path() + QStringLiteral("/bin");
        config = root.path() + QStringLiteral("/config");
        QDir().mkpath(exeDir);
        QDir().mkpath(config);
        exe = exeDir + QStringLiteral("/velmora");
        QFile::copy(QStringLiteral(VELMORA_BINARY), exe);
        QFile::setPermissions(exe, QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    }
    ~Sandbox() { ::chmod(QFile::encodeName(exeDir).constData(), 0755); }

    QString registryFile() const { return config + QStringLiteral("/Tarnwick/Velmora.conf"); }
    QString besideExe() const { return exeDir + QStringLiteral("/Velmora.xml"); }
    // The settings file of the user whose configuration folder is `home` (the sandbox's own by
    // default).
    QString userFile(const QString& home = {}) const {
        return (home.isEmpty() ? config : home) + QStringLiteral("/Tarnwick/Velmora.xml");
    }

    // Starts the program, waits until its main window shows, then asks it to close the way the
    // desktop does (SIGTERM) and waits for the exit code. `inChild` runs in the new process
    // before the program starts (limits, privileges).
    // `configHome` stands for another user's configuration folder.
    RunResult runOnce(std::function<void()> inChild = {}, const QString& configHome = {}) {
        RunResult run;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.isEmpty() ? config : configHome);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (inChild) p.setChildProcessModifier(inChild);
        QElapsedTimer clock;
        clock.start();
        p.start(exe, {});
        if (!p.waitForStarted(10000)) {
            run.exitCode = -100;
            return run;
        }
        // Readiness is the main window on the screen, however long a busy machine takes.
        MainWindowWatch watch(display);
        while (p.state() == QProcess::Running && !watch.shown(p.processId()) &&
               clock.elapsed() < 120000)
            QThread::msleep(20);
        if (p.state() != QProcess::Running || !watch.shown(p.processId())) {
            p.kill();
            p.waitForFinished(10000);
            run.exitCode = -101;
            return run;
        }
        if (whileShown) whileShown(watch, p.processId());
        p.terminate();
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(10000);
            run.exitCode = -102;
            return run;
        }
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -103;
        return run;
    }
};

QDomElement settingsRoot(const QString& path, QDomDocument& doc) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f)) return QDomElement();
    return doc.documentElement();
}

QString pointSizeIn(const QString& path) {
    QDomDocument doc;
    const QDomElement root = settingsRoot(path, doc);
    if (root.isNull()) return QStringLiteral("<no file or broken>");
    return root.firstChildElement(QStringLiteral("EditSetting"))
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

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The deepest element of a file's tree.
int depthOf(const QDomNode& n) {
    int deepest = 0;
    for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.isElement()) deepest = std::max(deepest, depthOf(c));
    return deepest + 1;
}

}  // namespace

TEST(ProgramRun, SettingsWrittenAtExitAreReadAtTheNextStart) {
    Sandbox box;
    ASSERT_EQ(box.runOnce().exitCode, 0);
    ASSERT_TRUE(QFileInfo::exists(box.userFile()));
    EXPECT_EQ(pointSizeIn(box.userFile()), QStringLiteral("5"));  // the default
    QSettings reg(box.registryFile(), QSettings::IniFormat);
    EXPECT_EQ(reg.value(QStringLiteral("Version/ProductM")).toUInt(), 0x00010002u);
    EXPECT_TRUE(reg.contains(QStringLiteral("Workspace/State")));

    // A preference changed in the file comes back in the next run and is written again at exit.
    setPointSize(box.userFile(), QStringLiteral("9"));
    ASSERT_EQ(box.runOnce().exitCode, 0);
    EXPECT_EQ(pointSizeIn(box.userFile()), QStringLiteral("9"));
}

TEST(ProgramRun, BrokenOrOutOfRangeSettingsFileNeverStopsTheStart) {
    Sandbox box;
    QDir().mkpath(QFileInfo(box.userFile()).absolutePath());
    QFile f(box.userFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><ApplicationState><EditSetting><Point><Size>");
    f.close();
    ASSERT_EQ(box.runOnce().exitCode, 0);
    EXPECT_EQ(pointSizeIn(box.userFile()), QStringLiteral("5"));

    setPointSize(box.userFile(), QStringLiteral("-70000"));
    ASSERT_EQ(box.runOnce().exitCode, 0);
    EXPECT_EQ(pointSizeIn(box.userFile()), QStringLiteral("1"));
}

TEST(ProgramRun, HostileSettingsFilesShowTheWindowAtOnceAndAreWrittenBackSane) {
    Sandbox box;
    const RunResult plain = box.runOnce();
    ASSERT_EQ(plain.exitCode, 0);
    const QByteArray sane = contentOf(box.userFile());
    ASSERT_FALSE(sane.isEmpty());

    // A reader that builds the whole tree takes time growing with the square of the depth: at a
    // million levels no start would end within runOnce's limit.
    QByteArray deep = "<?xml version=\"1.0\"?><ApplicationState>";
    for (int i = 0; i < 1000000; ++i) deep += "<ApplicationState>";
    for (int i = 0; i < 1000000; ++i) deep += "</ApplicationState>";
    deep += "</ApplicationState>";
    QByteArray cameras = "<?xml version=\"1.0\"?><ApplicationState><CameraWindows>";
    for (int i = 1; i <= 100000; ++i)
        cameras += "<CameraWindowState><ID>" + QByteArray::number(i) +
                   "</ID><EyeDirection x=\"1\" y=\"2\" z=\"3\"/></CameraWindowState>";
    cameras += "</CameraWindows></ApplicationState>";
    const QByteArray numbers =
        "<?xml version=\"1.0\"?><ApplicationState><RenderingWindowState show=\"true\" "
        "type=\"default\"><Position left=\"2147483647\" top=\"99999999999999999999\"/>"
        "</RenderingWindowState><CameraWindows><CameraWindowState><ID>1</ID><EyeDirection "
        "x=\"1e999\" y=\"-1e999\" z=\"0\"/></CameraWindowState></CameraWindows><EditSetting>"
        "<MoveDirectionByMouse><Mode>99999999999999999999</Mode><IndicateDirection x=\"1e999\" "
        "y=\"0\" z=\"1\"/><ArroundPivot><Start x=\"1e999\" y=\"0\" z=\"0\"/></ArroundPivot>"
        "<ArroundPoint x=\"-1e999\" y=\"0\" z=\"0\"/></MoveDirectionByMouse><Point><Size>"
        "-99999999999999999999</Size></Point></EditSetting></ApplicationState>";
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"truncated", sane.left(sane.size() / 2)},
        {"garbage", QByteArray(5000, '\x9C')},
        {"deep nesting", deep},
        {"huge counts", cameras},
        {"extreme numbers", numbers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(box.userFile(), c.bytes);
        // The window shows (a start held by the file reaches runOnce's limit and fails) and
        // the program ends normally; the reader's own test bounds what it reads of such files.
        ASSERT_EQ(box.runOnce().exitCode, 0);
        QDomDocument doc;
        const QDomElement root = settingsRoot(box.userFile(), doc);
        ASSERT_FALSE(root.isNull());
        EXPECT_LT(depthOf(root), 10);
        const QByteArray written = contentOf(box.userFile());
        EXPECT_LE(written.count("<CameraWindowState>"), 10);
        EXPECT_FALSE(written.contains("inf\"") || written.contains("nan\""));
        const int pointSize = pointSizeIn(box.userFile()).toInt();
        EXPECT_TRUE(pointSize >= 1 && pointSize <= 20) << pointSize;
    }
}

TEST(ProgramRun, EachUserKeepsTheirOwnSettingsAndTheInstallationsFileIsOnlyRead) {
    Sandbox box;
    // The installation's defaults beside the executable (the executable's folder is writable).
    ASSERT_EQ(box.runOnce().exitCode, 0);
    writeFile(box.besideExe(), contentOf(box.userFile()));
    setPointSize(box.besideExe(), QStringLiteral("7"));
    const QByteArray installed = contentOf(box.besideExe());

    // A fresh user starts from the installation's file, and neither user's change reaches it or
    // the other user.
    const QString first = box.config + QStringLiteral("/first");
    const QString second = box.config + QStringLiteral("/second");
    ASSERT_EQ(box.runOnce({}, first).exitCode, 0);
    EXPECT_EQ(pointSizeIn(box.userFile(first)), QStringLiteral("7"));
    setPointSize(box.userFile(first), QStringLiteral("12"));
    ASSERT_EQ(box.runOnce({}, second).exitCode, 0);
    EXPECT_EQ(pointSizeIn(box.userFile(second)), QStringLiteral("7"));
    for (int restart = 0; restart < 2; ++restart) {
        ASSERT_EQ(box.runOnce({}, first).exitCode, 0);
        EXPECT_EQ(pointSizeIn(box.userFile(first)), QStringLiteral("12")) << "restart " << restart;
    }
    EXPECT_EQ(pointSizeIn(box.userFile(second)), QStringLiteral("7"));
    EXPECT_EQ(contentOf(box.besideExe()), installed);

    // Without a file of the installation a fresh user gets the defaults, whatever others keep.
    QFile::remove(box.besideExe());
    const QString third = box.config + QStringLiteral("/third");
    ASSERT_EQ(box.runOnce({}, third).exitCode, 0);
    EXPECT_EQ(pointSizeIn(box.userFile(third)), QStringLiteral("5"));
    EXPECT_FALSE(QFileInfo::exists(box.besideExe()));
}

namespace {

// In the started program: permission checks apply even to root, whose capabilities to bypass
// them are dropped for good (from the bounding set, so that they do not come back at exec).
void withoutPermissionOverride() {
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
}

}  // namespace

TEST(ProgramRun, ReadOnlyExeFolderKeepsEveryChangeAcrossRestarts) {
    Sandbox box;
    // The file installed beside the executable, then the folder made read-only.
    ASSERT_EQ(box.runOnce().exitCode, 0);
    writeFile(box.besideExe(), contentOf(box.userFile()));
    QFile::remove(box.userFile());
    setPointSize(box.besideExe(), QStringLiteral("7"));
    const QByteArray installed = contentOf(box.besideExe());
    ASSERT_EQ(::chmod(QFile::encodeName(box.exeDir).constData(), 0555), 0);

    // The first run reads the installed file and saves to the user's file.
    ASSERT_EQ(box.runOnce(withoutPermissionOverride).exitCode, 0);
    EXPECT_EQ(pointSizeIn(box.userFile()), QStringLiteral("7"));
    // A change the user made lands in the user's file; two restarts keep it.
    setPointSize(box.userFile(), QStringLiteral("12"));
    for (int restart = 0; restart < 2; ++restart) {
        ASSERT_EQ(box.runOnce(withoutPermissionOverride).exitCode, 0);
        EXPECT_EQ(pointSizeIn(box.userFile()), QStringLiteral("12")) << "restart " << restart;
    }
    EXPECT_EQ(contentOf(box.besideExe()), installed);
}

TEST(ProgramRun, FullDiskAtExitKeepsThePreviousSettingsFile) {
    Sandbox box;
    ASSERT_EQ(box.runOnce().exitCode, 0);
    setPointSize(box.userFile(), QStringLiteral("9"));
    const QByteArray before = contentOf(box.userFile());

    // No file may grow beyond 1 KB: the settings file (about 6 KB) cannot be written at exit.
    const RunResult run = box.runOnce([] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &lim);
    });
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(contentOf(box.userFile()), before);
    // No temporary file is left beside it.
    QStringList names = QDir(QFileInfo(box.userFile()).absolutePath())
                            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeIf([](const QString& n) { return n.startsWith(QLatin1String("Velmora.conf")); });
    EXPECT_EQ(names, QStringList{QStringLiteral("Velmora.xml")});
    EXPECT_FALSE(QFileInfo::exists(box.besideExe()));

    // With space again, the next start reads the preserved file.
    ASSERT_EQ(box.runOnce().exitCode, 0);
    EXPECT_EQ(pointSizeIn(box.userFile()), QStringLiteral("9"));
}

namespace {

// An X server of its own with a screen of the given size and a task bar of `bar` pixels along
// its bottom (the work area a desktop announces), for the program's windows to be placed on.
class OwnScreen {
public:
    OwnScreen(int width, int height, int bar) : workArea_(0, 0, width, height - bar) {
        // The server writes its display number when it takes connections.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-noreset")});
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && server_.state() != QProcess::NotRunning &&
               clock.elapsed() < 30000) {
            server_.waitForReadyRead(100);
            number += server_.readAllStandardOutput();
        }
        if (!number.contains('\n')) return;
        display_ = ':' + number.trimmed();
        watch_ = std::make_unique<MainWindowWatch>(display_);
        if (!watch_->connected()) return;
        watch_->setWorkArea(workArea_);
    }
    ~OwnScreen() {
        watch_.reset();
        server_.terminate();
        if (!server_.waitForFinished(10000)) server_.kill();
        server_.waitForFinished(10000);
    }
    OwnScreen(const OwnScreen&) = delete;
    OwnScreen& operator=(const OwnScreen&) = delete;

    bool ready() const { return watch_ && watch_->connected(); }
    const QByteArray& display() const { return display_; }
    QRect workArea() const { return workArea_; }

private:
    QProcess server_;
    QByteArray display_;
    QRect workArea_;
    std::unique_ptr<MainWindowWatch> watch_;
};

// The render window shown at start, at a place and size from an earlier run (the size of a large
// image on a larger screen).
void showRenderWindowAt(const QString& path, const QRect& r) {
    QByteArray bytes = contentOf(path);
    const qsizetype at = bytes.indexOf("<RenderingWindowState");
    ASSERT_GE(at, 0);
    const qsizetype end = bytes.indexOf("</RenderingWindowState>", at);
    ASSERT_GT(end, at);
    const QByteArray state =
        QStringLiteral("<RenderingWindowState show=\"true\" type=\"default\"><Position left=\"%1\" "
                       "right=\"%2\" top=\"%3\" bottom=\"%4\"/>")
            .arg(r.left())
            .arg(r.left() + r.width())
            .arg(r.top())
            .arg(r.top() + r.height())
            .toUtf8();
    bytes.replace(at, end - at, state);
    writeFile(path, bytes);
}

}  // namespace

// On a screen with a task bar, the main window lies inside the work area at every start, in the
// same place each time, and so does the render window that reopens at the size of a large image
// from a larger screen.
TEST(ProgramRun, WindowsComeBackInsideTheWorkAreaAtEveryStart) {
    const QSize screens[] = {{1280, 800}, {1600, 1000}};
    for (const QSize& size : screens) {
        const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
        OwnScreen screen(size.width(), size.height(), 40);
        ASSERT_TRUE(screen.ready()) << where;
        const QRect work = screen.workArea();
        Sandbox box;
        box.display = screen.display();
        std::vector<QRect> mains;
        QRect render;
        for (int run = 0; run < 4; ++run) {
            const bool withRender = run == 3;
            if (withRender) showRenderWindowAt(box.userFile(), QRect(300, 120, 2000, 1400));
            box.whileShown = [&](MainWindowWatch& watch, qint64 pid) {
                mains.push_back(watch.placeOf(pid, " - Velmora"));
                if (!withRender) return;
                QElapsedTimer clock;
                clock.start();
                while (render.isNull() && clock.elapsed() < 20000) {
                    QThread::msleep(50);
                    render = watch.placeOf(pid, "レンダリング");
                }
            };
            ASSERT_EQ(box.runOnce().exitCode, 0) << where << " run " << run;
        }
        ASSERT_EQ(mains.size(), 4u) << where;
        for (size_t run = 0; run < mains.size(); ++run) {
            const QRect& r = mains[run];
            EXPECT_TRUE(work.contains(r))
                << where << " run " << run << ": main window " << r.x() << "," << r.y() << " "
                << r.width() << "x" << r.height();
            EXPECT_EQ(r, mains[0]) << where << " run " << run << ": not where it was";
        }
        ASSERT_FALSE(render.isNull()) << where << ": no render window";
        EXPECT_TRUE(work.contains(render))
            << where << ": render window " << render.x() << "," << render.y() << " "
            << render.width() << "x" << render.height();
    }
}
