#include "platform/NaUserFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/NaDiskFailures.h"
#include "support/NaEnvironmentValue.h"

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

std::vector<std::string> names(const QString& folder) {
    return NaDiskFailures::namesIn(QFile::encodeName(folder).toStdString());
}

void writeFile(const QString& path, const char* bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(NaUserFolder, ItIsNamedWithTheUsersIdInTheTemporaryFolder) {
    const QString id = QString::number(::geteuid());
    const struct {
        std::optional<QString> tmp, tmpdir;
        QString expected;
    } cases[] = {
        {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/a/Velmora-") + id},
        {QStringLiteral("/a/"), std::nullopt, QStringLiteral("/a/Velmora-") + id},
        {std::nullopt, QStringLiteral("/b"), QStringLiteral("/b/Velmora-") + id},
        {QString(), QString(), QStringLiteral("/tmp/Velmora-") + id},
        {std::nullopt, std::nullopt, QStringLiteral("/tmp/Velmora-") + id},
    };
    for (const auto& c : cases) {
        NaEnvironmentValue tmp("TMP", c.tmp), tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(NaUserFolder::location(), c.expected);
    }
}

// The folder sits where every user may make names. Only a directory of the user's that nobody else
// may enter is used; whatever else is found at its name, another user's doing or not, is refused
// and left as it was.
TEST(NaUserFolder, OnlyADirectoryOfTheUsersOwnClosedToOthersIsUsed) {
    using State = NaUserFolder::State;
    constexpr uid_t kOther = 65534;
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void(const QString& at, const QString& elsewhere)> plant;
        State state;
    } cases[] = {
        {"nothing: made for the user alone", false, [](const QString&, const QString&) {},
         State::Usable},
        {"the user's own, closed to others", false,
         [](const QString& at, const QString&) { ::mkdir(QFile::encodeName(at).constData(), 0700); },
         State::Usable},
        {"a link to a folder closed to others", false,
         [](const QString& at, const QString& elsewhere) {
             ::mkdir(QFile::encodeName(elsewhere).constData(), 0700);
             QFile::link(elsewhere, at);
         },
         State::NotAFolder},
        {"a file", false, [](const QString& at, const QString&) { writeFile(at, "x"); },
         State::NotAFolder},
        {"the user's own, open to all", false,
         [](const QString& at, const QString&) {
             ::mkdir(QFile::encodeName(at).constData(), 0700);
             ::chmod(QFile::encodeName(at).constData(), 0777);
         },
         State::OpenToOthers},
        {"the user's own, the group may enter", false,
         [](const QString& at, const QString&) { ::mkdir(QFile::encodeName(at).constData(), 0710); },
         State::OpenToOthers},
        {"another user's, closed", true,
         [](const QString& at, const QString&) {
             ::mkdir(QFile::encodeName(at).constData(), 0700);
             (void)::chown(QFile::encodeName(at).constData(), kOther, kOther);
         },
         State::OtherOwner},
        {"another user's, open to all", true,
         [](const QString& at, const QString&) {
             ::mkdir(QFile::encodeName(at).constData(), 0700);
             ::chmod(QFile::encodeName(at).constData(), 0777);
             (void)::chown(QFile::encodeName(at).constData(), kOther, kOther);
         },
         State::OtherOwner},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root) continue;  // only root can make another user's folder
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        NaEnvironmentValue env("TMP", tmp.path());
        const QString at = NaUserFolder::location();
        c.plant(at, tmp.filePath(QStringLiteral("elsewhere")));
        const mode_t before = modeOf(at);
        const std::vector<std::string> inside = names(at);

        NaUserFolder::State state = State::Missing;
        const QString folder = NaUserFolder::prepare(&state);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(NaUserFolder::check(at, ::geteuid()), c.state);
        if (c.state == State::Usable) {
            EXPECT_EQ(folder, at);
            EXPECT_EQ(modeOf(at), mode_t(S_IFDIR | 0700));
        } else {
            EXPECT_TRUE(folder.isEmpty());
            EXPECT_EQ(modeOf(at), before) << "what was there stays as it was";
            EXPECT_EQ(names(at), inside);
        }
    }
    // A temporary folder that is missing is made with it.
    QTemporaryDir tmp;
    NaEnvironmentValue env("TMP", tmp.filePath(QStringLiteral("not/yet")));
    EXPECT_EQ(NaUserFolder::prepare(), NaUserFolder::location());
    EXPECT_TRUE(QFileInfo(NaUserFolder::location()).isDir());
}

// At start-up the program clears what ended runs left in the user's folder, but only while no
// other run holds the folder: a running program's files are never taken.
TEST(NaUserFolder, LeftoversGoAtAStartWhenNoOtherRunHoldsTheFolder) {
    QTemporaryDir tmp;
    NaEnvironmentValue env("TMP", tmp.path());
    const QString folder = NaUserFolder::prepare();
    ASSERT_FALSE(folder.isEmpty());
    const QStringList prefixes = {QStringLiteral("velmora-copy-"), QStringLiteral(".velmora-copy-")};
    const std::vector<std::string> leftovers = {
        ".velmora-copy-a1B2c3.vlm.velmora-0123456789abcdef.tmp", "velmora-copy-a1B2c3.vlm"};
    auto leave = [&] {
        for (const std::string& name : leftovers)
            writeFile(folder + QLatin1Char('/') + QString::fromStdString(name), "left");
    };
    // Not leftovers: a copy, a file of a similar name, a folder of a leftover's name.
    writeFile(folder + QStringLiteral("/無題~1.vlm"), "copy");
    writeFile(folder + QStringLiteral("/my-velmora-copy-a.vlm"), "mine");
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("velmora-copy-folder")));
    const std::vector<std::string> kept = {".velmora-instances.lock", "my-velmora-copy-a.vlm",
                                           "velmora-copy-folder", "無題~1.vlm"};
    leave();
    {
        NaUserFolderClaim first(prefixes);
        EXPECT_TRUE(first.held());
        EXPECT_EQ(first.removed(), leftovers.size());
        EXPECT_EQ(names(folder), kept);

        // While the first runs, a second start leaves its files alone.
        leave();
        NaUserFolderClaim second(prefixes);
        EXPECT_TRUE(second.held());
        EXPECT_EQ(second.removed(), 0u);
        std::vector<std::string> all = kept;
        all.insert(all.end(), leftovers.begin(), leftovers.end());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(names(folder), all);
    }
    NaUserFolderClaim third(prefixes);
    EXPECT_EQ(third.removed(), leftovers.size());
    EXPECT_EQ(names(folder), kept);
    // No folder of the user's own: nothing is held, nothing removed.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(tmp.path(), folder));
    NaUserFolderClaim none(prefixes);
    EXPECT_FALSE(none.held());
}
