#include "platform/NaUserFolder.h"

#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/NaStaleTemporaries.h"

namespace {

constexpr const char* kInstancesLock = NaUserFolder::kInstancesLock;

QString temporaryFolder() {
    QByteArray tmp = qgetenv("TMP");
    if (tmp.isEmpty()) tmp = qgetenv("TMPDIR");
    QString folder = tmp.isEmpty() ? QStringLiteral("/tmp") : QFile::decodeName(tmp);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// Whether `name` is `stem`, six letters or digits and ".vlm": a temporary document's name.
bool isTemporaryDocumentName(std::string_view name, std::string_view stem) {
    constexpr size_t kRandom = 6;
    constexpr std::string_view kEnding = ".vlm";
    if (name.size() != stem.size() + kRandom + kEnding.size() || !name.starts_with(stem) ||
        !name.ends_with(kEnding))
        return false;
    for (const char c : name.substr(stem.size(), kRandom))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Whether `name` is a temporary document of one of `stems`, or the one writer's temporary for
// such a document.
bool isLeftoverName(std::string_view name, const QList<QByteArray>& stems) {
    for (const QByteArray& s : stems) {
        const std::string_view stem(s.constData(), size_t(s.size()));
        if (isTemporaryDocumentName(name, stem)) return true;
        const size_t documentLength = stem.size() + 10;
        if (name.size() > documentLength && name[0] == '.' &&
            isTemporaryDocumentName(name.substr(1, documentLength), stem) &&
            naIsTemporaryName(name, std::string(name.substr(0, documentLength + 1)) + ".velmora-"))
            return true;
    }
    return false;
}

// Removes the regular files of the folder `dir` that are leftovers of `stems`.
size_t removeLeftovers(int dir, const QStringList& stems) {
    QList<QByteArray> starts;
    for (const QString& p : stems) starts.append(QFile::encodeName(p));
    const int listed = ::dup(dir);
    if (listed < 0) return 0;
    DIR* d = ::fdopendir(listed);
    if (!d) {
        ::close(listed);
        return 0;
    }
    size_t removed = 0;
    while (const dirent* e = ::readdir(d)) {
        struct stat st {};
        if (isLeftoverName(e->d_name, starts) && ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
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

// Whether others than `owner` and the system could rename or remove what the folder of `st`
// holds, and so put a link where the folder was between two uses of its path.
bool othersMayReplaceIn(const struct stat& st, uid_t owner) {
    if (st.st_uid != 0 && st.st_uid != owner) return true;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0;
}

// Whether every folder on the way to `path` keeps others from replacing what it holds: the folders
// its path names and, where a link is on the way, those of the path it leads to. Folders not made
// yet are passed over (they are made for the user).
NaUserFolder::State checkWayTo(const QString& path, uid_t owner) {
    const QString parent = QFileInfo(QFileInfo(path).absoluteFilePath()).absolutePath();
    QStringList ways{parent};
    const QString canonical = QFileInfo(parent).canonicalFilePath();
    if (!canonical.isEmpty() && canonical != parent) ways.append(canonical);
    for (QString dir : ways) {
        for (;;) {
            struct stat st {};
            if (::stat(QFile::encodeName(dir).constData(), &st) == 0) {
                if (othersMayReplaceIn(st, owner)) return NaUserFolder::State::ExposedPlace;
            } else if (errno != ENOENT) {
                return NaUserFolder::State::Unreadable;
            }
            if (dir == QLatin1String("/")) break;
            dir = QFileInfo(dir).path();
        }
    }
    return NaUserFolder::State::Usable;
}

// Makes the folder `path` with `mode`, and the folders on the way to it that are missing as any
// program makes them (0777 less the umask). 0, or the errno value of the first folder that could
// not be made: a read-only file system names itself there, not as a missing folder further on.
int makeFolder(const QByteArray& path, mode_t mode) {
    if (::mkdir(path.constData(), mode) == 0 || errno == EEXIST) return 0;
    if (errno != ENOENT) return errno;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0) return ENOENT;
    if (const int e = makeFolder(path.left(slash), 0777); e != 0) return e;
    return ::mkdir(path.constData(), mode) == 0 || errno == EEXIST ? 0 : errno;
}

}  // namespace

QString NaUserFolder::location() {
    return temporaryFolder() + QStringLiteral("Velmora-") + QString::number(::geteuid());
}

bool NaUserFolder::isInstancesLock(int fd, const QString& folder) {
    const QByteArray lock = QFile::encodeName(folder + QLatin1Char('/')) + kInstancesLock;
    struct stat held {}, there {};
    return ::fstat(fd, &held) == 0 && ::lstat(lock.constData(), &there) == 0 &&
           held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

NaUserFolder::State NaUserFolder::check(const QString& path, uid_t owner) {
    if (const State way = checkWayTo(path, owner); way != State::Usable) return way;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? State::Missing : State::Unreadable;
    if (!S_ISDIR(st.st_mode)) return State::NotAFolder;
    if (st.st_uid != owner) return State::OtherOwner;
    if ((st.st_mode & 077) != 0) return State::OpenToOthers;
    return State::Usable;
}

QString NaUserFolder::prepare(State* state, int* error) {
    const QString path = location();
    const QByteArray name = QFile::encodeName(path);
    const uid_t me = ::geteuid();
    State found = check(path, me);
    int why = 0;
    if (found == State::Missing) {
        // Made for the user alone from the start: no moment in which another user could enter.
        why = makeFolder(name, 0700);
        found = check(path, me);
    }
    if (found == State::Unreadable) {
        struct stat st {};
        why = ::lstat(name.constData(), &st) != 0 ? errno : 0;
    }
    if (state) *state = found;
    if (error) *error = found == State::Missing || found == State::Unreadable ? why : 0;
    return found == State::Usable ? path : QString();
}

NaUserFolderClaim::NaUserFolderClaim(const QStringList& stems) : stems_(stems) {
    claim();
}

void NaUserFolderClaim::claim() {
    removed_ = 0;
    const QString folder = NaUserFolder::prepare(nullptr, &error_);
    if (folder.isEmpty()) return;
    const QByteArray path = QFile::encodeName(folder);
    const int dir = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        error_ = errno;
        return;
    }
    fd_ = ::openat(dir, kInstancesLock, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) error_ = errno;  // no room for it, a read-only file system, ...
    if (fd_ >= 0) {
        // Alone: every earlier instance has ended, and what it left can go. The temporaries of
        // writers killed there (an auto-save copy's, under a name no later run may write again)
        // go by the writer's own rules, which also spare one that some other program holds.
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            timespec started{};
            ::clock_gettime(CLOCK_REALTIME, &started);
            removed_ = removeLeftovers(dir, stems_);
            removed_ += naRemoveStaleWriterTemporaries(path.constData(), started).removed;
        }
        if (!lockRetrying(fd_, LOCK_SH)) {
            error_ = errno;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ::close(dir);
}

QString NaUserFolderClaim::folder() {
    QString folder = NaUserFolder::prepare(nullptr, &error_);
    if (folder.isEmpty()) return {};
    // The folder held may have gone since (removed by the user, or by a cleaner of the temporary
    // folder) and a new one taken its place: the claim is on the lock file found there now.
    if (fd_ >= 0 && !NaUserFolder::isInstancesLock(fd_, folder)) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) claim();
    return fd_ >= 0 ? folder : QString();
}

NaUserFolderClaim::~NaUserFolderClaim() {
    if (fd_ >= 0) ::close(fd_);
}
