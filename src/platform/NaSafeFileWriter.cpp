#include "platform/NaSafeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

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
// wherever the target's name does, and never inside a UTF-8 character: a name cut there would
// not be text, and a file manager would show it as broken. (Bytes that are not UTF-8 are cut
// where the length falls.)
std::string temporaryPrefixFor(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray base = slash < 0 ? target : target.mid(slash + 1);
    if (base.size() > qsizetype(kNaTemporaryTargetNameBytes)) {
        qsizetype cut = qsizetype(kNaTemporaryTargetNameBytes);
        // Back over the continuation bytes (10xxxxxx) of a character the cut would split, to the
        // byte that starts it; at most three, as no character has more.
        qsizetype start = cut;
        while (start > cut - 4 && start > 0 && (uchar(base[start]) & 0xC0) == 0x80) --start;
        const uchar lead = uchar(base[start]);
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (start < cut && lead >= 0xC0 && start + length > cut) cut = start;
        base.truncate(cut);
    }
    return '.' + base.toStdString() + ".velmora-";
}

// Gives the file of `fd` the owner and group of the file it replaces as far as this process may,
// and returns the permission bits it should get: `bits`, less the group's when the group could not
// be kept.
mode_t keepOwnerAndGroup(int fd, uid_t owner, gid_t group, mode_t bits) {
    // Only a privileged process may give the file away; a user may still give it a group they
    // belong to, and the group keeps what it could do with the old file.
    if (::fchown(fd, owner, group) == 0) return bits;
    // A set-user or set-group id would now name the user, not whom it named before.
    bits &= ~mode_t(S_ISUID | S_ISGID);
    if (::fchown(fd, uid_t(-1), group) == 0) return bits;
    // The file stays in the user's group, which had no part in the old file: it gets no more than
    // everybody else had.
    return (bits & ~mode_t(070)) | ((bits & 07) << 3);
}

// The umask of this process, read without changing it (umask(2) can only set it, and another
// thread making a file meanwhile would get the wrong bits); 077 where it cannot be read, so that
// a new file is then the user's alone rather than open to more than the user meant.
mode_t currentUmask() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 077;
    char text[4096];
    ssize_t n;
    do {
        n = ::read(fd, text, sizeof text - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return 077;
    text[n] = '\0';
    const char* line = std::strstr(text, "\nUmask:");
    if (!line) return 077;
    char* end = nullptr;
    const unsigned long mask = std::strtoul(line + 7, &end, 8);
    return end != line + 7 && mask <= 0777 ? mode_t(mask) : mode_t(077);
}

// The permission bits that a file made new in `folder` with 0666 gets: those of the folder's
// default access list where it has one (the umask does not apply then), else 0666 less the
// umask. The list is stored as a version (2) and entries of tag, permission and id, each
// little-endian.
mode_t newFileBits(const QByteArray& folder) {
    const char* kDefaultList = "system.posix_acl_default";
    std::vector<unsigned char> list(4 + 8 * 16);
    ssize_t size = ::getxattr(folder.constData(), kDefaultList, list.data(), list.size());
    if (size < 0 && errno == ERANGE) {
        const ssize_t needed = ::getxattr(folder.constData(), kDefaultList, nullptr, 0);
        if (needed > 0) {
            list.resize(size_t(needed));
            size = ::getxattr(folder.constData(), kDefaultList, list.data(), list.size());
        }
    }
    if (size >= 4 && (size - 4) % 8 == 0 && list[0] == 2 && list[1] == 0 && list[2] == 0 &&
        list[3] == 0) {
        int owner = -1, group = -1, mask = -1, other = -1;
        for (ssize_t at = 4; at < size; at += 8) {
            const unsigned tag = list[size_t(at)] | unsigned(list[size_t(at) + 1]) << 8;
            const int perm = list[size_t(at) + 2] & 07;
            if (tag == 0x01) owner = perm;
            if (tag == 0x04) group = perm;
            if (tag == 0x10) mask = perm;
            if (tag == 0x20) other = perm;
        }
        if (mask >= 0) group = mask;  // with a mask, the group's bits are the mask's
        if (owner >= 0 && group >= 0 && other >= 0)
            return mode_t(((owner << 6) | (group << 3) | other) & 0666);
    }
    return 0666 & ~currentUmask();
}

// Gives the file of `fd` the extended attributes of the file at `from`: its access list above
// all (or none, where it has none and the new file took one from its folder's default), and what
// else is there that this process may read and set (user.*, security.*). 0, or the errno value of
// a failure that must stop the replacement: an access list that cannot be read or carried over,
// as the new file would let in whom the old one kept out. A file system without extended
// attributes has none to copy.
int copyExtendedAttributes(const char* from, int fd) {
    static constexpr const char* kAccessList = "system.posix_acl_access";
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::listxattr(from, nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP || errno == ENOSYS || errno == ENOENT) return 0;
            return errno;
        }
        names.resize(size_t(size));
        const ssize_t got = size == 0 ? 0 : ::listxattr(from, names.data(), names.size());
        if (got >= 0) {
            names.resize(size_t(got));
            break;
        }
        if (errno != ERANGE) return errno;  // ERANGE: the list grew meanwhile
    }
    bool accessListCopied = false;
    std::vector<char> value;
    for (size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        const size_t length = ::strnlen(name, names.size() - at);
        at += length + 1;
        if (length == 0) continue;
        const bool accessList = std::strcmp(name, kAccessList) == 0;
        ssize_t size;
        for (;;) {
            size = ::getxattr(from, name, nullptr, 0);
            if (size < 0) break;
            value.resize(size_t(size));
            size = size == 0 ? 0 : ::getxattr(from, name, value.data(), value.size());
            if (size >= 0 || errno != ERANGE) break;  // ERANGE: it grew meanwhile
        }
        if (size < 0) {
            // Gone meanwhile, or not the user's to read (another's user.* attribute).
            if (accessList && errno != ENODATA) return errno;
            continue;
        }
        if (::fsetxattr(fd, name, value.data(), size_t(size), 0) == 0)
            accessListCopied = accessListCopied || accessList;
        else if (accessList)
            return errno;
    }
    if (!accessListCopied && ::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA &&
        errno != ENOTSUP)
        return errno;
    return 0;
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
        // Replacing needs only the folder's write permission; a file that the user may not
        // write (read-only, or another user's in a shared folder) is refused as an open for
        // writing would refuse it, before anything is made.
        if (keepPerms && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            return fail(errno, target_);
    } else if (errno != ENOENT) {
        return fail(errno, target_);  // a name too long, a link loop, a folder not searchable, ...
    }

    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started);
    const QByteArray folder = folderOf(target);
    const std::string prefix = temporaryPrefixFor(target);
    std::string tempName;
    // The file is made for the user alone, and is opened to others only in commit(), once it
    // holds its content and carries the owner, group and access list it is meant for: a watcher
    // of the folder who opens it as it appears must not be let in where the old file kept them
    // out, nor read a new file before it is whole.
    fd_ = naCreateTemporary(folder.toStdString(), prefix, tempName, 0600);
    if (fd_ < 0) return fail(errno, target_);
    tempName_ = QByteArray::fromStdString(tempName);
    // Held until the file is renamed or removed: it tells other writers that this one is alive.
    if (!naLockTemporary(fd_)) {
        const int e = errno;
        removeTemporary();
        return fail(e, target_);
    }
    if (privateCopy)
        finalBits_ = 0600;
    else if (keepPerms)
        finalBits_ = keepOwnerAndGroup(fd_, st.st_uid, st.st_gid, st.st_mode & 07777);
    else
        finalBits_ = newFileBits(folder);
    attributesFrom_ = keepPerms ? target : QByteArray();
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
    // Now that the file is whole, it gets the access list of the file it replaces and, last, its
    // permission bits (which an access list's entries are then measured against).
    if (!attributesFrom_.isEmpty()) {
        if (const int e = copyExtendedAttributes(attributesFrom_.constData(), fd_); e != 0) {
            cancelWriting();
            return fail(e, target_);
        }
    }
    if (::fchmod(fd_, finalBits_) != 0) {
        const int e = errno;
        cancelWriting();
        return fail(e, target_);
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
    // What is about to take the target's place: its identity, size and time stay with the rename.
    written_ = NaFileStamp::ofDescriptor(fd_);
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
