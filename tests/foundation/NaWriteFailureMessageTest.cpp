#include "foundation/NaWriteFailureMessage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include "platform/NaSafeFileWriter.h"
#include "support/NaDiskFailures.h"

// The message a user reads is decided by what happened to the file, at whichever step.
TEST(NaWriteFailureMessage, SaysWhetherTheFileCouldNotBeMadeTheDiskRanOutOrWritingFailed) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("gone")));
    struct Case {
        const char* what;
        QString path;
        rlim_t sizeLimit;
        std::function<void()> beforeCommit;  // what happens while the file is written
        std::wstring message;                // the first line; a second gives the system's reason
        bool withReason = false;
    } cases[] = {
        {"missing folder",
         dir.filePath(QStringLiteral("no/such/x.bin")),
         RLIM_INFINITY,
         {},
         L"ファイルが書き込みモードで開けません。"},
        {"target is a folder",
         dir.filePath(QStringLiteral("folder")),
         RLIM_INFINITY,
         {},
         L"ファイルが書き込みモードで開けません。"},
        {"file-size limit",
         dir.filePath(QStringLiteral("big.bin")),
         10,
         {},
         L"ディスク容量が足りません。"},
        // The folder is taken away under the writer: the finished file has nowhere to go.
        {"folder removed while writing", dir.filePath(QStringLiteral("gone/x.bin")), RLIM_INFINITY,
         [&dir] { QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively(); },
         L"ファイルの書き込み中にエラーが発生しました。", true},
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
        const std::wstring message = naWriteFailureMessage(file);
        const size_t lineEnd = message.find(L'\n');
        EXPECT_EQ(message.substr(0, lineEnd), c.message) << c.what;
        EXPECT_EQ(lineEnd != std::wstring::npos && lineEnd + 1 < message.size(), c.withReason)
            << c.what;
    }
}

// A writer that keeps only the errno value of its failure and whether it made its file gets the
// same words: a full disk above all, then a file that could not be made, then any other failure
// with the system's reason when there is one.
TEST(NaWriteFailureMessage, FromTheErrorNumberOfAWriterOfItsOwn) {
    const struct {
        int error;
        bool fileMade;
        std::wstring message;
        bool withReason;
    } cases[] = {
        {ENOSPC, true, L"ディスク容量が足りません。", false},
        {EDQUOT, true, L"ディスク容量が足りません。", false},
        {EFBIG, true, L"ディスク容量が足りません。", false},
        {ENOSPC, false, L"ディスク容量が足りません。", false},  // no room for the file itself
        {ENOENT, false, L"ファイルが書き込みモードで開けません。", false},
        {EISDIR, false, L"ファイルが書き込みモードで開けません。", false},
        {EIO, true, L"ファイルの書き込み中にエラーが発生しました。", true},
        {0, true, L"ファイルの書き込み中にエラーが発生しました。", false},  // not the file's fault
    };
    for (const auto& c : cases) {
        const std::wstring message = naWriteFailureMessage(c.error, c.fileMade);
        const size_t lineEnd = message.find(L'\n');
        EXPECT_EQ(message.substr(0, lineEnd), c.message) << c.error;
        EXPECT_EQ(lineEnd != std::wstring::npos && lineEnd + 1 < message.size(), c.withReason)
            << c.error;
    }
}
