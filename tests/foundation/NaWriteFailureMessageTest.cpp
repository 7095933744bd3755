#include "foundation/NaWriteFailureMessage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/NaSafeFileWriter.h"
#include "support/NaDiskFailures.h"

// The message a user reads is decided by what happened to the file, at whichever step; its second
// line names the file and gives the system's reason.
TEST(NaWriteFailureMessage, SaysWhetherTheFileCouldNotBeMadeTheDiskRanOutOrWritingFailed) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("gone")));
    struct Case {
        const char* what;
        QString path;
        rlim_t sizeLimit;
        std::function<void()> beforeCommit;  // what happens while the file is written
        std::wstring message;                // the first line
        int reason;                          // the system's, on the second line with the file
    } cases[] = {
        {"missing folder",
         dir.filePath(QStringLiteral("no/such/x.bin")),
         RLIM_INFINITY,
         {},
         L"ファイルが書き込みモードで開けません。",
         ENOENT},
        {"target is a folder",
         dir.filePath(QStringLiteral("folder")),
         RLIM_INFINITY,
         {},
         L"ファイルが書き込みモードで開けません。",
         EISDIR},
        {"file-size limit",
         dir.filePath(QStringLiteral("big.bin")),
         10,
         {},
         L"ディスク容量が足りません。",
         EFBIG},
        // The folder is taken away under the writer: the finished file has nowhere to go.
        {"folder removed while writing", dir.filePath(QStringLiteral("gone/x.bin")), RLIM_INFINITY,
         [&dir] { QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively(); },
         L"ファイルの書き込み中にエラーが発生しました。", ENOENT},
    };
    for (const Case& c : cases) {
        NaSafeFileWriter file(c.path);
        bool done;
        {
            NaDiskFailures::FileSizeLimit limit(c.sizeLimit);
            done = file.open() && file.write(QByteArray(100, 'x')) == 100;
        }
        if (done && c.beforeCommit) c.beforeCommit();
        done = done && file.commit();
        ASSERT_FALSE(done) << c.what;
        EXPECT_EQ(naWriteFailureMessage(file),
                  c.message + L"\n" + c.path.toStdWString() + L": " +
                      QString::fromLocal8Bit(std::strerror(c.reason)).toStdWString())
            << c.what;
    }
}

// A writer that keeps only the errno value of its failure and whether it made its file gets the
// same words: a full disk above all, then a file that could not be made, then any other failure;
// then the file it names and the system's reason, where the failure was the file's.
TEST(NaWriteFailureMessage, FromTheErrorNumberOfAWriterOfItsOwn) {
    const std::wstring file = L"/home/a/plan.vlm";
    const struct {
        int error;
        bool fileMade;
        std::wstring message;
    } cases[] = {
        {ENOSPC, true, L"ディスク容量が足りません。"},
        {EDQUOT, true, L"ディスク容量が足りません。"},
        {EFBIG, true, L"ディスク容量が足りません。"},
        {ENOSPC, false, L"ディスク容量が足りません。"},  // no room for the file itself
        {ENOENT, false, L"ファイルが書き込みモードで開けません。"},
        {EISDIR, false, L"ファイルが書き込みモードで開けません。"},
        {EACCES, false, L"ファイルが書き込みモードで開けません。"},
        {EIO, true, L"ファイルの書き込み中にエラーが発生しました。"},
        {0, true, L"ファイルの書き込み中にエラーが発生しました。"},  // not the file's fault
    };
    for (const auto& c : cases) {
        const std::wstring reason =
            c.error == 0 ? std::wstring()
                         : L"\n" + QString::fromLocal8Bit(std::strerror(c.error)).toStdWString();
        EXPECT_EQ(naWriteFailureMessage(c.error, c.fileMade, file),
                  c.error == 0 ? c.message : c.message + L"\n" + file + L": " + reason.substr(1))
            << c.error;
        // Without a file, the reason alone.
        EXPECT_EQ(naWriteFailureMessage(c.error, c.fileMade), c.message + reason) << c.error;
    }
}
