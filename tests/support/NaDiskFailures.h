#pragma once

// Ways for tests to make file writing fail as it does on users' machines: a full disk, a
// read-only folder. They work for an unprivileged user; where the process may mount, a real small
// tmpfs adds the full disk itself.

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace NaDiskFailures {

// While it lives, no file of the process may grow beyond `bytes` (RLIMIT_FSIZE), as when the disk
// is full at that point: a write across the limit stops there and the next fails with EFBIG.
// SIGXFSZ, which would end the process, is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldAction_);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return ok_; }

private:
    rlimit old_{};
    struct sigaction oldAction_ {};
    bool ok_ = false;
};

// While it lives, the calling thread does not override file permissions: a folder without write
// permission refuses new files even to root (whose capabilities to bypass permission checks are
// set aside for the time). For other users this changes nothing.
class NoPermissionOverride {
public:
    NoPermissionOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, old_) != 0) return;
        __user_cap_data_struct reduced[2] = {old_[0], old_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        changed_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~NoPermissionOverride() {
        if (changed_) syscall(SYS_capset, &header_, old_);
    }
    NoPermissionOverride(const NoPermissionOverride&) = delete;
    NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct old_[2]{};
    bool changed_ = false;
};

// A tmpfs of `bytes` mounted on a new folder, when the process may mount (root with the
// capability); mounted() tells. Unmounted and removed on destruction.
class SmallTmpfs {
public:
    explicit SmallTmpfs(size_t bytes) {
        char pattern[] = "/tmp/velmora_tmpfs_XXXXXX";
        if (!mkdtemp(pattern)) return;
        path_ = pattern;
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ =
            mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) rmdir(path_.c_str());
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

    // Fills the file system with a file named `name` until no more than `leaveBytes` bytes are
    // free (whole pages: tmpfs hands out space in pages).
    void fill(const std::string& name, size_t leaveBytes) {
        const std::string file = path_ + "/" + name;
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return;
        std::vector<char> chunk(4096, 'f');
        while (write(fd, chunk.data(), chunk.size()) > 0) {
        }
        close(fd);
        if (leaveBytes > 0) {
            const auto size = std::filesystem::file_size(file);
            const size_t pages = (leaveBytes + 4095) / 4096;
            std::filesystem::resize_file(file, size > pages * 4096 ? size - pages * 4096 : 0);
        }
    }

private:
    std::string path_;
    bool mounted_ = false;
};

// The names in a folder (to see that no temporary file was left behind).
inline std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace NaDiskFailures
