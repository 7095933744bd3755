#include "platform/NaSafeFileWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fstream>
#include <sys/stat.h>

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
