#pragma once

#include <QPointer>
#include <QSocketNotifier>
#include <functional>

// The system's requests to end the program (SIGTERM at logout or shutdown, SIGINT, SIGHUP when
// the terminal or remote session it was started from goes away), served on the event loop
// instead of ending the process where it stands: the handler only writes a byte to a socket,
// which the event loop reads, so that a request that comes while a modal window runs its own
// loop is served there too.
//
// One object at a time catches the signals, from its construction (a request before serve() is
// kept in the socket until then) until it goes, when the earlier handlers come back.
class NaTerminationRequests {
public:
    NaTerminationRequests();
    ~NaTerminationRequests();
    NaTerminationRequests(const NaTerminationRequests&) = delete;
    NaTerminationRequests& operator=(const NaTerminationRequests&) = delete;

    // Whether the signals are caught (false when the socket could not be made, or another object
    // catches them).
    bool catching() const { return catching_; }
    // From now on each request calls `onRequest` on the event loop of the calling thread (the
    // application's must exist).
    void serve(std::function<void()> onRequest);

private:
    bool catching_ = false;
    QPointer<QSocketNotifier> notifier_;  // goes with the application, or with this
    std::function<void()> onRequest_;
};

// A write beyond the file-size limit that a login or a batch system sets (RLIMIT_FSIZE) raises
// SIGXFSZ, which would end the program where it stands, the unsaved work with it. Ignored, the
// write fails with EFBIG instead, and every writer reports that as any failed write: the file it
// would have replaced stays, and the program goes on. Called first thing at start-up (and by the
// application object, wherever it runs).
void naIgnoreFileSizeLimitSignal();
