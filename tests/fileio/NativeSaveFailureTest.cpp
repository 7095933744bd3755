// A save that cannot complete tells the user what happened, in the words every writer of the
// program uses, and leaves the file it would have replaced as it was, with no temporary beside it.
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <sys/stat.h>

#include "NativeTestSupport.h"
#include "fileio/ui/NaNativeFormat.h"
#include "support/NaDiskFailures.h"

using namespace nt;

namespace {

const QString kDiskFull = QStringLiteral("ディスク容量が足りません。");
const QString kCannotMakeFile = QStringLiteral("ファイルが書き込みモードで開けません。");

// A document whose file is some tens of kilobytes.
void fillDocument(CTalvixDoc& doc) {
    doc.m_figures.push_back(bumpyGrid(60, doc.m_materials[0]));
    doc.m_figures.push_back(cubeMesh(doc.m_materials[0], 10));
}

bool saveDocument(CTalvixDoc& doc, const std::wstring& path, QString& error) {
    return NaNativeFormat::instance().write(doc, QString::fromStdWString(path), error);
}

bool saveFigures(CTalvixDoc& doc, const std::wstring& path, QString& error) {
    return NaNativeFormat::writeFigures(doc, doc.m_figures, path, error);
}

}  // namespace

TEST(NativeSaveFailure, TheMessageSaysWhatHappenedAndTheFileThereStays) {
    CTalvixDoc doc;
    fillDocument(doc);
    Folder folder;
    QString error;
    ASSERT_TRUE(saveDocument(doc, folder.file("probe.vlm"), error)) << error.toStdString();
    const rlim_t fullSize = readAll(folder.file("probe.vlm")).size();
    ASSERT_GT(fullSize, 4096u);
    ASSERT_TRUE(QFile::remove(QString::fromStdWString(folder.file("probe.vlm"))));
    ASSERT_TRUE(QDir(folder.dir.path()).mkpath(QStringLiteral("folder")));
    // Two links that lead to each other: there is no file to replace, and neither link may be.
    ASSERT_TRUE(QDir(folder.dir.path()).mkpath(QStringLiteral("loop")));
    const QString loopA = QString::fromStdWString(folder.file("loop/a.vlm"));
    const QString loopB = QString::fromStdWString(folder.file("loop/b.vlm"));
    ASSERT_TRUE(QFile::link(loopB, loopA) && QFile::link(loopA, loopB));
    // A name one byte longer than a file system holds: refused before a byte is written.
    const std::string tooLong = std::string(252, 'n') + ".vlm";
    const Bytes previous = {'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    // The user's own file, made read-only: the save is refused as an open for writing would be.
    writeAll(folder.file("read-only.vlm"), previous);
    ASSERT_EQ(::chmod(QFile::encodeName(QString::fromStdWString(folder.file("read-only.vlm")))
                          .constData(),
                      0444),
              0);
    const struct {
        const char* what;
        const char* name;
        bool (*write)(CTalvixDoc&, const std::wstring&, QString&);
        rlim_t sizeLimit;  // bytes a file may hold while the save runs
        QString message;
        int reason;  // the system's, named on the second line with the file
    } cases[] = {
        {"file-size limit", "doc.vlm", saveDocument, 64, kDiskFull, EFBIG},
        {"file-size limit halfway", "doc.vlm", saveDocument, fullSize / 2, kDiskFull, EFBIG},
        {"file-size limit, figures", "parts.vlm", saveFigures, 64, kDiskFull, EFBIG},
        {"missing folder", "no/such/doc.vlm", saveDocument, RLIM_INFINITY, kCannotMakeFile,
         ENOENT},
        {"target is a folder", "folder", saveDocument, RLIM_INFINITY, kCannotMakeFile, EISDIR},
        {"missing folder, figures", "no/such/parts.vlm", saveFigures, RLIM_INFINITY,
         kCannotMakeFile, ENOENT},
        {"link loop", "loop/a.vlm", saveDocument, RLIM_INFINITY, kCannotMakeFile, ELOOP},
        {"link loop, figures", "loop/b.vlm", saveFigures, RLIM_INFINITY, kCannotMakeFile, ELOOP},
        {"name too long", tooLong.c_str(), saveDocument, RLIM_INFINITY, kCannotMakeFile,
         ENAMETOOLONG},
        {"name too long, figures", tooLong.c_str(), saveFigures, RLIM_INFINITY, kCannotMakeFile,
         ENAMETOOLONG},
        {"read-only file", "read-only.vlm", saveDocument, RLIM_INFINITY, kCannotMakeFile, EACCES},
        {"read-only file, figures", "read-only.vlm", saveFigures, RLIM_INFINITY, kCannotMakeFile,
         EACCES},
    };
    writeAll(folder.file("doc.vlm"), previous);
    writeAll(folder.file("parts.vlm"), previous);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        bool saved;
        {
            // Root too is refused a file that is not writable, as any user is.
            NaDiskFailures::NoPermissionOverride asAUser;
            NaDiskFailures::FileSizeLimit limit(c.sizeLimit);
            saved = c.write(doc, folder.file(c.name), error);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, c.message + QLatin1Char('\n') + QString::fromStdWString(folder.file(c.name)) +
                             QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(c.reason)));
        EXPECT_EQ(readAll(folder.file("doc.vlm")), previous);
        EXPECT_EQ(readAll(folder.file("parts.vlm")), previous);
        EXPECT_EQ(readAll(folder.file("read-only.vlm")), previous);
        EXPECT_EQ(NaDiskFailures::namesIn(folder.dir.path().toStdString()),
                  (std::vector<std::string>{"doc.vlm", "folder", "loop", "parts.vlm",
                                            "read-only.vlm"}));
        EXPECT_EQ(NaDiskFailures::namesIn(folder.dir.path().toStdString() + "/loop"),
                  (std::vector<std::string>{"a.vlm", "b.vlm"}));
        EXPECT_TRUE(QFileInfo(loopA).isSymLink() && QFileInfo(loopB).isSymLink());
    }
    // With room again the same save goes through.
    EXPECT_TRUE(saveDocument(doc, folder.file("doc.vlm"), error)) << error.toStdString();
}

TEST(NativeSaveFailure, OnAFullDiskTheSaveSaysSoAndKeepsTheSavedFile) {
    NaDiskFailures::SmallTmpfs disk(2 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no permission to mount a tmpfs; the file-size limit covers a full disk";
    CTalvixDoc doc;
    fillDocument(doc);
    const std::wstring path = QString::fromStdString(disk.path() + "/doc.vlm").toStdWString();
    QString error;
    ASSERT_TRUE(saveDocument(doc, path, error)) << error.toStdString();
    const Bytes saved = readAll(path);
    ASSERT_GT(saved.size(), 3u * 4096);
    doc.m_figures.push_back(cubeMesh(doc.m_materials[0], 20));
    // Full to the last page, and full but for less than the new file needs.
    for (size_t leave : {size_t(0), saved.size() - 2 * 4096}) {
        SCOPED_TRACE(leave);
        disk.fill("filler", leave);
        error.clear();
        EXPECT_FALSE(saveDocument(doc, path, error));
        EXPECT_EQ(error, kDiskFull + QLatin1Char('\n') + QString::fromStdWString(path) +
                             QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOSPC)))
            << error.toStdString();
        EXPECT_EQ(readAll(path), saved);
        EXPECT_EQ(NaDiskFailures::namesIn(disk.path()),
                  (std::vector<std::string>{"doc.vlm", "filler"}));
        std::remove((disk.path() + "/filler").c_str());
    }
    EXPECT_TRUE(saveDocument(doc, path, error)) << error.toStdString();
}
