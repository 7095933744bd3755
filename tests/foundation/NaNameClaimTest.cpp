#include "platform/NaNameClaim.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A name is held by one claim at a time, whether the other claim is in this process or another,
// and it is free again once its holder gives it up or is gone, however it ended.
TEST(NaNameClaim, ANameHasOneHolderUntilItIsGivenUpOrItsHolderIsGone) {
    using Result = NaNameClaim::Result;
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string name = "無題";
    NaNameClaim first, second;
    ASSERT_EQ(first.take(folder, name), Result::Taken);
    EXPECT_EQ(second.take(folder, name), Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.take(folder, "無題(2)"), Result::Taken);
    first.release();
    EXPECT_EQ(second.take(folder, name), Result::Taken) << "given up";
    second.release();

    // Held by another process, then that process killed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        NaNameClaim held;
        const char word = held.take(folder, name) == Result::Taken ? 't' : 'f';
        if (::write(ready[1], &word, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char word = 0;
    ASSERT_EQ(::read(ready[0], &word, 1), 1);
    EXPECT_EQ(word, 't');
    EXPECT_EQ(first.take(folder, name), Result::HeldElsewhere);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(first.take(folder, name), Result::Taken) << "its holder is gone";
    EXPECT_TRUE(first.holdsIn(folder));
    ::close(ready[0]);
    ::close(ready[1]);

    // The folder removed and made again: the claim no longer holds the name there.
    ASSERT_TRUE(QDir(dir.path()).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(dir.path()));
    EXPECT_FALSE(first.holdsIn(folder));
    EXPECT_EQ(second.take(folder, name), Result::Taken);
}
