#include "fileio/native/NaNativeTargetFile.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <climits>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Until the shared safe writer of the platform layer is in place, the same contract written out
// here: temporary file in the target's folder, unbuffered checked writes, fsync, checked close,
// rename, fsync of the folder.
struct NaNativeTargetFile::Impl {
    std::string target;
    std::string temp;
    int fd = -1;

    void removeTemporary() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!temp.empty()) ::unlink(temp.c_str());
        temp.clear();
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

constexpr char kTemporaryPrefix[] = ".velmora-save-";

bool isTemporaryName(const char* name) {
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    return std::strncmp(name, kTemporaryPrefix, prefix) == 0 && std::strlen(name) == prefix + 6;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether any process (this one's descriptor `ownFd` aside) has the file open. When the
// processes cannot be listed, the answer is yes: the file stays.
bool openInAnyProcess(const struct stat& file, int ownFd) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return true;
    const std::string self = std::to_string(::getpid());
    bool found = false;
    while (!found) {
        const dirent* p = ::readdir(proc);
        if (!p) break;
        if (!std::isdigit(static_cast<unsigned char>(p->d_name[0]))) continue;
        DIR* fds = ::opendir((std::string("/proc/") + p->d_name + "/fd").c_str());
        if (!fds) continue;
        const bool isSelf = self == p->d_name;
        while (const dirent* f = ::readdir(fds)) {
            if (f->d_name[0] == '.' || (isSelf && std::atoi(f->d_name) == ownFd)) continue;
            struct stat st {};
            if (::fstatat(::dirfd(fds), f->d_name, &st, 0) == 0 && st.st_dev == file.st_dev &&
                st.st_ino == file.st_ino) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

// Removes the temporaries of earlier saves into `folder` that were killed before they could
// clean up: files of this user with the temporaries' naming, last changed before `started`,
// not locked by a save in progress and open in no process.
void removeStaleTemporaries(const std::string& folder, const timespec& started) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        if (!isTemporaryName(e->d_name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || !before(st.st_mtim, started))
            continue;
        const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino &&
            opened.st_dev == st.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            !openInAnyProcess(opened, fd))
            ::unlinkat(::dirfd(dir), e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

NaNativeTargetFile::NaNativeTargetFile(const std::wstring& path) : impl_(new Impl) {
    impl_->target = resolveLink(QFile::encodeName(QString::fromStdWString(path)).toStdString());
}

NaNativeTargetFile::~NaNativeTargetFile() {
    impl_->removeTemporary();
    delete impl_;
}

bool NaNativeTargetFile::open() {
    struct stat st {};
    mode_t mode = 0666;
    if (::stat(impl_->target.c_str(), &st) == 0) {
        // Only a regular file is replaced: never a folder, a device or a pipe.
        if (!S_ISREG(st.st_mode)) {
            failed_ = true;
            return false;
        }
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    timespec started {};
    ::clock_gettime(CLOCK_REALTIME, &started);
    const std::string folder = folderOf(impl_->target);
    std::string pattern = folder + "/" + kTemporaryPrefix + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        failed_ = true;
        return false;
    }
    // Held until the file is renamed or removed: it tells other saves that this one is alive.
    ::flock(fd, LOCK_EX);
    ::fchmod(fd, mode);
    impl_->fd = fd;
    impl_->temp = pattern;
    removeStaleTemporaries(folder, started);
    return true;
}

bool NaNativeTargetFile::writeAt(uint64_t offset, const void* data, size_t size) {
    if (failed_ || impl_->fd < 0) {
        failed_ = true;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(impl_->fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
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
    if (failed_ || impl_->fd < 0) {
        failed_ = true;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(impl_->fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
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
        failed_ = true;
        return false;
    }
    bool ok = ::fsync(impl_->fd) == 0;
    ok = (::close(impl_->fd) == 0) && ok;
    impl_->fd = -1;
    if (ok) ok = ::rename(impl_->temp.c_str(), impl_->target.c_str()) == 0;
    if (!ok) {
        impl_->removeTemporary();
        failed_ = true;
        return false;
    }
    impl_->temp.clear();
    const int dir = ::open(folderOf(impl_->target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        if (::fsync(dir) != 0) failed_ = true;
        ::close(dir);
    }
    return !failed_;
}

void NaNativeTargetFile::cancel() {
    impl_->removeTemporary();
}
