// コピー and 貼り付け go through a file in the user's own folder. Where that file cannot be written
// (a full disk, no free inodes) or the folder cannot be made (a read-only temporary folder), they
// say what failed and why, as auto-save does, and change nothing: the clipboard keeps what it held,
// the document its figures, and no file is left behind. The disks are small tmpfs mounts, which
// needs root (CI runs as root).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include "NativeTestSupport.h"
#include "app/CTalvixApp.h"
#include "figures/NaAppSession.h"
#include "fileio/ui/NaNativeFileCommands.h"
#include "platform/NaUserFolder.h"
#include "support/NaDiskFailures.h"
#include "support/NaEnvironmentValue.h"

using namespace nt;

namespace clipboard_failures {

// A tmpfs with `options` mounted on a new folder while it lives, read-only when asked.
class Tmpfs {
public:
    Tmpfs(const std::string& options, bool readOnly) {
        char pattern[] = "/tmp/velmora_clip_XXXXXX";
        if (!::mkdtemp(pattern)) return;
        path_ = pattern;
        mounted_ =
            ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (mounted_ && readOnly)
            mounted_ = ::mount(nullptr, path_.c_str(), nullptr,
                               MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~Tmpfs() {
        ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool mounted() const { return mounted_; }
    QString path() const { return QString::fromStdString(path_); }

    // Uses up the file system: its space (one file as large as it will grow) or its inodes
    // (empty files until no more can be made).
    void fillSpace() const {
        const int fd = ::open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string chunk(4096, 'f');
        while (fd >= 0 && ::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        if (fd >= 0) ::close(fd);
    }
    void fillInodes() const {
        for (int i = 0; i < 100000; ++i) {
            const int fd = ::open((path_ + "/i" + std::to_string(i)).c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) return;
            ::close(fd);
        }
    }

private:
    std::string path_;
    bool mounted_ = false;
};

QByteArray clipboardPayload() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QLatin1String(NaNativeFileCommands::kClipboardType)) : QByteArray();
}

void pasteWithItsDialog(NaAppSession& s) {
    NaAppSession::onNextDialog(
        [](QDialog* d) { EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK"))); });
    ASSERT_TRUE(s.clickMenu({"編集", "貼り付け"}));
    NaAppSession::settle();
}

// The user's folder on a disk that is full, or that has no inode left: the copy that cannot be
// written says so and why, the clipboard keeps the figures copied before (a paste would bring
// them, not the ones the user meant), and a paste that cannot write its file says so too.
TEST(ClipboardWriteFailures, CopyAndPasteOnAFullFolderSaySoAndChangeNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const struct {
        const char* what;
        const char* options;
        void (Tmpfs::*exhaust)() const;
    } cases[] = {
        {"no space left", "size=2m", &Tmpfs::fillSpace},
        {"no inode left", "size=8m,nr_inodes=64", &Tmpfs::fillInodes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tmpfs disk(c.options, false);
        ASSERT_TRUE(disk.mounted()) << "cannot mount a tmpfs";
        const NaEnvironmentValue env("TMP", disk.path());
        NaAppSession s;
        ASSERT_TRUE(s.started());
        CTalvixDoc& doc = s.document();
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), doc.m_materials[0]));
        doc.m_figures.push_back(cubeMesh(doc.m_materials[0], 5));
        doc.m_sceneChanged = true;
        s.manager()->redrawViews(0);
        ASSERT_TRUE(NaAppSession::settleUntil([&doc] { return !doc.m_sceneChanged; }));
        ASSERT_TRUE(s.clickMenu({"編集", "すべて選択"}));
        ASSERT_TRUE(s.clickMenu({"編集", "コピー"}));
        const QByteArray copied = clipboardPayload();
        ASSERT_FALSE(copied.isEmpty());
        const QString folder = NaUserFolder::location();
        const std::vector<std::string> before =
            NaDiskFailures::namesIn(QFile::encodeName(folder).toStdString());

        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(4, 5, 6), doc.m_materials[0]));
        doc.m_sceneChanged = true;
        s.manager()->redrawViews(0);
        ASSERT_TRUE(NaAppSession::settleUntil([&doc] { return !doc.m_sceneChanged; }));
        ASSERT_TRUE(s.clickMenu({"編集", "すべて選択"}));
        (disk.*c.exhaust)();
        s.messages.clear();
        ASSERT_TRUE(s.clickMenu({"編集", "コピー"}));
        ASSERT_EQ(s.messages.size(), 1) << "the copy that failed is told";
        const QStringList lines = s.messages[0].split(QLatin1Char('\n'));
        EXPECT_EQ(lines[0], QStringLiteral("ディスク容量が足りません。"));
        ASSERT_EQ(lines.size(), 2) << s.messages[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(folder)) << "what could not be written";
        EXPECT_EQ(clipboardPayload(), copied) << "the clipboard keeps the figures copied before";

        s.messages.clear();
        pasteWithItsDialog(s);
        ASSERT_EQ(s.messages.size(), 1) << "the paste that failed is told";
        EXPECT_TRUE(
            s.messages[0].startsWith(QStringLiteral("ディスク容量が足りません。\n") + folder))
            << s.messages[0].toStdString();
        EXPECT_EQ(doc.m_figures.size(), 3u);
        EXPECT_EQ(NaDiskFailures::namesIn(QFile::encodeName(folder).toStdString()), before)
            << "nothing left behind";
        doc.m_modified = false;
    }
}

// A temporary folder on a read-only file system: copy, paste and auto-save cannot have the user's
// folder, and their messages name the read-only file system as the reason; auto-save says it once.
TEST(ClipboardWriteFailures, AReadOnlyTemporaryFolderIsNamedAsTheReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    Tmpfs disk("size=1m", true);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a read-only tmpfs";
    const NaEnvironmentValue env("TMP", disk.path());
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), doc.m_materials[0]));
    doc.m_sceneChanged = true;
    s.manager()->redrawViews(0);
    ASSERT_TRUE(NaAppSession::settleUntil([&doc] { return !doc.m_sceneChanged; }));
    const QString own = NaUserFolder::location();
    const QString readOnly = qt_error_string(EROFS);

    ASSERT_TRUE(s.clickMenu({"編集", "すべて選択"}));
    ASSERT_TRUE(s.clickMenu({"編集", "コピー"}));
    // Figures of another program on the clipboard (a count and that many bytes).
    auto* data = new QMimeData;
    data->setData(QLatin1String(NaNativeFileCommands::kClipboardType),
                  QByteArray("\x05\x00\x00\x00hello", 9));
    QGuiApplication::clipboard()->setMimeData(data);
    pasteWithItsDialog(s);
    EXPECT_EQ(
        s.messages,
        (QStringList{
            QStringLiteral("一時ファイル用のフォルダ %1 が使用できないため、コピーできません。\n%2")
                .arg(own, readOnly),
            QStringLiteral(
                "一時ファイル用のフォルダ %1 が使用できないため、貼り付けできません。\n%2")
                .arg(own, readOnly)}));

    QStringList statusTexts;
    CTalvixApp* app = CTalvixApp::instance();
    app->SetAutoSaveInterval(1);
    app->SetAutoSaveFileCount(1);
    app->applyToOwners();
    app->SetAutoSave(true);
    QObject statusListener;  // ends the connection before the list goes
    QObject::connect(s.frame()->statusBar(), &QStatusBar::messageChanged, &statusListener,
                     [&statusTexts](const QString& t) { statusTexts.append(t); });
    doc.m_modified = true;
    for (int tick = 0; tick < 3; ++tick) s.frame()->OnAutoSaveTimer();
    const QStringList told = statusTexts.filter(QStringLiteral("自動保存用のフォルダ"));
    EXPECT_EQ(told,
              QStringList{QStringLiteral(
                              "自動保存用のフォルダ %1 が使用できないため、自動保存できません。 %2")
                              .arg(own, readOnly)});
    app->SetAutoSave(false);
    doc.m_modified = false;
}

}  // namespace clipboard_failures
