/*
 * Fills stamps from stat or fstat and compares them field by field; a failed call gives the
 * default stamp, whose known is false.
 */
#include "platform/NaFileStamp.h"

#include <sys/stat.h>

namespace {

NaFileStamp fromStat(const struct stat& st) {
    NaFileStamp s;
    s.known = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    return s;
}

}  // namespace

NaFileStamp NaFileStamp::of(const char* path) {
    struct stat st {};
    if (!path || !*path || ::stat(path, &st) != 0) return {};
    return fromStat(st);
}

NaFileStamp NaFileStamp::ofDescriptor(int fd) {
    struct stat st {};
    // Reads the open file itself, even if its path has since been renamed or replaced.
    if (fd < 0 || ::fstat(fd, &st) != 0) return {};
    return fromStat(st);
}

// Two unknown stamps never match, even each other.
bool NaFileStamp::sameAs(const NaFileStamp& other) const {
    return known && other.known && device == other.device && inode == other.inode &&
           size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}
