#include "fileio/native/NaNativeTargetFile.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/NaStaleTemporaries.h"

// The contract of the platform's safe writer, with the save's own temporary names: temporary
// file in the target's folder, unbuffered checked writes, fsync, checked close, rename, fsync of
// the folder.
struct NaNativeTargetFile::Impl {
    std::string target;
    std::string temp;
    int fd = -1;

    // The name goes before the descriptor: the lock that marks the file as in use lasts until
    // nothing is left to sweep.
    void removeTemporary() {
        if (!temp.empty()) ::unlink(temp.c_str());
        temp.clear();
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The destination of a symbolic link, so that the link itself stays.
std::string resolveLink(const std::string& path) {
    char buf[PATH_MAX];
    std::string p = path;
    for (int depth = 0; depth < 16; ++depth) {
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
        if (n <= 0) break;
        buf[n] = 0;
        const std::string next(buf);
        p = next.front() == '/' ? next : folderOf(p) + "/" + next;
    }
    return p;
}

constexpr std::string_view kTemporaryPrefix = ".velmora-save-";

}  // namespace

NaNativeTargetFile::NaNativeTargetFile(const std::wstring& path) : impl_(new Impl) {
    impl_->target = resolveLink(QFile::encodeName(QString::fromStdWString(path)).toStdString());
}

NaNativeTargetFile::~NaNativeTargetFile() {
    impl_->removeTemporary();
    delete impl_;
}

bool NaNativeTargetFile::fail(int errnoValue) {
    if (!failed_) error_ = errnoValue ? errnoValue : EIO;
    failed_ = true;
    return false;
}

bool NaNativeTargetFile::open() {
    struct stat st {};
    mode_t mode = 0666;
    if (::stat(impl_->target.c_str(), &st) == 0) {
        // Only a regular file is replaced: never a folder, a device or a pipe.
        if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    timespec started {};
    ::clock_gettime(CLOCK_REALTIME, &started);
    const std::string folder = folderOf(impl_->target);
    const int fd = naCreateTemporary(folder, kTemporaryPrefix, impl_->temp);
    if (fd < 0) return fail(errno);
    // Held until the file is renamed or removed: it tells other saves that this one is alive.
    naLockTemporary(fd);
    impl_->fd = fd;
    opened_ = true;
    ::fchmod(fd, mode);
    naRemoveStaleTemporaries(folder.c_str(), kTemporaryPrefix, started);
    return true;
}

bool NaNativeTargetFile::writeAt(uint64_t offset, const void* data, size_t size) {
    if (failed_ || impl_->fd < 0) return fail(EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(impl_->fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing has found the disk full.
            fail(n < 0 ? errno : ENOSPC);
            impl_->removeTemporary();
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool NaNativeTargetFile::write(const void* data, size_t size) {
    if (failed_ || impl_->fd < 0) return fail(EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(impl_->fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            impl_->removeTemporary();
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool NaNativeTargetFile::commit() {
    if (failed_ || impl_->fd < 0) {
        impl_->removeTemporary();
        return fail(EBADF);
    }
    // A duplicate keeps the in-use lock from the checked close until the rename is done.
    const int lock = ::fcntl(impl_->fd, F_DUPFD_CLOEXEC, 0);
    int e = lock < 0 ? errno : 0;
    if (e == 0 && ::fsync(impl_->fd) != 0) e = errno;
    if (::close(impl_->fd) != 0 && e == 0) e = errno;
    impl_->fd = lock;
    if (e == 0 && ::rename(impl_->temp.c_str(), impl_->target.c_str()) != 0) e = errno;
    if (e != 0) {
        impl_->removeTemporary();
        return fail(e);
    }
    impl_->temp.clear();
    ::close(impl_->fd);
    impl_->fd = -1;
    const int dir = ::open(folderOf(impl_->target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        if (::fsync(dir) != 0) fail(errno);
        ::close(dir);
    }
    return !failed_;
}

void NaNativeTargetFile::cancel() {
    impl_->removeTemporary();
}
