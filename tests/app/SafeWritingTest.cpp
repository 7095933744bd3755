// Every writer of the system against the ways writing fails on users' machines: the previous file
// stays byte for byte, the caller hears of the failure, and no temporary file is left behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>

#include "app/NaAppSettings.h"
#include "app/NaSettingsFile.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"
#include "platform/NaSafeFileWriter.h"
#include "support/NaDiskFailures.h"

using NaDiskFailures::namesIn;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// 400 x 400 of noise: large enough that every codec writes in many pieces, and that the last
// ones are still pending when the encoder finishes.
NaBmp noisyPicture() {
    NaBmp bmp(400, 400);
    std::mt19937 rng(7);
    for (uint32_t y = 0; y < 400; ++y)
        for (uint32_t x = 0; x < 400; ++x)
            bmp.setPixel(int(rng() & 0xFF), int(rng() & 0xFF), int((x + y) & 0xFF), x, y);
    return bmp;
}

struct Writer {
    const char* name;
    const char* extension;
    // true when the writer reports success; `message` receives what it reports otherwise.
    std::function<bool(const std::string& path, std::wstring& message)> write;
};

std::vector<Writer> writers() {
    static const NaBmp picture = noisyPicture();
    auto image = [](bool grey) {
        return [grey](const std::string& path, std::wstring& message) {
            try {
                writeImageFile(picture, QString::fromStdString(path).toStdWString(), grey);
                return true;
            } catch (const NaException<int>& e) {
                e.getMessage(message);
                return false;
            }
        };
    };
    auto settings = [](const std::string& path, std::wstring& message) {
        NaAppSettings s;
        s.resetToDefaults(4);
        const bool ok = NaSettingsFile::save(QString::fromStdString(path), s);
        if (!ok) message = L"false";
        return ok;
    };
    return {
        {"BMP", ".bmp", image(false)},  {"grey BMP", ".bmp", image(true)},
        {"PNG", ".png", image(false)},  {"JPEG", ".jpg", image(false)},
        {"GIF", ".gif", image(false)},  {"TIFF", ".tif", image(false)},
        {"settings", ".xml", settings},
    };
}

// The message each writer gives for a failure of `target`: the settings writer only says that it
// failed; the image writers say whether the disk ran out or the file could not be made at all,
// then name the file and the system's reason.
bool isFailureMessage(const std::wstring& message, const Writer& w, bool diskFull,
                      const std::string& target) {
    if (std::string(w.name) == "settings") return message == L"false";
    const std::wstring first =
        diskFull ? L"ディスク容量が足りません。" : L"ファイルが書き込みモードで開けません。";
    return message.starts_with(first + L"\n" + QString::fromStdString(target).toStdWString() +
                               L": ");
}

}  // namespace

TEST(SafeWriting, EveryWriterFailsCleanlyAtEveryStage) {
    QTemporaryDir root;
    const std::string base = root.path().toStdString();
    const std::string oldBytes = "the previous file, which must survive";
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        // The full size of this writer's file, from a write that may succeed.
        const std::string probe = base + "/probe" + w.extension;
        std::wstring message;
        ASSERT_TRUE(w.write(probe, message));
        const size_t fullSize = readAll(probe).size();
        ASSERT_GT(fullSize, 100u);
        std::remove(probe.c_str());

        struct Stage {
            const char* what;
            rlim_t limit;  // bytes a file may hold; RLIM_INFINITY: no limit
            bool lockFolder;
            bool targetIsFolder;
            bool longName;
        } stages[] = {
            {"no space at all", 0, false, false, false},
            {"no space halfway", rlim_t(fullSize / 2), false, false, false},
            {"no space for the last byte", rlim_t(fullSize - 1), false, false, false},
            {"read-only folder", RLIM_INFINITY, true, false, false},
            {"target is a folder", RLIM_INFINITY, false, true, false},
            {"name too long", RLIM_INFINITY, false, false, true},
        };
        for (const Stage& st : stages) {
            SCOPED_TRACE(st.what);
            const std::string folder = base + "/" + w.name + "-" + st.what;
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
            const std::string name = st.longName ? std::string(300, 'n') + w.extension
                                                 : std::string("out") + w.extension;
            const std::string target = folder + "/" + name;
            if (st.targetIsFolder)
                ASSERT_TRUE(QDir().mkpath(QString::fromStdString(target)));
            else if (!st.longName)
                writeAll(target, oldBytes);
            if (st.lockFolder) ::chmod(folder.c_str(), 0555);

            bool ok;
            message.clear();
            {
                // Nothing may print while the limit holds: the output could be a file too.
                NaDiskFailures::FileSizeLimit limit(st.limit);
                NaDiskFailures::NoPermissionOverride asUser;
                ok = w.write(target, message);
            }
            ::chmod(folder.c_str(), 0755);

            EXPECT_FALSE(ok);
            EXPECT_TRUE(isFailureMessage(message, w, st.limit != RLIM_INFINITY, target))
                << QString::fromStdWString(message).toStdString();
            if (st.targetIsFolder) {
                EXPECT_TRUE(QFileInfo(QString::fromStdString(target)).isDir());
                EXPECT_TRUE(namesIn(target).empty());
                EXPECT_EQ(namesIn(folder), std::vector<std::string>{name});
            } else if (st.longName) {
                EXPECT_TRUE(namesIn(folder).empty());
            } else {
                EXPECT_EQ(readAll(target), oldBytes);
                EXPECT_EQ(namesIn(folder), std::vector<std::string>{name});
            }
        }
    }
}

TEST(SafeWriting, EveryWriterOnAFullSmallFileSystem) {
    // A real full disk, where the test may mount one: completely full, and full but for the
    // last page of each file.
    NaDiskFailures::SmallTmpfs disk(2 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no permission to mount a tmpfs; the file-size limit covers a full disk";
    const std::string oldBytes(3000, 'o');
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const std::string target = disk.path() + "/out" + w.extension;
        std::wstring message;
        ASSERT_TRUE(w.write(target, message));
        const size_t fullSize = readAll(target).size();
        for (size_t leave : {size_t(0), fullSize > 4096 ? fullSize - 4096 : size_t(0)}) {
            SCOPED_TRACE(leave);
            writeAll(target, oldBytes);
            disk.fill("filler", leave);
            message.clear();
            EXPECT_FALSE(w.write(target, message));
            EXPECT_TRUE(isFailureMessage(message, w, true, target))
                << QString::fromStdWString(message).toStdString();
            EXPECT_EQ(readAll(target), oldBytes);
            EXPECT_EQ(namesIn(disk.path()),
                      (std::vector<std::string>{"filler", "out" + std::string(w.extension)}));
            std::remove((disk.path() + "/filler").c_str());
        }
        std::remove(target.c_str());
    }
}

TEST(SafeWriting, TheSettingsWriterClearsWhatKilledWritersLeftInTheSettingsFolder) {
    // The user's configuration folder, where a killed settings write would otherwise leave its
    // temporary for good.
    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("settings.xml"));
    NaAppSettings s;
    s.resetToDefaults(4);
    ASSERT_TRUE(NaSettingsFile::save(path, s));
    // What a writer killed an hour ago left: no lock, open nowhere.
    const std::string deadName = ".settings.xml.velmora-00000000c0ffee00.tmp";
    const std::string dead = config.filePath(QString::fromStdString(deadName)).toStdString();
    writeAll(dead, "half a settings file");
    timespec old[2];
    clock_gettime(CLOCK_REALTIME, &old[0]);
    old[0].tv_sec -= 3600;
    old[1] = old[0];
    ASSERT_EQ(utimensat(AT_FDCWD, dead.c_str(), old, 0), 0);
    // A write of the same file still at work, as another window's would be.
    NaSafeFileWriter live(path);
    ASSERT_TRUE(live.open());

    ASSERT_TRUE(NaSettingsFile::save(path, s));
    const std::vector<std::string> left = namesIn(config.path().toStdString());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(std::count(left.begin(), left.end(), deadName), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), "settings.xml"), 1);
    live.cancelWriting();
    EXPECT_EQ(namesIn(config.path().toStdString()), std::vector<std::string>{"settings.xml"});
}
