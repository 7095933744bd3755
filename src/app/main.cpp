#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "modules/NaModules.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
    // A termination request (session logout, kill, or the terminal or remote session that
    // started the program going away) closes the main frame the normal way, so the settings and
    // the window layout are saved and changes survive as a recovery copy. The handler comes
    // first, so that a request during start-up is kept (in the socket) instead of killing the
    // process; it is served once the event loop runs.
    const bool signalPipe = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0;
    if (signalPipe) {
        std::signal(SIGTERM, onTerminate);
        std::signal(SIGINT, onTerminate);
        std::signal(SIGHUP, onTerminate);
    }

    QApplication qapp(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    registerAllModules();

    CTalvixApp app;

    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!app.InitInstance(args)) return 1;

    // Served from here on, when the main frame is up.
    if (signalPipe) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &qapp);
        QObject::connect(notifier, &QSocketNotifier::activated, &qapp, [&app] {
            char c;
            [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
            if (app.mainFrame()) app.mainFrame()->closeWithoutQuestion();
        });
    }

    // The frame's close ends the program, whatever windows of ours were still open.
    if (CMainFrame* frame = app.mainFrame())
        QObject::connect(frame, &CMainFrame::closed, &qapp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    QApplication::setQuitOnLastWindowClosed(true);
    const int rc = QApplication::exec();
    return rc == 0 ? app.ExitInstance() : rc;
}
