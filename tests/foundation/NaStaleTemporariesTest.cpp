#include "platform/NaStaleTemporaries.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <string>
#include <sys/stat.h>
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
