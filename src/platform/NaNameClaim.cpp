#include "platform/NaNameClaim.h"

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#include "platform/NaUserFolder.h"

namespace {

// Where the name's byte lies in the lock file: a 64-bit FNV-1a hash of its bytes, within the
// offsets a lock may have.
off_t claimOffsetOf(const std::string& name) {
    uint64_t h = 14695981039346656037ull;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return static_cast<off_t>(h >> 2);
}

}  // namespace

NaNameClaim::~NaNameClaim() {
    release();
}

NaNameClaim::Result NaNameClaim::take(const std::string& folder, const std::string& name) {
    release();
    const std::string lockPath = folder + '/' + NaUserFolder::kInstancesLock;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Failed;
    // A lock of the open file itself (not of the process): two claims of one process exclude each
    // other as claims of two processes do, and closing one claim's file drops only its own lock.
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = claimOffsetOf(name);
    byte.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &byte) != 0) {
        const bool elsewhere = errno == EAGAIN || errno == EACCES;
        ::close(fd);
        return elsewhere ? Result::HeldElsewhere : Result::Failed;
    }
    fd_ = fd;
    folder_ = folder;
    name_ = name;
    return Result::Taken;
}

bool NaNameClaim::holdsIn(const std::string& folder) const {
    return fd_ >= 0 && folder == folder_ &&
           NaUserFolder::isInstancesLock(fd_, QFile::decodeName(folder.c_str()));
}

void NaNameClaim::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    folder_.clear();
    name_.clear();
}
