#include "platform/NaStaleTemporaries.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool changedBefore(const timespec& a, const timespec& b) {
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

}  // namespace

bool naLockTemporary(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void naRemoveStaleTemporaries(const char* folder,
                              const std::function<bool(std::string_view name)>& isTemporary,
                              const timespec& startedAt) {
    DIR* dir = ::opendir(folder);
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        if (!isTemporary(e->d_name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            !changedBefore(st.st_mtim, startedAt))
            continue;
        // Holding the lock while the processes are listed keeps a writer that opened the file
        // meanwhile from taking it (its lock waits); such a writer is also found open.
        const int fd =
            ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && !openInAnyProcess(opened, fd))
            ::unlinkat(::dirfd(dir), e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}
