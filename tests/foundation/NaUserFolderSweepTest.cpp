// What killed auto-saves leave in the user's own folder: the writer's temporaries of copies whose
// names no later run writes again. The next start that finds no other instance running removes
// them by the writer's own rules; the copies stay for the user to recover.
#include "platform/NaUserFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/NaSafeFileWriter.h"
#include "platform/NaStaleTemporaries.h"
#include "support/NaDiskFailures.h"
#include "support/NaEnvironmentValue.h"

namespace user_folder_sweep {

// A process of its own, stopped once `start` has run in it (its answer told to the parent), until
// it is killed: a writer killed halfway, or one still at work, or a running instance.
class StoppedProcess {
public:
    explicit StoppedProcess(const std::function<bool()>& start) {
        int toParent[2];
        if (::pipe(toParent) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toParent[0]);
            const char word = start() ? 'y' : 'n';
            if (::write(toParent[1], &word, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(toParent[1]);
        char word = 0;
        ready_ = pid_ > 0 && ::read(toParent[0], &word, 1) == 1 && word == 'y';
        ::close(toParent[0]);
    }
    ~StoppedProcess() { kill(); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

    bool ready() const { return ready_; }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// An auto-save copy's writer of `name` in the user's folder `folder`, stopped with a part of the
// copy written.
std::function<bool()> writerOf(const QString& folder, const char* name) {
    return [=] {
        static NaSafeFileWriter* w = nullptr;  // lives until the process is killed
        w = new NaSafeFileWriter(folder + QLatin1Char('/') + QString::fromUtf8(name),
                                 NaSafeFileWriter::Target::PrivateCopy);
        return w->open() && w->write(QByteArray(64 * 1024, 'p')) == 64 * 1024;
    };
}

std::vector<std::string> names(const QString& folder) {
    return NaDiskFailures::namesIn(QFile::encodeName(folder).toStdString());
}

std::vector<std::string> temporariesIn(const QString& folder) {
    std::vector<std::string> found;
    for (const std::string& name : names(folder))
        if (naIsWriterTemporaryName(name)) found.push_back(name);
    return found;
}

TEST(NaUserFolderSweep, KilledAutoSavesTemporariesGoAtTheNextLoneStartWhileTheCopiesStay) {
    QTemporaryDir tmp;
    NaEnvironmentValue env("TMP", tmp.path());
    const QString folder = NaUserFolder::prepare();
    ASSERT_FALSE(folder.isEmpty());
    const QStringList stems = {QStringLiteral("velmora-copy-"), QStringLiteral("velmora-paste-")};
    // Whole copies of earlier runs, and a user's file that only looks like a temporary.
    const std::vector<std::string> copies = {"plan(2)~1.vlm", "plan~1.vlm", "plan~2.vlm"};
    for (const std::string& name : copies)
        ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(
            folder + QLatin1Char('/') + QString::fromStdString(name), "a whole copy"));
    const std::string usersFile = ".plan~1.vlm.velmora-backup.tmp";
    ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(
        folder + QLatin1Char('/') + QString::fromStdString(usersFile), "the user's"));

    // Another instance of the program runs meanwhile.
    StoppedProcess running([&] { return (new NaUserFolderClaim(stems))->held(); });
    ASSERT_TRUE(running.ready());

    // Auto-saves killed halfway, under names no later run writes again.
    for (const char* name : {"plan(2)~2.vlm", "plan(3)~1.vlm", "plan(17)~1.vlm"}) {
        StoppedProcess killed(writerOf(folder, name));
        ASSERT_TRUE(killed.ready()) << name;
    }
    ASSERT_EQ(temporariesIn(folder).size(), 3u);
    // A writer still at work in a process that is not an instance of the program.
    StoppedProcess live(writerOf(folder, "notes~1.vlm"));
    ASSERT_TRUE(live.ready());
    ASSERT_EQ(temporariesIn(folder).size(), 4u);
    const std::vector<std::string> all = names(folder);

    // A start while the other instance runs: nothing of anyone's goes.
    {
        NaUserFolderClaim second(stems);
        EXPECT_TRUE(second.held());
        EXPECT_EQ(second.removed(), 0u);
        EXPECT_EQ(names(folder), all);
    }
    running.kill();

    // Alone: the killed writers' temporaries go; the copies, the user's file and the temporary
    // of the writer still at work stay.
    std::vector<std::string> kept = copies;
    kept.push_back(usersFile);
    kept.push_back(NaUserFolder::kInstancesLock);
    for (const std::string& name : temporariesIn(folder))
        if (name.starts_with(".notes~1.vlm.")) kept.push_back(name);
    std::sort(kept.begin(), kept.end());
    {
        NaUserFolderClaim lone(stems);
        EXPECT_TRUE(lone.held());
        EXPECT_EQ(lone.removed(), 3u);
        EXPECT_EQ(names(folder), kept);
    }
    live.kill();
    NaUserFolderClaim next(stems);
    EXPECT_EQ(next.removed(), 1u);
    EXPECT_EQ(temporariesIn(folder), std::vector<std::string>{});
}

// The names the sweep takes for the one writer's temporaries, of any target: exactly the form the
// writer gives them, nothing looser.
TEST(NaUserFolderSweep, OnlyTheWritersOwnNameFormIsATemporary) {
    const std::string longest(kNaTemporaryTargetNameBytes, 'n');
    const struct {
        std::string name;
        bool temporary;
    } cases[] = {
        {".plan~1.vlm.velmora-0123456789abcdef.tmp", true},
        {".a.velmora-ffffffffffffffff.tmp", true},
        {"." + longest + ".velmora-0123456789abcdef.tmp", true},
        {"." + longest + "n.velmora-0123456789abcdef.tmp", false},  // a longer name is cut short
        {"..velmora-0123456789abcdef.tmp", false},                  // no target
        {"plan~1.vlm.velmora-0123456789abcdef.tmp", false},         // not hidden
        {".plan~1.vlm.velmora-0123456789ABCDEF.tmp", false},
        {".plan~1.vlm.velmora-0123456789abcde.tmp", false},
        {".plan~1.vlm.velmora-0123456789abcdef0.tmp", false},
        {".plan~1.vlm.velmora-0123456789abcdef.tmp~", false},
        {".plan~1.vlm.velmorb-0123456789abcdef.tmp", false},
        {".plan~1.vlm.backup.tmp", false},
        {".velmora-instances.lock", false},
    };
    for (const auto& c : cases) EXPECT_EQ(naIsWriterTemporaryName(c.name), c.temporary) << c.name;
}

}  // namespace user_folder_sweep
