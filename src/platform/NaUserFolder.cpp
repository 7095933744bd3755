#include "platform/NaUserFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Held shared by every running instance; taken alone only by a starting one that finds none.
constexpr const char* kInstancesLock = ".velmora-instances.lock";

QString temporaryFolder() {
    QByteArray tmp = qgetenv("TMP");
    if (tmp.isEmpty()) tmp = qgetenv("TMPDIR");
    QString folder = tmp.isEmpty() ? QStringLiteral("/tmp") : QFile::decodeName(tmp);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// Removes the regular files of the folder `dir` whose names begin with one of `prefixes`.
size_t removeLeftovers(int dir, const QStringList& prefixes) {
    QList<QByteArray> starts;
    for (const QString& p : prefixes) starts.append(QFile::encodeName(p));
    const int listed = ::dup(dir);
    if (listed < 0) return 0;
    DIR* d = ::fdopendir(listed);
    if (!d) {
        ::close(listed);
        return 0;
    }
    size_t removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        bool matches = false;
        for (const QByteArray& s : starts) matches = matches || name.startsWith(s);
        struct stat st {};
        if (matches && ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && ::unlinkat(dir, e->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

bool lockRetrying(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

QString NaUserFolder::location() {
    return temporaryFolder() + QStringLiteral("Velmora-") + QString::number(::geteuid());
}

NaUserFolder::State NaUserFolder::check(const QString& path, uid_t owner) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? State::Missing : State::Unreadable;
    if (!S_ISDIR(st.st_mode)) return State::NotAFolder;
    if (st.st_uid != owner) return State::OtherOwner;
    if ((st.st_mode & 077) != 0) return State::OpenToOthers;
    return State::Usable;
}

QString NaUserFolder::prepare(State* state) {
    const QString path = location();
    const uid_t me = ::geteuid();
    State found = check(path, me);
    if (found == State::Missing) {
        QDir().mkpath(temporaryFolder());
        // Made for the user alone from the start: no moment in which another user could enter.
        ::mkdir(QFile::encodeName(path).constData(), 0700);
        found = check(path, me);
    }
    if (state) *state = found;
    return found == State::Usable ? path : QString();
}

NaUserFolderClaim::NaUserFolderClaim(const QStringList& leftovers) {
    const QString folder = NaUserFolder::prepare();
    if (folder.isEmpty()) return;
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    fd_ = ::openat(dir, kInstancesLock, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        // Alone: every earlier instance has ended, and what it left can go.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) removed_ = removeLeftovers(dir, leftovers);
        if (!lockRetrying(fd_, LOCK_SH)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ::close(dir);
}

NaUserFolderClaim::~NaUserFolderClaim() {
    if (fd_ >= 0) ::close(fd_);
}
