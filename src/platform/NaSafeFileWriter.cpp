#include "platform/NaSafeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/NaStaleTemporaries.h"

namespace {

QString describe(int errnoValue) {
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

// The folder part of an encoded path ("." for a bare name).
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    if (slash == 0) return QByteArrayLiteral("/");
    return path.left(slash);
}

// The prefix of a temporary file's name: hidden, sharing the start of the target's name so that a
// left-over file (after a crash) shows what it belonged to, then the program's mark. The name
// part is cut short enough that the temporary name stays within the file system's name length
// wherever the target's name does.
std::string temporaryPrefixFor(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray base = slash < 0 ? target : target.mid(slash + 1);
    if (base.size() > 64) base.truncate(64);
    return '.' + base.toStdString() + ".velmora-";
}

// Gives the file of `fd` the owner and group of the file it replaces as far as this process may,
// and returns the permission bits it should get: `bits`, less the group's when the group could not
// be kept.
mode_t keepOwnerAndGroup(int fd, uid_t owner, gid_t group, mode_t bits) {
    // Only a privileged process may give the file away; a user may still give it a group they
    // belong to, and the group keeps what it could do with the old file.
    if (::fchown(fd, owner, group) == 0 || ::fchown(fd, uid_t(-1), group) == 0) return bits;
    // The file stays in the user's group, which had no part in the old file: it gets no more than
    // everybody else had.
    return (bits & ~mode_t(070)) | ((bits & 07) << 3);
}

}  // namespace

NaSafeFileWriter::NaSafeFileWriter(const QString& path, Target kind) : target_(path), kind_(kind) {
    const QFileInfo info(path);
    if (kind == Target::UserFile && info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        target_ = canonical.isEmpty() ? info.symLinkTarget() : canonical;
    }
}

NaSafeFileWriter::~NaSafeFileWriter() {
    cancelWriting();
}

bool NaSafeFileWriter::fail(int errnoValue, const QString& what) {
    if (error_ == 0) {
        error_ = errnoValue ? errnoValue : EIO;
        setErrorString(what + QStringLiteral(": ") + describe(error_));
    }
    return false;
}

void NaSafeFileWriter::removeTemporary() {
    // The name goes before the descriptor, whose lock marks the file as in use.
    if (!tempName_.isEmpty()) {
        ::unlink(tempName_.constData());
        tempName_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool NaSafeFileWriter::open(OpenMode mode) {
    if (isOpen() || fd_ >= 0) return fail(EBUSY, QStringLiteral("already open"));
    if (!(mode & WriteOnly)) return fail(EINVAL, QStringLiteral("not opened for writing"));
    error_ = 0;
    offset_ = 0;
    const QByteArray target = QFile::encodeName(target_);
    if (target.isEmpty()) return fail(ENOENT, QStringLiteral("no file name"));

    // The permission bits of the file being replaced; a directory cannot be replaced by a file.
    // A private copy looks at the path itself: a link there is replaced like a file.
    const bool privateCopy = kind_ == Target::PrivateCopy;
    struct stat st {};
    const int found = privateCopy ? ::lstat(target.constData(), &st) : ::stat(target.constData(), &st);
    bool keepPerms = false;
    if (found == 0) {
        if (S_ISDIR(st.st_mode)) return fail(EISDIR, target_);
        // A device or a pipe would be replaced by a plain file; only files are replaced.
        if (!S_ISREG(st.st_mode) && !(privateCopy && S_ISLNK(st.st_mode)))
            return fail(EINVAL, target_);
        keepPerms = !privateCopy;
    } else if (errno != ENOENT) {
        return fail(errno, target_);  // a name too long, a link loop, a folder not searchable, ...
    }

    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started);
    const QByteArray folder = folderOf(target);
    const std::string prefix = temporaryPrefixFor(target);
    std::string tempName;
    // A file that replaces another is made for the user alone and opened to others only below,
    // once it carries the owner and group it is meant for: a watcher of the folder who opens it
    // as it appears must not be let in where the old file kept them out. A new file is made with
    // the bits it keeps (0666 less the umask).
    const bool narrowFirst = keepPerms || privateCopy;
    fd_ = naCreateTemporary(folder.toStdString(), prefix, tempName, narrowFirst ? 0600 : 0666);
    if (fd_ < 0) return fail(errno, target_);
    tempName_ = QByteArray::fromStdString(tempName);
    // Held until the file is renamed or removed: it tells other writers that this one is alive.
    if (!naLockTemporary(fd_)) {
        const int e = errno;
        removeTemporary();
        return fail(e, target_);
    }
    mode_t bits = privateCopy ? 0600 : st.st_mode & 07777;
    if (keepPerms) bits = keepOwnerAndGroup(fd_, st.st_uid, st.st_gid, bits);
    if (narrowFirst && ::fchmod(fd_, bits) != 0) {
        const int e = errno;
        removeTemporary();
        return fail(e, target_);
    }
    // What killed writers of this target left behind goes now.
    naRemoveStaleTemporaries(folder.constData(), prefix, started, fd_);
    opened_ = true;
    // Unbuffered: every write reaches the descriptor at once and reports its own failure.
    QIODevice::open((mode & ReadWrite) | Unbuffered);
    return true;
}

bool NaSafeFileWriter::writeAt(qint64 offset, const char* data, qint64 size) {
    if (fd_ < 0 || error_ != 0 || offset < 0) return false;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, data + done, size_t(size - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno, target_);
        }
        // A write that takes nothing has found the disk full.
        if (n == 0) return fail(ENOSPC, target_);
        done += n;
    }
    return true;
}

qint64 NaSafeFileWriter::writeData(const char* data, qint64 size) {
    if (!writeAt(offset_, data, size)) return -1;
    offset_ += size;
    return size;
}

qint64 NaSafeFileWriter::readData(char* data, qint64 maxSize) {
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t n = ::pread(fd_, data, size_t(maxSize), off_t(offset_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            setErrorString(describe(errno));
            return -1;
        }
        offset_ += n;
        return n;
    }
}

bool NaSafeFileWriter::seek(qint64 pos) {
    if (fd_ < 0 || pos < 0) return false;
    QIODevice::seek(pos);
    offset_ = pos;
    return true;
}

qint64 NaSafeFileWriter::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return qint64(st.st_size);
}

bool NaSafeFileWriter::commit() {
    if (fd_ < 0) {
        QIODevice::close();
        return fail(EBADF, QStringLiteral("not open"));
    }
    if (error_ != 0) {
        cancelWriting();
        return false;
    }
    // The data must be on the disk before the name points to it, or a crash right after the
    // rename could leave an empty file where the old one was.
    if (::fsync(fd_) != 0) {
        const int e = errno;
        cancelWriting();
        return fail(e, target_);
    }
    // A duplicate keeps the in-use lock from the checked close until the rename is done.
    const int lock = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) {
        const int e = errno;
        cancelWriting();
        return fail(e, target_);
    }
    const int fd = fd_;
    fd_ = lock;
    if (::close(fd) != 0) {
        const int e = errno;
        cancelWriting();
        return fail(e, target_);
    }
    const QByteArray target = QFile::encodeName(target_);
    if (::rename(tempName_.constData(), target.constData()) != 0) {
        const int e = errno;
        cancelWriting();
        return fail(e, target_);
    }
    tempName_.clear();
    ::close(fd_);
    fd_ = -1;
    QIODevice::close();
    // The rename itself becomes durable with the folder.
    const int dir = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail(errno, target_);
    const int synced = ::fsync(dir) == 0 ? 0 : errno;
    ::close(dir);
    if (synced != 0 && synced != EINVAL) return fail(synced, target_);  // EINVAL: cannot sync
    return true;
}

void NaSafeFileWriter::cancelWriting() {
    removeTemporary();
    if (isOpen()) QIODevice::close();
}

void NaSafeFileWriter::close() {
    cancelWriting();
}

bool NaSafeFileWriter::writeWholeFile(const QString& path, const QByteArray& bytes,
                                      QString* errorText) {
    NaSafeFileWriter file(path);
    const bool ok = file.open(WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && errorText) *errorText = file.errorString();
    return ok;
}
