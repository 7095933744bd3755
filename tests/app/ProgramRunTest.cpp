#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Runs the real program, as a user would start it twice: it reads its settings at start-up and
// writes them when its main window closes. Each run gets its own HOME and configuration folder
// and a copy of the executable in a folder of its own.
namespace {

// Asks the X server (the one the tests run on) whether a top-level window of process `pid` with
// the main frame's title (ending in " - Velmora") is mapped, and where a window lies; on a server
// with a window manager, also where the frame it put around the window lies.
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

    // A mapped window of process `pid` whose title ends with `title`: the window itself, its
    // rectangle on the screen, and the rectangle of the top-level window that holds it (the
    // window manager's frame; the window's own rectangle where no window manager frames it).
    struct Place {
        xcb_window_t window = 0;
        QRect client, frame;
        bool framed() const { return frame != client; }
    };

    Place find(qint64 pid, const QByteArray& title) {
        Place place;
        if (!connected()) return place;
        for (const xcb_window_t top : children(root_)) {
            xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(
                conn_, xcb_get_window_attributes(conn_, top), nullptr);
            const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attrs);
            if (!viewable) continue;
            const xcb_window_t w = windowOf(top, pid, title, 3);
            if (!w) continue;
            place.window = w;
            place.frame = rectOf(top);
            place.client = rectOf(w);
            if (w != top) {
                xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                    conn_, xcb_translate_coordinates(conn_, w, root_, 0, 0), nullptr);
                if (at) place.client.moveTopLeft(QPoint(at->dst_x, at->dst_y));
                free(at);
            }
            break;
        }
        return place;
    }

    // Where the mapped top-level window of process `pid` whose title ends with `title` lies on
    // the screen; null when there is none.
    QRect placeOf(qint64 pid, const QByteArray& title) { return find(pid, title).client; }

    // Announces a work area, as a desktop with a task bar does where no window manager works it
    // out.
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

    // A task bar `height` pixels high along the bottom of a screen `width` wide and `bottom`
    // high: a dock window that reserves its strip, from which a window manager works out the
    // work area. It lasts as long as this connection.
    void addTaskBar(int width, int bottom, int height) {
        if (!connected()) return;
        const xcb_window_t bar = xcb_generate_id(conn_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, bar, root_, 0, int16_t(bottom - height),
                          uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, bar, atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &dock);
        // Left, right, top, bottom, then the extent of each along its edge.
        const uint32_t strut[12] = {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, 0,
                                    uint32_t(width - 1)};
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, bar, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, bar, atom("_NET_WM_STRUT"),
                            XCB_ATOM_CARDINAL, 32, 4, strut);
        xcb_map_window(conn_, bar);
        xcb_flush(conn_);
    }

    // The work area the root window announces; null when none.
    QRect workArea() {
        const QByteArray r = property(root_, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
        if (r.size() < 16) return QRect();
        const auto* v = reinterpret_cast<const quint32*>(r.constData());
        return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
    }

    // Whether a window manager that follows the desktop conventions runs on the server.
    bool managed() {
        return !property(root_, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty();
    }

    // Whether the window manager shows `window` maximised.
    bool maximized(xcb_window_t window) {
        const QByteArray states = property(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
        const auto* a = reinterpret_cast<const xcb_atom_t*>(states.constData());
        const xcb_atom_t vertical = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        const xcb_atom_t horizontal = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        bool v = false, h = false;
        for (qsizetype i = 0; i < states.size() / qsizetype(sizeof(xcb_atom_t)); ++i) {
            v = v || a[i] == vertical;
            h = h || a[i] == horizontal;
        }
        return v && h;
    }

    // Asks the window manager to bring `window` back from the maximised state, as its frame's
    // button does.
    void unmaximize(xcb_window_t window) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = atom("_NET_WM_STATE");
        e.data.data32[0] = 0;  // remove
        e.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        e.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        e.data.data32[3] = 1;  // asked for by the user's side
        xcb_send_event(conn_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(conn_);
    }

    // Whether a menu of process `pid` is open: a mapped window of it that places itself, out of
    // the window manager's hands.
    bool menuOpen(qint64 pid) {
        for (const xcb_window_t top : children(root_)) {
            xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(
                conn_, xcb_get_window_attributes(conn_, top), nullptr);
            const bool popup =
                attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE && attrs->override_redirect;
            free(attrs);
            const QByteArray owner = property(top, pidAtom_, XCB_ATOM_CARDINAL);
            if (popup && owner.size() == 4 &&
                *reinterpret_cast<const quint32*>(owner.data()) == pid)
                return true;
        }
        return false;
    }

    // The top-level windows the window manager manages, from the bottom of its stacking order
    // to the top.
    std::vector<xcb_window_t> stacking() {
        const QByteArray list = property(root_, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
        const auto* w = reinterpret_cast<const xcb_window_t*>(list.constData());
        return std::vector<xcb_window_t>(w, w + list.size() / qsizetype(sizeof(xcb_window_t)));
    }

    // The window that has the keyboard, as the window manager announces it.
    xcb_window_t activeWindow() {
        const QByteArray w = property(root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        return w.size() == 4 ? *reinterpret_cast<const xcb_window_t*>(w.constData()) : 0;
    }

    // A click of the left button at `at` on the screen, through the server's input, as the
    // user's mouse gives it: the window manager sees it as it sees a real one.
    void click(const QPoint& at) {
        xcb_test_fake_input(conn_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(at.x()),
                            int16_t(at.y()), 0);
        xcb_test_fake_input(conn_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(conn_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_flush(conn_);
    }

    // Asks for `window` to be moved so that its top-left corner lies at `at`, as a program may:
    // a window manager makes the move.
    void move(xcb_window_t window, const QPoint& at) {
        const uint32_t values[2] = {uint32_t(at.x()), uint32_t(at.y())};
        xcb_configure_window(conn_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(conn_);
    }

    // Keys pressed together and let go in the opposite order, through the server's input;
    // false when the keyboard has no key for one of them.
    bool pressKeys(std::initializer_list<xcb_keysym_t> symbols) {
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t s : symbols) {
            const xcb_keycode_t c = keycodeOf(s);
            if (!c) return false;
            codes.push_back(c);
        }
        for (const xcb_keycode_t c : codes)
            xcb_test_fake_input(conn_, XCB_KEY_PRESS, c, XCB_CURRENT_TIME, root_, 0, 0, 0);
        for (auto c = codes.rbegin(); c != codes.rend(); ++c)
            xcb_test_fake_input(conn_, XCB_KEY_RELEASE, *c, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_flush(conn_);
        return true;
    }

    // Returns once the window manager has handled everything this connection sent it before
    // (a click, a key): it answers a request for a new window's frame extents after those.
    bool syncWithWindowManager() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        const xcb_window_t probe = xcb_generate_id(conn_);
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = probe;
        e.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(conn_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(conn_);
        QElapsedTimer clock;
        clock.start();
        bool answered = false;
        while (!(answered = !property(probe, extents, XCB_ATOM_CARDINAL).isEmpty()) &&
               clock.elapsed() < 30000)
            QThread::msleep(10);
        xcb_destroy_window(conn_, probe);
        xcb_flush(conn_);
        return answered;
    }

private:
    xcb_keycode_t keycodeOf(xcb_keysym_t symbol) {
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, uint8_t(count)), nullptr);
        if (!map) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int per = map->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        for (int i = 0; i < count * per && !found; ++i)
            if (syms[i] == symbol) found = xcb_keycode_t(setup->min_keycode + i / per);
        free(map);
        return found;
    }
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
    std::vector<xcb_window_t> children(xcb_window_t w) {
        std::vector<xcb_window_t> list;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, w), nullptr);
        if (!tree) return list;
        const xcb_window_t* c = xcb_query_tree_children(tree);
        list.assign(c, c + xcb_query_tree_children_length(tree));
        free(tree);
        return list;
    }
    // `w` or the window under it (at most `depth` levels down) of process `pid` whose title
    // ends with `title`; 0 when none.
    xcb_window_t windowOf(xcb_window_t w, qint64 pid, const QByteArray& title, int depth) {
        const QByteArray pidBytes = property(w, pidAtom_, XCB_ATOM_CARDINAL);
        if (pidBytes.size() == 4 && *reinterpret_cast<const quint32*>(pidBytes.data()) == pid &&
            property(w, nameAtom_, utf8Atom_).endsWith(title))
            return w;
        if (depth == 0) return 0;
        for (const xcb_window_t c : children(w))
            if (const xcb_window_t found = windowOf(c, pid, title, depth - 1)) return found;
        return 0;
    }
    // A window's rectangle in its parent, its border included.
    QRect rectOf(xcb_window_t w) {
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr);
        QRect r;
        if (g)
            r = QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        free(g);
        return r;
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
    // The program's command line: the files it opens at start.
    QStringList args;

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
        p.start(exe, args);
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

    // No file may grow beyond 1 KB (as `ulimit -f 1` sets it): the settings file (about 6 KB)
    // cannot be written at exit. The write fails, and the program ends as it should: the signal
    // such a write raises must not end it first (the program keeps it from doing so itself).
    const RunResult run = box.runOnce([] {
        signal(SIGXFSZ, SIG_DFL);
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
// its bottom (the work area a desktop announces), for the program's windows to be placed on. With
// `windowManager` (the path of a window manager's program), that window manager runs on it and
// frames the windows, and works the work area out from a task bar's dock window.
class OwnScreen {
public:
    OwnScreen(int width, int height, int bar, const QString& windowManager = {})
        : workArea_(0, 0, width, height - bar) {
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
        if (windowManager.isEmpty()) {
            watch_->setWorkArea(workArea_);
            ready_ = true;
            return;
        }
        // The task bar first: the window manager takes in the windows it finds at its start.
        watch_->addTaskBar(width, height, bar);
        // The window manager with its stock settings: a home of its own holds none of a user's.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
        env.insert(QStringLiteral("HOME"), home_.path());
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        manager_.setProcessEnvironment(env);
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager_.start(windowManager, {});
        // Ready once it manages the screen and has worked the work area out from the task bar,
        // however long a busy machine takes.
        while (manager_.state() != QProcess::NotRunning &&
               !(watch_->managed() && watch_->workArea() == workArea_) && clock.elapsed() < 60000)
            QThread::msleep(20);
        ready_ = watch_->workArea() == workArea_;
    }
    ~OwnScreen() {
        watch_.reset();
        for (QProcess* p : {&manager_, &server_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(10000)) p->kill();
            p->waitForFinished(10000);
        }
    }
    OwnScreen(const OwnScreen&) = delete;
    OwnScreen& operator=(const OwnScreen&) = delete;

    bool ready() const { return ready_; }
    const QByteArray& display() const { return display_; }
    QRect workArea() const { return workArea_; }

private:
    QProcess server_, manager_;
    QTemporaryDir home_;
    QByteArray display_;
    QRect workArea_;
    std::unique_ptr<MainWindowWatch> watch_;
    bool ready_ = false;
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

namespace {

// The window manager the framed test runs under: a small one of the distribution that frames
// every window with a title bar and works the work area out from a task bar.
QString frameWindowManager() {
    return QStandardPaths::findExecutable(QStringLiteral("openbox"));
}

// The tests that run the program under that window manager.
class ProgramRunFramed : public ::testing::Test {
protected:
    void SetUp() override {
        manager = frameWindowManager();
        if (!manager.isEmpty()) return;
        // CI installs it with the project's packages; a machine without it cannot run these.
        if (qEnvironmentVariableIsSet("CI")) FAIL() << "openbox is not installed";
        GTEST_SKIP() << "openbox is not installed (tools/install-deps.sh installs it)";
    }
    QString manager;
};

std::string describe(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x())
        .arg(r.y())
        .toStdString();
}

}  // namespace

// Under a window manager, with a task bar: at every start the main window and the render window
// lie inside the work area with their frames (the title bar where it can be grabbed, the status
// bar above the task bar), also when both were last made larger than the screen, and the main
// window still does once it leaves the maximised state it starts in; a restart brings each back
// to the same place.
TEST_F(ProgramRunFramed, FramedWindowsComeBackInsideTheWorkAreaUnderAWindowManager) {
    const QSize screens[] = {{1280, 800}, {1600, 1000}};
    for (const QSize& size : screens) {
        const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
        OwnScreen screen(size.width(), size.height(), 40, manager);
        ASSERT_TRUE(screen.ready()) << where << ": no window manager or no work area";
        const QRect work = screen.workArea();
        Sandbox box;
        box.display = screen.display();
        ASSERT_EQ(box.runOnce().exitCode, 0) << where;
        // Both windows as they were left on a larger screen.
        showRenderWindowAt(box.userFile(), QRect(300, 120, 2000, 1400));
        {
            QSettings reg(box.registryFile(), QSettings::IniFormat);
            reg.setValue(QStringLiteral("Workspace/Place"), QRect(200, 100, 2200, 1500));
        }
        struct Seen {
            MainWindowWatch::Place render, maximized, restored;
            bool unmaximized = false;
        };
        std::vector<Seen> runs;
        for (int run = 0; run < 2; ++run) {
            Seen seen;
            box.whileShown = [&](MainWindowWatch& watch, qint64 pid) {
                // Each window once the window manager has framed it and the program has had its
                // say, however long a busy machine takes.
                const auto settled = [&](const QByteArray& title, auto done) {
                    QElapsedTimer clock;
                    clock.start();
                    MainWindowWatch::Place p = watch.find(pid, title);
                    while (!(p.framed() && done(p)) && clock.elapsed() < 30000) {
                        QThread::msleep(50);
                        p = watch.find(pid, title);
                    }
                    return p;
                };
                const auto inside = [&](const MainWindowWatch::Place& p) {
                    return work.contains(p.frame);
                };
                seen.render = settled("レンダリング", inside);
                seen.maximized = settled(" - Velmora", inside);
                watch.unmaximize(seen.maximized.window);
                seen.restored = settled(" - Velmora", [&](const MainWindowWatch::Place& p) {
                    return !watch.maximized(p.window) && inside(p);
                });
                seen.unmaximized = !watch.maximized(seen.restored.window);
            };
            ASSERT_EQ(box.runOnce().exitCode, 0) << where << " run " << run;
            runs.push_back(seen);
        }
        for (size_t run = 0; run < runs.size(); ++run) {
            const Seen& s = runs[run];
            const std::string at = where + " run " + std::to_string(run);
            // The frames as placed, for the record (run with --gtest_output=xml to read them).
            ::testing::Test::RecordProperty(at + " render window", describe(s.render.frame));
            ::testing::Test::RecordProperty(at + " main window", describe(s.restored.frame));
            ASSERT_TRUE(s.render.framed()) << at << ": no framed render window";
            EXPECT_TRUE(work.contains(s.render.frame))
                << at << ": render window framed at " << describe(s.render.frame);
            ASSERT_TRUE(s.maximized.framed()) << at << ": no framed main window";
            EXPECT_TRUE(work.contains(s.maximized.frame))
                << at << ": maximised main window at " << describe(s.maximized.frame);
            EXPECT_TRUE(s.unmaximized) << at << ": the main window stayed maximised";
            EXPECT_TRUE(work.contains(s.restored.frame))
                << at << ": main window framed at " << describe(s.restored.frame)
                << " once no longer maximised";
        }
        EXPECT_EQ(describe(runs[1].render.frame), describe(runs[0].render.frame))
            << where << ": the render window is not where it was";
        EXPECT_EQ(describe(runs[1].restored.frame), describe(runs[0].restored.frame))
            << where << ": the main window is not where it was";
    }
}

namespace {

// The floating tool panes of the given indices shown at the next start, as a user leaves them
// shown at a close; the other floating panes hidden.
// Whether `done` comes to hold, asked every 50 ms for at most 30 seconds: as long as a busy
// machine takes.
template <class Done>
bool waitFor(Done done) {
    QElapsedTimer clock;
    clock.start();
    bool ok = done();
    while (!ok && clock.elapsed() < 30000) {
        QThread::msleep(50);
        ok = done();
    }
    return ok;
}

void showFloatingPanesAtStart(const QString& registry, std::initializer_list<int> shown) {
    QSettings reg(registry, QSettings::IniFormat);
    const int count = reg.value(QStringLiteral("FloatingPane/Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString section = QStringLiteral("FloatingPane_%1/").arg(i);
        const int id = reg.value(section + QStringLiteral("ID")).toInt();
        const bool visible = std::find(shown.begin(), shown.end(), id) != shown.end();
        reg.setValue(section + QStringLiteral("Visible"), visible ? 1 : 0);
    }
}

}  // namespace

// Under a window manager, with the main window maximised: the panes the user shows and the
// dialog of the tool in use stay above the main window when the user clicks in a view (the
// window manager raises the window clicked in), and the dialog, opened while the user works in
// the views, leaves the keyboard with the main window.
TEST_F(ProgramRunFramed, PanesAndToolDialogsStayAboveTheMainWindowUnderAWindowManager) {
    OwnScreen screen(1280, 800, 40, manager);
    ASSERT_TRUE(screen.ready()) << "no window manager or no work area";
    Sandbox box;
    box.display = screen.display();
    ASSERT_EQ(box.runOnce().exitCode, 0);
    // The control panel and the texture list were left shown; the document holds a triangle
    // for the selection tool to work on.
    showFloatingPanesAtStart(box.registryFile(), {1, 6});
    const QString model = box.root.path() + QStringLiteral("/triangle.stl");
    writeFile(model,
              "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\n"
              "vertex 0 10 0\nendloop\nendfacet\nendsolid t\n");
    box.args = {model};

    // The main window once it shows the document (it opens the file after it is shown).
    const QByteArray main = "triangle.stl - Velmora";
    const QByteArray above[] = {"コントロールパネル", "テクスチャ一覧", "図形の選択"};
    struct Seen {
        bool framed = false, maximized = false, panesShown = false, mainActive = false,
             dialogShown = false, synced = false;
        bool keyboardKept = false;
        std::vector<std::string> order;  // titles from the bottom of the stacking order up
        std::vector<std::string> below;  // the windows under the main window after the click
    } seen;
    box.whileShown = [&](MainWindowWatch& watch, qint64 pid) {
        MainWindowWatch::Place frame;
        seen.maximized = waitFor([&] {
            frame = watch.find(pid, main);
            return frame.framed() && watch.maximized(frame.window);
        });
        seen.framed = frame.framed();
        seen.panesShown = waitFor(
            [&] { return watch.find(pid, above[0]).window && watch.find(pid, above[1]).window; });
        // The keys go to the main window once it has the keyboard.
        watch.syncWithWindowManager();
        seen.mainActive = waitFor([&] { return watch.activeWindow() == frame.window; });
        // 編集 > 指定の図形を選択 (Alt+E, S): the selection tool opens its dialog 図形の選択.
        if (!watch.pressKeys({0xffe9 /* Alt_L */, 'e'}) ||
            !waitFor([&] { return watch.menuOpen(pid); }) || !watch.pressKeys({'s'}))
            return;
        seen.dialogShown = waitFor([&] { return watch.find(pid, above[2]).window != 0; });
        watch.syncWithWindowManager();
        seen.keyboardKept = watch.activeWindow() == frame.window;
        // A click in the upper right view, away from the panes and the dialog.
        const QRect r = frame.client;
        watch.click(QPoint(r.left() + r.width() * 3 / 4, r.top() + r.height() * 3 / 10));
        seen.synced = watch.syncWithWindowManager();
        // The order the window manager settles on, however long a busy machine takes.
        const auto belowMain = [&] {
            std::vector<std::string> under;
            for (const xcb_window_t w : watch.stacking()) {
                if (w == frame.window) return under;
                for (const QByteArray& title : above)
                    if (watch.find(pid, title).window == w) under.push_back(title.toStdString());
            }
            return under;
        };
        waitFor([&] { return belowMain().empty(); });
        seen.below = belowMain();
        for (const xcb_window_t w : watch.stacking()) {
            std::string name = "other";
            if (w == frame.window) name = "main window";
            for (const QByteArray& title : above)
                if (watch.find(pid, title).window == w) name = title.toStdString();
            seen.order.push_back(name);
        }
    };
    ASSERT_EQ(box.runOnce().exitCode, 0);
    ASSERT_TRUE(seen.framed && seen.maximized) << "no maximised, framed main window";
    ASSERT_TRUE(seen.panesShown) << "the control panel and the texture list were not shown";
    ASSERT_TRUE(seen.mainActive) << "the main window did not get the keyboard";
    ASSERT_TRUE(seen.dialogShown) << "the selection tool's dialog did not open";
    ASSERT_TRUE(seen.synced) << "the window manager did not answer";
    EXPECT_TRUE(seen.keyboardKept) << "the dialog took the keyboard from the main window";
    std::string order;
    for (const std::string& n : seen.order) order += (order.empty() ? "" : " < ") + n;
    EXPECT_TRUE(seen.below.empty())
        << "under the main window after a click in a view: " << seen.below.front() << "; stacking "
        << order;
}

// Under a window manager, with the main window maximised: the render window, shown at start,
// stays above the main window when the user clicks in a view, as the panes do. Behind a pane
// that was clicked, its menu item (表示 > レンダリングウインドウ) brings it forward instead of
// hiding it; in front, the item hides it.
TEST_F(ProgramRunFramed, RenderWindowStaysAboveTheMainWindowAndItsItemBringsItForward) {
    OwnScreen screen(1600, 1000, 40, manager);
    ASSERT_TRUE(screen.ready()) << "no window manager or no work area";
    Sandbox box;
    box.display = screen.display();
    ASSERT_EQ(box.runOnce().exitCode, 0);
    // The control panel and the render window shown at start.
    showFloatingPanesAtStart(box.registryFile(), {1});
    showRenderWindowAt(box.userFile(), QRect(300, 200, 420, 320));
    const QByteArray pane = "コントロールパネル", render = "レンダリング", main = " - Velmora";

    struct Seen {
        bool ready = false, paneOnTop = false, renderAboveMain = false, raised = false,
             hidden = false;
        std::string order;  // what the windows were like where a step failed
    } seen;
    box.whileShown = [&](MainWindowWatch& watch, qint64 pid) {
        MainWindowWatch::Place frame, renderPlace, panePlace;
        seen.ready = waitFor([&] {
            frame = watch.find(pid, main);
            renderPlace = watch.find(pid, render);
            panePlace = watch.find(pid, pane);
            // A floating pane draws its own title bar: the window manager frames it with none.
            return frame.framed() && watch.maximized(frame.window) && renderPlace.framed() &&
                   panePlace.window != 0;
        });
        // The render window moved over the left of the pane once the pane has its place, inside
        // the work area: most of the pane's title bar stays clear.
        if (seen.ready) {
            QRect last;
            int still = 0;
            waitFor([&] {
                const QRect now = watch.find(pid, pane).client;
                still = now == last ? still + 1 : 0;
                last = now;
                return still >= 5;
            });
            panePlace = watch.find(pid, pane);
            const QRect work = screen.workArea();
            const int frameHeight = renderPlace.frame.height();
            const QPoint target(panePlace.client.left() + 60 - renderPlace.client.width(),
                                std::min(panePlace.client.top() + 40,
                                         work.bottom() + 1 - frameHeight +
                                             (renderPlace.client.top() - renderPlace.frame.top())));
            watch.move(renderPlace.window, target);
            seen.ready = waitFor([&] {
                renderPlace = watch.find(pid, render);
                return renderPlace.client.topLeft() == target;
            });
        }
        if (!seen.ready) {
            seen.order = " main " + describe(frame.frame) +
                         (watch.maximized(frame.window) ? " maximised" : "") + ", render " +
                         describe(renderPlace.frame) + ", pane " + describe(panePlace.frame);
            return;
        }
        // Where a stacked window lies from the bottom; -1 when it is not stacked.
        const auto level = [&](xcb_window_t w) {
            const std::vector<xcb_window_t> order = watch.stacking();
            for (size_t i = 0; i < order.size(); ++i)
                if (order[i] == w) return int(i);
            return -1;
        };
        const auto above = [&](xcb_window_t upper, xcb_window_t lower) {
            const int u = level(upper), l = level(lower);
            return u >= 0 && l >= 0 && u > l;
        };
        // A click in a view: in the main window, outside both other windows.
        const QRect r = frame.client;
        QPoint inView;
        for (const QPoint p : {QPoint(r.left() + r.width() * 3 / 4, r.top() + r.height() * 7 / 10),
                               QPoint(r.left() + r.width() / 4, r.top() + r.height() * 7 / 10),
                               QPoint(r.left() + r.width() * 3 / 4, r.top() + r.height() * 3 / 10)})
            if (!renderPlace.frame.contains(p) && !panePlace.frame.contains(p)) {
                inView = p;
                break;
            }
        // The item from the keyboard, with the main window active: 表示 (Alt+V), then the
        // second item of that menu whose key is R.
        const auto chooseItem = [&] {
            watch.click(inView);
            watch.syncWithWindowManager();
            waitFor([&] { return watch.activeWindow() == frame.window; });
            return watch.pressKeys({0xffe9 /* Alt_L */, 'v'}) &&
                   waitFor([&] { return watch.menuOpen(pid); }) && watch.pressKeys({'r'}) &&
                   watch.pressKeys({'r'}) && watch.pressKeys({0xff0d /* Return */});
        };

        // The pane's title bar clicked: the pane comes over the render window.
        watch.click(panePlace.client.topLeft() +
                    QPoint(std::min(120, panePlace.client.width() - 10), 8));
        watch.syncWithWindowManager();
        seen.paneOnTop = waitFor([&] { return above(panePlace.window, renderPlace.window); });
        // A click in a view raises the main window; the render window stays above it.
        watch.click(inView);
        watch.syncWithWindowManager();
        waitFor([&] { return above(renderPlace.window, frame.window); });
        seen.renderAboveMain = above(renderPlace.window, frame.window);
        if (!seen.renderAboveMain)
            for (const xcb_window_t w : watch.stacking())
                seen.order += w == frame.window         ? " main"
                              : w == renderPlace.window ? " render"
                              : w == panePlace.window   ? " pane"
                                                        : " other";
        // Behind the pane, the item brings it forward.
        if (!chooseItem()) return;
        seen.raised = waitFor([&] { return above(renderPlace.window, panePlace.window); }) &&
                      watch.find(pid, render).window != 0;
        // In front, the item hides it.
        if (!chooseItem()) return;
        seen.hidden = waitFor([&] { return watch.find(pid, render).window == 0; });
    };
    ASSERT_EQ(box.runOnce().exitCode, 0);
    ASSERT_TRUE(seen.ready) << "no maximised main window with the render window and the pane:"
                            << seen.order;
    ASSERT_TRUE(seen.paneOnTop) << "the clicked pane did not come over the render window";
    EXPECT_TRUE(seen.renderAboveMain) << "stacking from the bottom:" << seen.order;
    EXPECT_TRUE(seen.raised) << "the item did not bring the render window forward";
    EXPECT_TRUE(seen.hidden) << "the item did not hide the render window in front";
}
