#include "platform/NaStaleTemporaries.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/NaDiskFailures.h"

using NaDiskFailures::namesIn;

namespace {

timespec realTimeNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Makes the file behind `fd` look an hour old, as a temporary whose writer died long ago.
void ageByAnHour(int fd) {
    timespec t[2] = {realTimeNow(), realTimeNow()};
    t[0].tv_sec -= 3600;
    t[1] = t[0];
    ASSERT_EQ(::futimens(fd, t), 0);
}

std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

// A folder where thousands of killed writers left their temporaries is cleared by one sweep,
// which asks the system once which files processes hold open; one still open stays until it is
// closed, and a sweep with nothing left to judge asks nothing.
TEST(NaStaleTemporaries, ThousandsOfLeftoversGoInOneSweepThatListsOpenFilesOnce) {
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string prefix = ".doc.bin.velmora-";
    constexpr int kLeftovers = 3000;
    int stillOpen = -1;
    std::string openName;
    for (int i = 0; i < kLeftovers; ++i) {
        std::string path;
        const int fd = naCreateTemporary(folder, prefix, path);
        ASSERT_GE(fd, 0) << "cannot create a temporary in " << folder;
        EXPECT_TRUE(naIsTemporaryName(baseName(path), prefix)) << path;
        ageByAnHour(fd);
        if (i == kLeftovers / 2) {
            stillOpen = fd;  // another program reading it, or a writer about to lock it
            openName = baseName(path);
        } else {
            ::close(fd);
        }
    }
    // A user's file of a similar name, as old: never a candidate.
    const std::string usersFile = ".doc.bin.velmora-backup.tmp";
    {
        QFile f(QString::fromStdString(folder + "/" + usersFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ageByAnHour(f.handle());
    }

    NaSweepResult swept = naRemoveStaleTemporaries(folder.c_str(), prefix, realTimeNow());
    EXPECT_EQ(swept.removed, size_t(kLeftovers - 1));
    EXPECT_EQ(swept.openFileListings, 1);
    std::vector<std::string> expected = {openName, usersFile};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder), expected);

    ::close(stillOpen);
    swept = naRemoveStaleTemporaries(folder.c_str(), prefix, realTimeNow());
    EXPECT_EQ(swept.removed, 1u);
    EXPECT_EQ(swept.openFileListings, 1);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{usersFile});

    // A temporary younger than the sweep is a live writer's: nothing to judge, nothing asked.
    std::string fresh;
    const int fd = naCreateTemporary(folder, prefix, fresh);
    ASSERT_GE(fd, 0);
    ::close(fd);
    timespec before = realTimeNow();
    before.tv_sec -= 60;
    swept = naRemoveStaleTemporaries(folder.c_str(), prefix, before);
    EXPECT_EQ(swept.removed, 0u);
    EXPECT_EQ(swept.openFileListings, 0);
    EXPECT_EQ(namesIn(folder).size(), 2u);
}

// A user's file under a temporary's name (a hard link to it) is not a leftover, however old: only
// a file with no other name can be one.
TEST(NaStaleTemporaries, AFileWithAnotherNameStays) {
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string prefix = ".doc.bin.velmora-";
    const std::string users = folder + "/doc.bin";
    {
        QFile f(QString::fromStdString(users));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's work");
    }
    const std::string linked = prefix + "0123456789abcdef.tmp";
    ASSERT_EQ(::link(users.c_str(), (folder + "/" + linked).c_str()), 0);
    std::string leftover;
    const int fd = naCreateTemporary(folder, prefix, leftover);
    ASSERT_GE(fd, 0);
    ageByAnHour(fd);
    ::close(fd);
    const int linkedFd = ::open((folder + "/" + linked).c_str(), O_RDONLY);
    ASSERT_GE(linkedFd, 0);
    ageByAnHour(linkedFd);
    ::close(linkedFd);

    const NaSweepResult swept = naRemoveStaleTemporaries(folder.c_str(), prefix, realTimeNow());
    EXPECT_EQ(swept.removed, 1u);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{linked, "doc.bin"}));
}

// A sweeper that cannot read another user's list of open files (as every user but root cannot)
// leaves a leftover that such a process holds open, and still clears the one nobody holds.
TEST(NaStaleTemporaries, AFileHeldWhereTheSweeperCannotLookStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    constexpr uid_t kOther = 65534;
    char base[] = "/tmp/velmora-sweep-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove_all(path); }
    } removeLater{base};
    ASSERT_EQ(::chmod(base, 0711), 0);
    const std::string folder = std::string(base) + "/sweep";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), kOther, kOther), 0);
    const std::string prefix = ".doc.bin.velmora-";
    const std::string held = prefix + "0000000000000001.tmp";
    const std::string unheld = prefix + "0000000000000002.tmp";
    for (const std::string& name : {held, unheld}) {
        const int fd = ::open((folder + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fchown(fd, kOther, kOther), 0);
        ageByAnHour(fd);
        ::close(fd);
    }
    // This process (root) holds one open; the other user sweeps.
    const int holding = ::open((folder + "/" + held).c_str(), O_RDONLY);
    ASSERT_GE(holding, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(holding);  // only the parent holds it
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOther) != 0 || ::setuid(kOther) != 0)
            ::_exit(100);
        const NaSweepResult swept = naRemoveStaleTemporaries(folder.c_str(), prefix, realTimeNow());
        ::_exit(static_cast<int>(swept.removed));
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(holding);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not become the other user";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{held});
}
