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

// Where others could rename what a folder on the way holds (a folder that everyone may write
// without the sticky bit, or another user's), they could swap the user's folder for a link
// between two uses of its path: the folder is refused there and nothing is made.
TEST(NaUserFolder, AFolderOnTheWayThatOthersCanChangeIsRefused) {
    using State = NaUserFolder::State;
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;  // of the folder holding the user's folder; 0 for the test's user
        bool throughLink;
        bool inside;  // the temporary folder is the user's own, inside that folder
        State state;
    } cases[] = {
        {"writable by all, no sticky bit", 0777, 0, false, false, State::ExposedPlace},
        {"writable by its group, no sticky bit", 0775, 0, false, false, State::ExposedPlace},
        {"reached through a link", 0777, 0, true, false, State::ExposedPlace},
        {"the user's own inside it, reached through a link", 0777, 0, true, true,
         State::ExposedPlace},
        {"writable by all, sticky", 01777, 0, false, false, State::Usable},
        {"the user's own", 0755, 0, false, false, State::Usable},
        {"another user's", 0755, 65534, false, false, State::ExposedPlace},
    };
    for (const auto& c : cases) {
        if (c.owner != 0 && !root) continue;  // only root can make another user's folder
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const QString shared = tmp.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkdir(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), c.mode), 0);
        if (c.owner != 0) {
            ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), c.owner, 0), 0);
        }
        QString temporary = shared;
        if (c.inside) {
            temporary = shared + QStringLiteral("/inside");
            ASSERT_EQ(::mkdir(QFile::encodeName(temporary).constData(), 0755), 0);
        }
        if (c.throughLink) {
            const QString link = tmp.filePath(QStringLiteral("link"));
            ASSERT_TRUE(QFile::link(temporary, link));
            temporary = link;
        }
        NaEnvironmentValue env("TMP", temporary);
        NaUserFolder::State state = State::Missing;
        const QString folder = NaUserFolder::prepare(&state);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(folder.isEmpty(), c.state != State::Usable);
        NaUserFolderClaim claim({QStringLiteral("velmora-copy-")});
        EXPECT_EQ(claim.held(), c.state == State::Usable);
        if (c.state != State::Usable) {
            EXPECT_EQ(names(temporary), std::vector<std::string>{}) << "nothing made";
        }
    }
}

// Only the clipboard's documents ("velmora-copy-" and six letters or digits, ".vlm") and their
// writer's temporaries are leftovers: auto-save copies of a document whose name begins the same
// way are the user's work and stay (the writer's temporaries of such a copy go, as a dead
// writer's temporaries of any file there do).
TEST(NaUserFolder, OnlyTheClipboardsOwnNamesAreLeftovers) {
    QTemporaryDir tmp;
    NaEnvironmentValue env("TMP", tmp.path());
    const QString folder = NaUserFolder::prepare();
    ASSERT_FALSE(folder.isEmpty());
    const struct {
        const char* name;
        bool leftover;
    } cases[] = {
        {"velmora-copy-a1B2c3.vlm", true},
        {"velmora-paste-ZZ9zz9.vlm", true},
        {".velmora-paste-ZZ9zz9.vlm.velmora-0123456789abcdef.tmp", true},
        {"velmora-copy-plan~1.vlm", false},
        {"velmora-copy-plan12~1.vlm", false},
        {".velmora-copy-plan~1.vlm.velmora-0123456789abcdef.tmp", true},
        {"velmora-copy-a1B2c3.vlm.bak", false},
        {"velmora-copy-a1B2.vlm", false},
        {"velmora-copy-a1B2c3d.vlm", false},
        {".velmora-copy-a1B2c3.vlm.velmora-0123.tmp", false},
    };
    std::vector<std::string> kept = {NaUserFolder::kInstancesLock};
    for (const auto& c : cases) {
        writeFile(folder + QLatin1Char('/') + QString::fromLatin1(c.name), "x");
        if (!c.leftover) kept.push_back(c.name);
    }
    std::sort(kept.begin(), kept.end());
    NaUserFolderClaim claim({QStringLiteral("velmora-copy-"), QStringLiteral("velmora-paste-")});
    EXPECT_EQ(names(folder), kept);
}

// An instance that started while its folder could not be used claims the folder when it first
// puts a file there: the next instance to start then takes that file for a live one's. A folder
// removed and made again under a running instance is claimed again the same way.
TEST(NaUserFolder, AFolderUsableOnlyLaterIsClaimedBeforeItsFirstUse) {
    QTemporaryDir tmp;
    NaEnvironmentValue env("TMP", tmp.path());
    const QString at = NaUserFolder::location();
    const QStringList stems = {QStringLiteral("velmora-copy-")};
    writeFile(at, "in the way");
    NaUserFolderClaim early(stems);
    EXPECT_FALSE(early.held());
    EXPECT_TRUE(early.folder().isEmpty()) << "still in the way";
    ASSERT_TRUE(QFile::remove(at));

    for (const char* round : {"made later", "made again"}) {
        SCOPED_TRACE(round);
        const QString folder = early.folder();
        ASSERT_EQ(folder, at);
        EXPECT_TRUE(early.held());
        const QString live = folder + QStringLiteral("/velmora-copy-Live01.vlm");
        writeFile(live, "being pasted");
        NaUserFolderClaim next(stems);
        EXPECT_TRUE(next.held());
        EXPECT_EQ(next.removed(), 0u);
        EXPECT_TRUE(QFileInfo::exists(live));
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}
