#include <QApplication>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaCommandLine.h"
#include "app/NaTerminationRequests.h"
#include "modules/NaModules.h"

int main(int argc, char** argv) {
    // A file-size limit fails a write (which says so) instead of ending the program.
    naIgnoreFileSizeLimitSignal();
    // A termination request (session logout, kill, or the terminal or remote session that
    // started the program going away) closes the main frame the normal way, so the settings and
    // the window layout are saved and changes survive as a recovery copy. The signals are caught
    // first, so that a request during start-up is kept instead of killing the process; it is
    // served once the event loop runs.
    NaTerminationRequests requests;

    // The files named on the command line are told from the toolkit's options before the toolkit
    // reads them: a file named like an option ("-style=x.vlm") is opened too.
    NaCommandLine commandLine(argc, argv);
    QApplication qapp(commandLine.toolkitArgc(), commandLine.toolkitArgv());
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    registerAllModules();

    CTalvixApp app;

    if (!app.InitInstance(commandLine.files(QApplication::arguments().mid(1)))) return 1;

    // Served from here on, when the main frame is up.
    requests.serve([&app] {
        if (app.mainFrame()) app.mainFrame()->closeWithoutQuestion();
    });

    // The frame's close ends the program, whatever windows of ours were still open.
    if (CMainFrame* frame = app.mainFrame())
        QObject::connect(frame, &CMainFrame::closed, &qapp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    QApplication::setQuitOnLastWindowClosed(true);
    const int rc = QApplication::exec();
    return rc == 0 ? app.ExitInstance() : rc;
}
