/*
 * Moves signals out of handler context: each becomes one byte in a non-blocking socket pair, and a
 * notifier on the reading end runs the callback as ordinary code. The pair and the saved handlers
 * are file-level because a signal handler gets no object pointer.
 */
#include "app/NaTerminationRequests.h"

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_socket[2] = {-1, -1};
std::atomic<bool> g_taken{false};
struct sigaction g_previous[std::size(kSignals)];

void onSignal(int) {
    // write() may be called from a signal handler, but it can change errno, which the interrupted
    // code may be about to read.
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_socket[1], &c, 1);
    errno = saved;
}

}  // namespace

NaTerminationRequests::NaTerminationRequests() {
    if (g_taken.exchange(true)) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_socket) != 0) {
        g_taken = false;
        return;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed only once the pair exists, since the handler writes to it straight away.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    catching_ = true;
}

NaTerminationRequests::~NaTerminationRequests() {
    if (!catching_) return;
    delete notifier_;
    // The earlier handlers come back before the sockets close, so no late signal writes to a
    // closed descriptor.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    ::close(g_socket[0]);
    ::close(g_socket[1]);
    g_socket[0] = g_socket[1] = -1;
    g_taken = false;
}

void NaTerminationRequests::serve(std::function<void()> onRequest) {
    if (!catching_) return;
    onRequest_ = std::move(onRequest);
    // A repeated call only swaps the callback; the existing notifier reads it at each request.
    if (notifier_) return;
    notifier_ =
        new QSocketNotifier(g_socket[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
        // One request a byte: a second one is served too (it ends what the first could not).
        char c;
        if (::read(g_socket[0], &c, 1) == 1 && onRequest_) onRequest_();
    });
}

void naIgnoreFileSizeLimitSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}
