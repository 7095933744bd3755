#include "platform/NaSafeFileWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/NaStaleTemporaries.h"
#include "support/NaDiskFailures.h"

using NaDiskFailures::namesIn;

namespace {

std::string readAll(const QString& path) {
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const QString& path, const std::string& bytes) {
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    out << bytes;
}

std::vector<std::string> names(const QTemporaryDir& dir) {
    return namesIn(QFile::encodeName(dir.path()).toStdString());
}

// A writer in a child process: it opens `path`, writes `bytes` and waits for a word from the
// parent: 'c' commits (the exit code says whether the commit succeeded), anything else ends it
// where it stands. Killed while it waits, it leaves what a writer killed in the middle of its
// work leaves.
class WriterProcess {
public:
    WriterProcess(const QString& path, const QByteArray& bytes) {
        int toParent[2], toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            NaSafeFileWriter w(path);
            char word = w.open() && w.write(bytes) == bytes.size() ? 'w' : 'f';
            if (::write(toParent[1], &word, 1) != 1) ::_exit(3);
            if (::read(toChild[0], &word, 1) == 1 && word == 'c') ::_exit(w.commit() ? 0 : 1);
            ::_exit(2);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        go_ = toChild[1];
        char word = 0;
        writing_ = pid_ > 0 && ::read(toParent[0], &word, 1) == 1 && word == 'w';
        ::close(toParent[0]);
    }
    ~WriterProcess() {
        if (pid_ > 0) kill();
        if (go_ >= 0) ::close(go_);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    // The child has its temporary file open and written.
    bool writing() const { return writing_; }
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Lets the child commit; true when it did.
    bool commit() {
        const char word = 'c';
        int status = 0;
        const bool told = ::write(go_, &word, 1) == 1;
        const bool ended = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return told && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool writing_ = false;
};

// Creates `path` with some bytes, last changed an hour ago: a temporary as a writer that died
// long ago left it (not locked, open nowhere).
void leaveOldFile(const QString& path) {
    writeAll(path, "left behind");
    timespec t[2];
    ::clock_gettime(CLOCK_REALTIME, &t[0]);
    t[0].tv_sec -= 3600;
    t[1] = t[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), t, 0);
}

}  // namespace

TEST(NaSafeFileWriter, PiecesReplaceTheFileOnlyAtCommit) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.bin"));
    writeAll(path, "old content");

    NaSafeFileWriter w(path);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.write("first ", 6), 6);
    EXPECT_EQ(w.write(QByteArray("second ")), 7);
    EXPECT_EQ(w.write(QByteArray(100000, 'x')), 100000);
    // Until the commit the old file is what a reader finds; the new one is a hidden temporary.
    EXPECT_EQ(readAll(path), "old content");
    EXPECT_EQ(names(dir).size(), 2u);
    ASSERT_TRUE(w.commit()) << w.errorString().toStdString();
    EXPECT_EQ(readAll(path), "first second " + std::string(100000, 'x'));
    EXPECT_EQ(names(dir), std::vector<std::string>{"doc.bin"});
    EXPECT_EQ(w.error(), 0);
}

TEST(NaSafeFileWriter, SeekBackPatchAndReadAgainAsCodecsDo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.tif"));
    NaSafeFileWriter w(path);
    ASSERT_TRUE(w.open(QIODevice::ReadWrite));
    w.write("HEADER--body");
    ASSERT_TRUE(w.seek(6));
    w.write("!!");
    EXPECT_EQ(w.size(), 12);
    ASSERT_TRUE(w.seek(0));
    EXPECT_EQ(w.read(8), QByteArray("HEADER!!"));
    ASSERT_TRUE(w.seek(w.size()));
    w.write("+tail");
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(readAll(path), "HEADER!!body+tail");
}

// A container that patches its table writes at offsets while it appends: the appending goes on
// where it was.
TEST(NaSafeFileWriter, WritesAtOffsetsLeaveTheAppendingWhereItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.bin"));
    NaSafeFileWriter w(path);
    ASSERT_TRUE(w.open());
    ASSERT_EQ(w.write("size=????;"), 10);
    ASSERT_TRUE(w.writeAt(5, "0018", 4));
    ASSERT_EQ(w.write("payload;"), 8);
    ASSERT_TRUE(w.writeAt(18, "end", 3));  // beyond what was written so far
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(readAll(path), "size=0018;payload;end");
}

TEST(NaSafeFileWriter, WithoutCommitNothingChangesAndNothingIsLeft) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.txt"));
    writeAll(path, "keep me");
    {
        NaSafeFileWriter w(path);
        ASSERT_TRUE(w.open());
        w.write("replacement");
    }  // destroyed without commit
    {
        NaSafeFileWriter w(path);
        ASSERT_TRUE(w.open());
        w.write("replacement");
        w.cancelWriting();
        EXPECT_FALSE(w.commit());
    }
    {
        NaSafeFileWriter w(path);
        ASSERT_TRUE(w.open());
        w.write("replacement");
        w.close();  // a codec closing its device does not commit
        EXPECT_FALSE(w.commit());
    }
    EXPECT_EQ(readAll(path), "keep me");
    EXPECT_EQ(names(dir), std::vector<std::string>{"keep.txt"});
}

TEST(NaSafeFileWriter, FirstFailureSticksAndRefusesTheCommit) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    writeAll(path, "previous");
    NaSafeFileWriter w(path);
    ASSERT_TRUE(w.open());
    bool limited = false;
    qint64 first = 0, second = 0, afterwards = 0;
    {
        NaDiskFailures::FileSizeLimit limit(1000);
        limited = limit.active();
        first = w.write(QByteArray(600, 'a'));
        second = w.write(QByteArray(600, 'b'));  // crosses the limit
    }
    // Space came back, but the file already lacks bytes: it must never be committed.
    afterwards = w.write(QByteArray(10, 'c'));
    const bool committed = w.commit();
    ASSERT_TRUE(limited);
    EXPECT_EQ(first, 600);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(afterwards, -1);
    EXPECT_FALSE(committed);
    EXPECT_EQ(w.error(), EFBIG);
    EXPECT_FALSE(w.errorString().isEmpty());
    EXPECT_EQ(readAll(path), "previous");
    EXPECT_EQ(names(dir), std::vector<std::string>{"big.bin"});
}

TEST(NaSafeFileWriter, RefusedTargetsCreateNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0644),
              0);
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    struct Case {
        const char* what;
        QString path;
        int error;
    } cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("no/such/x.bin")), ENOENT},
        {"target is a folder", dir.filePath(QStringLiteral("folder")), EISDIR},
        {"target is a pipe", dir.filePath(QStringLiteral("pipe")), EINVAL},
        {"name too long", dir.filePath(QString(300, QLatin1Char('n'))), ENAMETOOLONG},
        {"read-only folder", locked + QStringLiteral("/x.bin"), EACCES},
        {"empty path", QString(), ENOENT},
    };
    for (const Case& c : cases) {
        NaSafeFileWriter w(c.path);
        bool opened;
        {
            NaDiskFailures::NoPermissionOverride asUser;
            opened = w.open();
        }
        EXPECT_FALSE(opened) << c.what;
        EXPECT_EQ(w.error(), c.error) << c.what;
        EXPECT_FALSE(w.commit()) << c.what;
    }
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    EXPECT_TRUE(namesIn(QFile::encodeName(locked).toStdString()).empty());
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_EQ(names(dir), (std::vector<std::string>{"folder", "locked", "pipe"}));
}

TEST(NaSafeFileWriter, LinksAndPermissionsSurviveTheReplacement) {
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.cfg"));
    const QString link = dir.filePath(QStringLiteral("link.cfg"));
    writeAll(real, "old");
    ::chmod(QFile::encodeName(real).constData(), 0640);
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new file gets the usual permissions: 0666 less the umask.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const QString fresh = dir.filePath(QStringLiteral("fresh.cfg"));
    ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(fresh, "x"));
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

// A temporary is never more open than the file it becomes: it is made for the user alone and
// gets the bits of the file it replaces (or of a new file) only at the commit, once it is whole
// and carries that file's owner and group, so a watcher of the folder who opens it as it appears
// cannot read what the old file kept from them.
TEST(NaSafeFileWriter, TheTemporaryIsNeverMoreOpenThanItsTarget) {
    const mode_t mask = ::umask(022);
    QTemporaryDir dir;
    std::string made;
    const int fd = naCreateTemporary(QFile::encodeName(dir.path()).toStdString(), ".t.velmora-", made);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "as it appears";
    ::close(fd);
    ::unlink(made.c_str());

    const struct {
        const char* what;
        int mode;  // of the file replaced; -1 for none
        mode_t temporary;
    } cases[] = {{"a private file", 0600, 0600},
                 {"a file of the group", 0640, 0600},
                 {"a new file", -1, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = dir.filePath(QStringLiteral("secret.vlm"));
        QFile::remove(target);
        if (c.mode >= 0) {
            writeAll(target, "old");
            ::chmod(QFile::encodeName(target).constData(), mode_t(c.mode));
        }
        NaSafeFileWriter w(target);
        ASSERT_TRUE(w.open());
        std::string temporary;
        for (const std::string& name : names(dir))
            if (naIsTemporaryName(name, ".secret.vlm.velmora-")) temporary = name;
        ASSERT_FALSE(temporary.empty());
        ASSERT_EQ(::lstat(QFile::encodeName(dir.filePath(QString::fromStdString(temporary))).constData(),
                          &st),
                  0);
        EXPECT_EQ(st.st_mode & 07777, c.temporary) << "before the rename";
        w.cancelWriting();
    }
    ::umask(mask);
}

// A user who saves a file of a group they belong to keeps it in that group, with the group's
// rights. Where the group cannot be kept (the user is not in it), the file goes to the user's own
// group, which had no part in the old file: that group gets no more than everybody else had.
TEST(NaSafeFileWriter, AUsersSaveKeepsTheGroupTheFileIsSharedIn) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as other users and groups";
    constexpr uid_t kUser = 60101, kOwner = 60102;
    constexpr gid_t kUserGroup = 60101, kTeam = 60102, kOthers = 60103;
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0775), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0775), 0);
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, kTeam), 0);
    const struct {
        const char* what;
        gid_t group;
        mode_t mode;
        gid_t groupAfter;
        mode_t modeAfter;
    } cases[] = {
        {"the team's file", kTeam, 0664, kTeam, 0664},
        {"a group the user is not in", kOthers, 0662, kUserGroup, 0622},
        {"a group the user is not in, open to all", kOthers, 0666, kUserGroup, 0666},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = shared + QStringLiteral("/doc%1.vlm").arg(++n);
        const QByteArray name = QFile::encodeName(path);
        writeAll(path, "old");
        ASSERT_EQ(::chown(name.constData(), kOwner, c.group), 0);
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t groups[] = {kTeam};
            if (::setgroups(1, groups) != 0 || ::setgid(kUserGroup) != 0 || ::setuid(kUser) != 0)
                ::_exit(2);
            ::umask(022);
            ::_exit(NaSafeFileWriter::writeWholeFile(path, "new") ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        struct stat st {};
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(readAll(path), "new");
        EXPECT_EQ(st.st_uid, kUser);
        EXPECT_EQ(st.st_gid, c.groupAfter);
        EXPECT_EQ(st.st_mode & 07777, c.modeAfter);
    }
}

// A private copy (an auto-save copy in the user's own folder) takes its path as it stands: a link
// there is replaced, wherever it leads, and the copy is the user's alone whatever the file before
// it allowed.
TEST(NaSafeFileWriter, APrivateCopyReplacesALinkAndIsTheUsersAlone) {
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("important.txt"));
    writeAll(victim, "the user's");
    ::chmod(QFile::encodeName(victim).constData(), 0644);
    const struct {
        const char* what;
        std::function<void(const QString& path)> plant;
    } cases[] = {
        {"nothing there", [](const QString&) {}},
        {"a link to the user's file", [&](const QString& p) { QFile::link(victim, p); }},
        {"a link that leads nowhere",
         [&](const QString& p) { QFile::link(dir.filePath(QStringLiteral("none")), p); }},
        {"a link to itself", [](const QString& p) { QFile::link(p, p); }},
        {"an earlier copy open to all",
         [](const QString& p) {
             writeAll(p, "earlier");
             ::chmod(QFile::encodeName(p).constData(), 0666);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("copy~%1.vlm").arg(++n));
        c.plant(path);
        NaSafeFileWriter w(path, NaSafeFileWriter::Target::PrivateCopy);
        ASSERT_TRUE(w.open()) << w.errorString().toStdString();
        ASSERT_EQ(w.write("copy"), 4);
        ASSERT_TRUE(w.commit()) << w.errorString().toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(readAll(path), "copy");
        EXPECT_EQ(readAll(victim), "the user's");
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none"))));
}

// A write into a folder where nothing is left over asks no process for its open files: the
// writer's own new temporary is not taken for a leftover.
TEST(NaSafeFileWriter, AWriteWithNothingLeftOverListsNoOpenFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.bin"));
    const uint64_t before = naOpenFileListingsSoFar();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(path, "again"));
    EXPECT_EQ(naOpenFileListingsSoFar(), before);
}

TEST(NaSafeFileWriter, FullFileSystemKeepsTheOldFile) {
    NaDiskFailures::SmallTmpfs disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no permission to mount a tmpfs; the file-size limit "
                        "tests cover the full disk";
    const QString path = QString::fromStdString(disk.path() + "/state.xml");
    writeAll(path, std::string(5000, 'o'));
    disk.fill("filler", 0);
    QString why;
    EXPECT_FALSE(NaSafeFileWriter::writeWholeFile(path, QByteArray(5000, 'n'), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(readAll(path), std::string(5000, 'o'));
    EXPECT_EQ(namesIn(disk.path()), (std::vector<std::string>{"filler", "state.xml"}));
}

TEST(NaSafeFileWriter, TheNextWriteClearsWhatKilledWritersOfItsTargetLeft) {
    // Short and long target names: a long name is cut short in its temporaries' names.
    for (const QString& target :
         {QStringLiteral("doc.bin"), QString(100, QLatin1Char('n')) + QStringLiteral(".png")}) {
        SCOPED_TRACE(target.toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath(target);
        writeAll(path, "old");
        {
            WriterProcess killed(path, QByteArray(5000, 'k'));
            ASSERT_TRUE(killed.writing());
            killed.kill();
        }
        ASSERT_EQ(names(dir).size(), 2u) << "the killed writer left its temporary";

        ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(path, "new"));
        EXPECT_EQ(readAll(path), "new");
        EXPECT_EQ(names(dir), std::vector<std::string>{QFile::encodeName(target).toStdString()});
    }

    // Dead writers' files of this target go, by their names; a user's file that only looks like
    // one stays, however old and unused it is.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.bin"));
    for (const char* gone :
         {".doc.bin.velmora-0123456789abcdef.tmp", ".doc.bin.velmora-ffffffffffffffff.tmp"})
        leaveOldFile(dir.filePath(QLatin1String(gone)));
    const std::vector<std::string> kept = {
        ".doc.bin.backup.tmp",  // a user's own, and names older versions gave their temporaries
        ".doc.bin.abc.tmp",
        ".doc.bin.zzzzzzzz.tmp",
        ".doc.bin.velmora-.tmp",                   // no random part
        ".doc.bin.velmora-0123456789abcde.tmp",    // one character short
        ".doc.bin.velmora-0123456789abcdef0.tmp",  // one too many
        ".doc.bin.velmora-0123456789ABCDEF.tmp",   // capitals: not a writer's
        ".doc.bin.velmora-0123456789abcdeg.tmp",   // not a hexadecimal digit
        ".doc.bin.velmora-0123456789abcdef.tmp.keep",
        ".doc.bin.velmora-0123456789abcdef.tm",
        ".doc.bin.x.velmora-0123456789abcdef.tmp",  // of the target "doc.bin.x"
        ".other.bin.velmora-0123456789abcdef.tmp",  // of another target
        "doc.bin.velmora-0123456789abcdef.tmp",     // not hidden
    };
    for (const std::string& name : kept) leaveOldFile(dir.filePath(QString::fromStdString(name)));
    ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(path, "new"));
    std::vector<std::string> expected = kept;
    expected.push_back("doc.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(dir), expected);
}

TEST(NaSafeFileWriter, TheTemporaryOfAWriterStillAtWorkStays) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.bin"));
    writeAll(path, "old");

    // Another process writing the same target: its temporary survives this write, and its
    // commit then succeeds.
    {
        WriterProcess other(path, QByteArray("the other process's"));
        ASSERT_TRUE(other.writing());
        ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(path, "this process's"));
        EXPECT_EQ(readAll(path), "this process's");
        EXPECT_EQ(names(dir).size(), 2u);
        EXPECT_TRUE(other.commit());
        EXPECT_EQ(readAll(path), "the other process's");
        EXPECT_EQ(names(dir), std::vector<std::string>{"doc.bin"});
    }

    // Another thread of this process, while this one writes.
    NaSafeFileWriter mine(path);
    ASSERT_TRUE(mine.open());
    ASSERT_EQ(mine.write("this thread's"), 13);
    bool otherWrote = false;
    std::thread other([&] { otherWrote = NaSafeFileWriter::writeWholeFile(path, "the other's"); });
    other.join();
    EXPECT_TRUE(otherWrote);
    EXPECT_EQ(names(dir).size(), 2u);
    ASSERT_TRUE(mine.commit()) << mine.errorString().toStdString();
    EXPECT_EQ(readAll(path), "this thread's");
    EXPECT_EQ(names(dir), std::vector<std::string>{"doc.bin"});
}

// The temporary carries the start of its target's name, at most 64 bytes of it, and never a part
// of a character: a target named in three-byte characters whose 64th byte falls inside one gets a
// temporary named with the characters before it, a name that is still text (as a file manager
// shows it when a killed writer left it), and the next write of that target still finds it.
TEST(NaSafeFileWriter, TheTemporarysNameIsCutBetweenCharacters) {
    QTemporaryDir dir;
    QString name = QStringLiteral("ab");
    for (int i = 0; i < 30; ++i) name += QChar(0x56F3);  // 3 bytes each: byte 64 is inside one
    name += QStringLiteral(".vlm");
    const QString path = dir.filePath(name);
    const QByteArray target = QFile::encodeName(name);
    NaSafeFileWriter w(path);
    ASSERT_TRUE(w.open());
    std::vector<std::string> found = names(dir);
    ASSERT_EQ(found.size(), 1u);
    const std::string temporary = found[0];
    const std::string prefix = "." + target.left(62).toStdString() + ".velmora-";
    EXPECT_EQ(temporary.compare(0, prefix.size(), prefix), 0) << temporary;
    EXPECT_TRUE(naIsTemporaryName(temporary, prefix)) << temporary;
    EXPECT_EQ(QString::fromUtf8(temporary.c_str()).toStdString(), temporary);
    EXPECT_TRUE(naIsWriterTemporaryName(temporary));
    ASSERT_TRUE(w.write(QByteArray("x")) == 1 && w.commit());
    EXPECT_EQ(names(dir), std::vector<std::string>{target.toStdString()});

    // Left by a writer killed long ago: the next write of the target clears it.
    leaveOldFile(dir.filePath(QString::fromStdString(temporary)));
    ASSERT_TRUE(NaSafeFileWriter::writeWholeFile(path, "y"));
    EXPECT_EQ(names(dir), std::vector<std::string>{target.toStdString()});
}
