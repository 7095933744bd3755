#include "platform/NaStaleTemporaries.h"

#include <QRandomGenerator>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr size_t kRandomLength = 16;
constexpr std::string_view kTemporaryEnding = ".tmp";

bool changedBefore(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

std::string randomPart() {
    static constexpr char kDigits[] = "0123456789abcdef";
    uint64_t r = QRandomGenerator::global()->generate64();
    std::string part(kRandomLength, '0');
    for (size_t i = 0; i < kRandomLength; ++i, r >>= 4) part[i] = kDigits[r & 0xF];
    return part;
}

using FileId = std::pair<dev_t, ino_t>;

// A temporary that passed the tests of name, kind, owner and age.
struct Candidate {
    std::string name;
    FileId id;
};

std::atomic<uint64_t> g_openFileListings{0};

// What one pass over every process's descriptors found.
enum class Listing {
    Complete,    // every process's descriptors were read
    Incomplete,  // some process's could not be read (another user's, or one that hides them)
    Failed,      // the processes could not be listed at all
};

// Which of `wanted` some process has open, from one pass over every process's descriptors. A
// process that ends meanwhile holds nothing; one whose descriptors cannot be read makes the
// listing incomplete: any of `wanted` not found may still be open there.
Listing filesOpenInAnyProcess(const std::set<FileId>& wanted, std::set<FileId>& open) {
    g_openFileListings.fetch_add(1, std::memory_order_relaxed);
    DIR* proc = ::opendir("/proc");
    if (!proc) return Listing::Failed;
    Listing result = Listing::Complete;
    while (const dirent* p = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(p->d_name[0]))) continue;
        DIR* fds = ::opendir((std::string("/proc/") + p->d_name + "/fd").c_str());
        if (!fds) {
            if (errno != ENOENT) result = Listing::Incomplete;
            continue;
        }
        while (const dirent* f = ::readdir(fds)) {
            if (f->d_name[0] == '.') continue;
            struct stat st {};
            if (::fstatat(::dirfd(fds), f->d_name, &st, 0) != 0) {
                if (errno != ENOENT) result = Listing::Incomplete;
                continue;
            }
            const FileId id{st.st_dev, st.st_ino};
            if (wanted.count(id)) open.insert(id);
        }
        ::closedir(fds);
        if (open.size() == wanted.size()) break;
    }
    ::closedir(proc);
    return result;
}

// Whether no other open file description refers to the file behind `fd` (opened read-only by the
// caller, who owns the file): the kernel grants a write lease only then. Held on success, until
// released with F_UNLCK or the descriptor closes; meanwhile another open of the file waits.
bool takeSoleOpenLease(int fd) {
    return ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
}

}  // namespace

int naCreateTemporary(const std::string& folder, std::string_view prefix, std::string& path,
                      mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + '/';
        name += prefix;
        name += randomPart();
        name += kTemporaryEnding;
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            path = std::move(name);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool naLockTemporary(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool naIsTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kRandomLength + kTemporaryEnding.size() ||
        !name.starts_with(prefix) || !name.ends_with(kTemporaryEnding))
        return false;
    for (const char c : name.substr(prefix.size(), kRandomLength))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool naIsWriterTemporaryName(std::string_view name) {
    constexpr std::string_view kMark = ".velmora-";
    constexpr size_t kTail = kMark.size() + kRandomLength + kTemporaryEnding.size();
    if (name.size() < 2 + kTail || name.size() > 1 + kNaTemporaryTargetNameBytes + kTail ||
        name[0] != '.')
        return false;
    // What the name holds of the target is not judged: any byte but '/' may be in a name.
    const size_t random = name.size() - kRandomLength - kTemporaryEnding.size();
    return name.substr(random - kMark.size(), kMark.size()) == kMark &&
           naIsTemporaryName(name, name.substr(0, random));
}

uint64_t naOpenFileListingsSoFar() {
    return g_openFileListings.load(std::memory_order_relaxed);
}

namespace {

// The sweep of naRemoveStaleTemporaries, for the names `isTemporary` takes.
template <typename NameTest>
NaSweepResult sweep(const char* folder, const NameTest& isTemporary, const timespec& startedAt,
                    int ownFd) {
    NaSweepResult result;
    // The caller's own new temporary: its time, from the file system's coarser clock, may lie
    // before `startedAt`.
    FileId own{0, 0};
    bool hasOwn = false;
    if (ownFd >= 0) {
        struct stat st {};
        if (::fstat(ownFd, &st) == 0) {
            own = {st.st_dev, st.st_ino};
            hasOwn = true;
        }
    }
    DIR* dir = ::opendir(folder);
    if (!dir) return result;
    std::vector<Candidate> candidates;
    std::set<FileId> ids;
    while (const dirent* e = ::readdir(dir)) {
        if (!isTemporary(std::string_view(e->d_name))) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1 ||
            !changedBefore(st.st_mtim, startedAt) ||
            (hasOwn && FileId{st.st_dev, st.st_ino} == own))
            continue;
        candidates.push_back({e->d_name, {st.st_dev, st.st_ino}});
        ids.insert(candidates.back().id);
    }
    // The open files are listed once for all the candidates, before any lock is tried. That order
    // is sound because a writer holds its temporary open from creating it until it is renamed or
    // removed, and only ever opens a file it creates new: a candidate open in no process now has
    // no writer, and none can take it up later.
    std::set<FileId> open;
    Listing listing = Listing::Complete;
    if (!candidates.empty()) {
        result.openFileListings = 1;
        listing = filesOpenInAnyProcess(ids, open);
        if (listing == Listing::Failed) candidates.clear();
    }
    for (const Candidate& c : candidates) {
        if (open.count(c.id)) continue;
        const int fd =
            ::openat(::dirfd(dir), c.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat opened {};
        // Where some process's descriptors could not be read, only the kernel can tell that no
        // process holds the file; where it cannot (a file system without leases), the file stays.
        // The lock, held until the name is gone, keeps a writer from taking the file meanwhile.
        const bool same = ::fstat(fd, &opened) == 0 &&
                          FileId{opened.st_dev, opened.st_ino} == c.id && opened.st_nlink == 1;
        const bool leased = same && listing == Listing::Incomplete && takeSoleOpenLease(fd);
        if (same && (listing == Listing::Complete || leased) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(::dirfd(dir), c.name.c_str(), 0) == 0)
            ++result.removed;
        if (leased) ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::close(fd);
    }
    ::closedir(dir);
    return result;
}

}  // namespace

NaSweepResult naRemoveStaleTemporaries(const char* folder, std::string_view prefix,
                                       const timespec& startedAt, int ownFd) {
    return sweep(
        folder, [prefix](std::string_view name) { return naIsTemporaryName(name, prefix); },
        startedAt, ownFd);
}

NaSweepResult naRemoveStaleWriterTemporaries(const char* folder, const timespec& startedAt) {
    return sweep(folder, naIsWriterTemporaryName, startedAt, -1);
}
