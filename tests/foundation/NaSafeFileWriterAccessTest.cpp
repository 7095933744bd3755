// The one writer against what an in-place write of the same user would meet: files the user may
// not write, access lists and the other extended attributes of the file replaced, and folders
// whose default access list gives new files their rights. Users are played by child processes
// that drop to ordinary ids (the tests run as root on CI).
#include "platform/NaSafeFileWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "foundation/NaWriteFailureMessage.h"
#include "platform/NaStaleTemporaries.h"
#include "support/NaDiskFailures.h"

using NaDiskFailures::namesIn;

namespace writer_access {

constexpr uid_t kUser = 60201, kOwner = 60202, kDenied = 60203, kReader = 60204;
constexpr gid_t kUserGroup = 60201, kTeam = 60202, kOwnerGroup = 60203;

const char* const kAccessList = "system.posix_acl_access";
const char* const kDefaultList = "system.posix_acl_default";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs `work` in a child process as `uid` of group `gid`, member of `groups` too (as root; a
// process that is not root runs it as itself and must ask for itself). Its exit code, or -1 when
// the child could not become that user or did not end by itself.
int runAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
          const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(groups.size(), groups.data()) != 0 ||
                                 ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(100);
        if (::geteuid() != uid) ::_exit(100);
        ::umask(022);
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

// Whether `uid` may open `path` for reading: the errno value of its open, 0 when it may.
int openErrorFor(uid_t uid, const std::string& path) {
    return runAs(uid, gid_t(uid), {}, [&] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno;
        ::close(fd);
        return 0;
    });
}

// An access list as the file system stores it: a version (2), then per entry a tag, the
// permission bits and the id (of a named user or group), each little-endian.
struct Entry {
    uint16_t tag;  // 0x01 owner, 0x02 user, 0x04 group, 0x08 named group, 0x10 mask, 0x20 other
    uint16_t perm;
    uint32_t id = 0xFFFFFFFF;
};
std::string accessList(std::initializer_list<Entry> entries) {
    std::string bytes;
    auto put = [&bytes](uint32_t v, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(char((v >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
}

// The value of the attribute `name` of `path`, or "none".
std::string attribute(const std::string& path, const char* name) {
    char value[1024];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("none") : std::string(value, size_t(n));
}

// Why access lists cannot be tried in `folder`, or empty when they can.
std::string whyNoAccessLists(const std::string& folder) {
    const std::string probe = folder + "/probe";
    writeAll(probe, "");
    const std::string list =
        accessList({{0x01, 6}, {0x02, 0, kDenied}, {0x04, 4}, {0x10, 4}, {0x20, 4}});
    const int set = ::setxattr(probe.c_str(), kAccessList, list.data(), list.size(), 0);
    const int error = errno;
    ::unlink(probe.c_str());
    if (set == 0) return {};
    return std::string("the file system of ") + folder + " keeps no access lists (" +
           std::strerror(error) + ")";
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A folder that every user may pass through.
struct OpenFolder {
    QTemporaryDir dir;
    std::string path = QFile::encodeName(dir.path()).toStdString();
    OpenFolder() { ::chmod(path.c_str(), 0755); }
};

// Replacing a file needs only the folder's write permission, but a save is refused where an
// in-place write would be: a user's own read-only file, and another member's file in a group's
// folder that the group may only read or not even that. Nothing changes, no temporary is left,
// and the reason names the file and what the system said. Where the group may write, the save
// goes on.
TEST(NaSafeFileWriterAccess, ATargetTheUserMayNotWriteIsRefusedWithNothingChanged) {
    const bool root = ::geteuid() == 0;
    OpenFolder top;
    const std::string shared = top.path + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0775), 0);
    if (root) {
        ASSERT_EQ(::chmod(shared.c_str(), 0775), 0);
        ASSERT_EQ(::chown(shared.c_str(), 0, kTeam), 0);
    }
    const uid_t user = root ? kUser : ::geteuid();
    const gid_t userGroup = root ? kUserGroup : ::getegid();
    const struct {
        const char* what;
        bool needsRoot;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool refused;
    } cases[] = {
        {"the user's own read-only file", false, user, userGroup, 0444, true},
        {"another member's file the group may read", true, kOwner, kTeam, 0640, true},
        {"another member's private file", true, kOwner, kTeam, 0600, true},
        {"another member's file the group may write", true, kOwner, kTeam, 0660, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        if (c.needsRoot && !root) continue;  // only root can act as another member
        SCOPED_TRACE(c.what);
        const std::string path = shared + "/doc" + std::to_string(++n) + ".vlm";
        writeAll(path, "old");
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const std::vector<std::string> before = namesIn(shared);

        // 0 saved; 1 refused as the system refuses the open, with the file and the reason told;
        // 2 refused otherwise; 3 opened but not saved.
        const int result = runAs(user, userGroup, {kTeam}, [&] {
            NaSafeFileWriter w(QFile::decodeName(path.c_str()));
            if (w.open()) return w.write("new") == 3 && w.commit() ? 0 : 3;
            const QString reason = w.errorString();
            const std::wstring message = naWriteFailureMessage(w);
            return w.error() == EACCES && reason.contains(QFile::decodeName(path.c_str())) &&
                           reason.contains(QString::fromLocal8Bit(std::strerror(EACCES))) &&
                           message.starts_with(L"ファイルが書き込みモードで開けません。")
                       ? 1
                       : 2;
        });
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        if (c.refused) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(readAll(path), "old");
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(st.st_uid, c.owner);
            EXPECT_EQ(st.st_gid, c.group);
            EXPECT_EQ(namesIn(shared), before) << "no temporary left";
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(readAll(path), "new");
            EXPECT_EQ(st.st_mode & 07777, c.mode);
        }
    }
    // Root's open for writing succeeds on a read-only file: so does root's save, keeping the bits.
    if (root) {
        const std::string path = shared + "/root.vlm";
        writeAll(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(QFile::decodeName(path.c_str()), "new"));
        EXPECT_EQ(readAll(path), "new");
        EXPECT_EQ(modeOf(path), 0444u);
    }
}

// A document open to all but one user, who is denied by its access list: while the owner saves
// it, the temporary is the owner's alone (that user, and everybody else, cannot open it); the
// saved file has the access list (and the other attributes) of the file it replaced, and its
// permission bits.
TEST(NaSafeFileWriterAccess, AnAccessListSurvivesASaveAndItsDeniedUserNeverOpensTheTemporary) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as three users needs root";
    OpenFolder folder;
    if (const std::string why = whyNoAccessLists(folder.path); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(::chown(folder.path.c_str(), kOwner, kOwnerGroup), 0);  // the owner's own folder
    const std::string path = folder.path + "/doc.vlm";
    writeAll(path, "old");
    ASSERT_EQ(::chown(path.c_str(), kOwner, kOwnerGroup), 0);
    const std::string list =
        accessList({{0x01, 6}, {0x02, 0, kDenied}, {0x04, 4}, {0x10, 4}, {0x20, 4}});
    ASSERT_EQ(::setxattr(path.c_str(), kAccessList, list.data(), list.size(), 0), 0);
    ASSERT_EQ(::setxattr(path.c_str(), "user.velmora.note", "kept", 4, 0), 0);
    const std::string listBefore = attribute(path, kAccessList);
    ASSERT_EQ(modeOf(path), 0644u);
    ASSERT_EQ(openErrorFor(kDenied, path), EACCES);
    ASSERT_EQ(openErrorFor(kReader, path), 0);

    // The owner's writer, stopped with the new content written: the parent looks at its
    // temporary, then lets it commit.
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOwnerGroup) != 0 || ::setuid(kOwner) != 0)
            ::_exit(100);
        ::umask(022);
        NaSafeFileWriter w(QFile::decodeName(path.c_str()));
        char word = w.open() && w.write(QByteArray(10000, 'n')) == 10000 ? 'w' : 'f';
        if (::write(toParent[1], &word, 1) != 1 || word != 'w') ::_exit(2);
        if (::read(toChild[0], &word, 1) != 1) ::_exit(3);
        ::_exit(w.commit() ? 0 : 1);
    }
    ASSERT_GT(writer, 0);
    char word = 0;
    ASSERT_EQ(::read(toParent[0], &word, 1), 1);
    ASSERT_EQ(word, 'w');
    std::string temporary;
    for (const std::string& name : namesIn(folder.path))
        if (naIsTemporaryName(name, ".doc.vlm.velmora-")) temporary = folder.path + "/" + name;
    ASSERT_FALSE(temporary.empty());
    struct stat st {};
    ASSERT_EQ(::stat(temporary.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "the temporary while it is written";
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(openErrorFor(kDenied, temporary), EACCES) << "the denied user";
    EXPECT_EQ(openErrorFor(kReader, temporary), EACCES) << "everybody else, before it is whole";
    word = 'c';
    ASSERT_EQ(::write(toChild[1], &word, 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(readAll(path), std::string(10000, 'n'));
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(attribute(path, kAccessList), listBefore);
    EXPECT_EQ(attribute(path, "user.velmora.note"), "kept");
    EXPECT_EQ(openErrorFor(kDenied, path), EACCES) << "the denied user, after the save";
    EXPECT_EQ(openErrorFor(kReader, path), 0);
    EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"doc.vlm"});
}

// Where the folder gives its files an access list by default, the writer leaves what a program
// that writes in place would: a new file gets the folder's list with the bits of a file made with
// 0666 (the umask does not apply then); a file saved again keeps the list it had, or none.
TEST(NaSafeFileWriterAccess, AFolderDefaultAccessListGivesWhatAnInPlaceWriteWould) {
    OpenFolder top;
    if (const std::string why = whyNoAccessLists(top.path); !why.empty()) GTEST_SKIP() << why;
    const mode_t mask = ::umask(022);
    const std::string byDefault =
        accessList({{0x01, 7}, {0x02, 6, kReader}, {0x04, 5}, {0x10, 7}, {0x20, 5}});
    const struct {
        const char* what;
        bool folderDefault;
        bool existing;
    } cases[] = {
        {"a new file in a folder with a default list", true, false},
        {"a file without a list in a folder with a default list", true, true},
        {"a new file in a plain folder", false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = top.path + "/f" + std::to_string(++n);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        if (c.folderDefault) {
            ASSERT_EQ(
                ::setxattr(folder.c_str(), kDefaultList, byDefault.data(), byDefault.size(), 0), 0);
        }
        // What a program writing in place leaves: the file made by open(), or the file as it is.
        const std::string reference = folder + "/reference.vlm";
        const std::string path = folder + "/doc.vlm";
        if (c.existing) {
            writeAll(path, "old");
            ASSERT_EQ(::removexattr(path.c_str(), kAccessList), 0);
            ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        }
        const std::string expectedList = c.existing ? attribute(path, kAccessList) : [&] {
            const int fd = ::open(reference.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
            ::close(fd);
            return attribute(reference, kAccessList);
        }();
        const mode_t expectedMode = modeOf(c.existing ? path : reference);

        ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(QFile::decodeName(path.c_str()), "new"));
        EXPECT_EQ(readAll(path), "new");
        EXPECT_EQ(modeOf(path), expectedMode);
        EXPECT_EQ(attribute(path, kAccessList), expectedList);
    }
    ::umask(mask);
}

}  // namespace writer_access
