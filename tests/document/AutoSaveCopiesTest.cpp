// The numbered auto-save copies of documents that share a title: each document renames, replaces
// and removes only the copies it wrote, whatever other documents (of this or another running
// instance, or of one that ended and kept them) hold under the same name.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "document/CTalvixDoc.h"
#include "platform/NaUserFolder.h"
#include "support/NaDiskFailures.h"
#include "support/NaEnvironmentValue.h"

namespace {

struct AutoSaveCopies : ::testing::Test {
    QTemporaryDir tmp;
    NaEnvironmentValue env{"TMP", tmp.path()};

    static std::string folder() { return QFile::encodeName(NaUserFolder::location()).toStdString(); }

    // The document's next copy, holding `text`; its name in the folder.
    static std::string writeCopy(CTalvixDoc& doc, const std::string& text) {
        std::wstring path;
        EXPECT_TRUE(doc.PrepareAutoSavePath(path));
        QFile f(QString::fromStdWString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return QFile::encodeName(QString::fromStdWString(path)).toStdString().substr(folder().size() + 1);
    }

    // "<name>=<content>" of every copy in the folder.
    static std::vector<std::string> copies() {
        std::vector<std::string> found;
        for (const std::string& name : NaDiskFailures::namesIn(folder())) {
            if (name == NaUserFolder::kInstancesLock) continue;
            QFile f(QString::fromStdString(folder() + '/' + name));
            found.push_back(name + '=' + (f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "?"));
        }
        return found;
    }

    static std::unique_ptr<CTalvixDoc> document(const wchar_t* title, int count) {
        auto doc = std::make_unique<CTalvixDoc>();
        doc->m_title = title;
        doc->m_autoSaveFileCount = count;
        return doc;
    }
};

}  // namespace

// Two documents of one title (two untitled ones, or a/doc.vlm and b/doc.vlm) auto-saving side by
// side: the second takes a name of its own, each rotates its own copies, and the one that goes
// first removes its own alone.
TEST_F(AutoSaveCopies, TwoDocumentsOfOneTitleKeepEachOthersCopies) {
    const struct {
        const wchar_t* title;
        std::string base;
    } cases[] = {{L"無題", "無題"}, {L"doc.vlm", "doc"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        auto a = document(c.title, 2);
        auto b = document(c.title, 2);
        for (int save = 1; save <= 3; ++save) {
            writeCopy(*a, "a" + std::to_string(save));
            writeCopy(*b, "b" + std::to_string(save));
        }
        const std::vector<std::string> ofB = {c.base + "(2)~1.vlm=b2", c.base + "(2)~2.vlm=b3"};
        std::vector<std::string> both = {c.base + "(2)~1.vlm=b2", c.base + "(2)~2.vlm=b3",
                                         c.base + "~1.vlm=a2", c.base + "~2.vlm=a3"};
        EXPECT_EQ(copies(), both);
        a.reset();  // a document that wrote copies removes them as it goes
        EXPECT_EQ(copies(), ofB);
        // The name is free again: a new document of the title takes it, beside b's.
        auto d = document(c.title, 2);
        EXPECT_EQ(writeCopy(*d, "d1"), c.base + "~1.vlm");
        d->DeleteAutoSaveFiles();
        b.reset();
        EXPECT_EQ(copies(), std::vector<std::string>{});
    }
}

// Copies that an ended instance kept (ended by the desktop, or crashed) stay for the user to
// recover: a later document of the title writes beside them and never touches them, and a
// document that wrote nothing removes nothing.
TEST_F(AutoSaveCopies, CopiesOfAnEndedInstanceStayForTheUser) {
    {
        auto ended = document(L"scene.vlm", 3);
        writeCopy(*ended, "kept1");
        writeCopy(*ended, "kept2");
        ended->m_autoSaveUsed = false;  // as the recovery copy does
    }
    const std::vector<std::string> kept = {"scene~1.vlm=kept1", "scene~2.vlm=kept2"};
    ASSERT_EQ(copies(), kept);
    auto idle = document(L"scene.vlm", 3);
    idle->DeleteAutoSaveFiles();
    auto later = document(L"scene.vlm", 1);
    for (int save = 1; save <= 3; ++save)
        EXPECT_EQ(writeCopy(*later, "new" + std::to_string(save)), "scene(2)~1.vlm");
    EXPECT_EQ(copies(), (std::vector<std::string>{"scene(2)~1.vlm=new3", "scene~1.vlm=kept1",
                                                  "scene~2.vlm=kept2"}));
    later->DeleteAutoSaveFiles();
    idle.reset();
    later.reset();
    EXPECT_EQ(copies(), kept);
}

// Where every name is refused (as locks emulated over a network file system may refuse each one),
// the search for a name of the document's own ends, and no copy is written; once names can be
// held again, the document takes its title's.
TEST_F(AutoSaveCopies, WhereNoNameCanBeHeldNoCopyIsWritten) {
    {
        auto first = document(L"plan.vlm", 1);  // makes the folder and its lock file
        std::wstring path;
        ASSERT_TRUE(first->PrepareAutoSavePath(path));
    }
    // A lock over the whole lock file: every name's byte is held elsewhere.
    const std::string lockFile = folder() + '/' + NaUserFolder::kInstancesLock;
    const int holder = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    struct flock everything {};
    everything.l_type = F_WRLCK;
    everything.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &everything), 0);

    // In a child, so that a search that never ends fails the test instead of hanging it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(30);
        auto doc = document(L"plan.vlm", 1);
        std::wstring path = L"before";
        CTalvixDoc::AutoSaveRefusal refusal = CTalvixDoc::AutoSaveRefusal::NoFolder;
        const bool prepared = doc->PrepareAutoSavePath(path, &refusal);
        // Told apart from a folder that cannot be had: the folder is fine, no name was free.
        ::_exit(!prepared && path.empty() && refusal == CTalvixDoc::AutoSaveRefusal::NoFreeName
                    ? 0
                    : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "the search for a name never ended";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a name was prepared";
    EXPECT_EQ(copies(), std::vector<std::string>{});

    ::close(holder);
    auto later = document(L"plan.vlm", 1);
    EXPECT_EQ(writeCopy(*later, "p1"), "plan~1.vlm");
}

// A title as long as the file system's names (255 bytes) still gets its copies: the title part of
// their names is cut, at the end of a whole character, so that every name up to the number of
// copies kept fits, and the name a second document of the title takes ("(2)") fits too. A name
// held already is taken anew when more copies are kept than its names have room for.
TEST_F(AutoSaveCopies, ALongTitleIsCutSoThatEveryCopyNameFits) {
    const std::wstring letters = std::wstring(251, L'a') + L".vlm";
    std::wstring wide;  // three bytes a character, then two letters
    for (int i = 0; i < 83; ++i) wide += L'\u56F3';
    wide += L"ab.vlm";
    for (const std::wstring& title : {letters, wide}) {
        const std::string whole = QFile::encodeName(QString::fromStdWString(title)).toStdString();
        SCOPED_TRACE(whole.size());
        ASSERT_EQ(whole.size(), 255u);
        for (int count : {1, 12}) {
            SCOPED_TRACE(count);
            auto a = document(title.c_str(), count);
            auto b = document(title.c_str(), count);
            for (int save = 0; save <= count; ++save) {
                for (CTalvixDoc* doc : {a.get(), b.get()}) {
                    const std::string name = writeCopy(*doc, "x");
                    EXPECT_LE(name.size(), 255u) << name;
                    EXPECT_EQ(QString::fromUtf8(name.c_str()).toStdString(), name)
                        << "cut inside a character";
                    const std::string base = name.substr(0, name.rfind('~'));
                    const std::string titlePart =
                        doc == a.get() ? base : base.substr(0, base.size() - 3);
                    if (doc == b.get()) {
                        EXPECT_EQ(base.substr(base.size() - 3), "(2)");
                    }
                    EXPECT_EQ(whole.compare(0, titlePart.size(), titlePart), 0) << name;
                    EXPECT_GE(titlePart.size(), 240u);
                }
            }
            a.reset();
            b.reset();
            EXPECT_EQ(copies(), std::vector<std::string>{});
        }
    }
    // One copy kept, then twelve: the name held for "~1" has no room for "~12" and is taken anew.
    auto doc = document(letters.c_str(), 1);
    const std::string one = writeCopy(*doc, "1");
    doc->m_autoSaveFileCount = 12;
    for (int save = 0; save < 12; ++save) EXPECT_LE(writeCopy(*doc, "n").size(), 255u);
    EXPECT_EQ(one.size(), 255u);
}
