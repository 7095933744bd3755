#include "fileio/native/NaNativeTargetFile.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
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
    std::string pattern = folderOf(impl_->target) + "/.velmora-save-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        failed_ = true;
        return false;
    }
    ::fchmod(fd, mode);
    impl_->fd = fd;
    impl_->temp = pattern;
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
