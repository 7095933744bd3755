// The running application saving, opening, merging, exporting, auto-saving, copying and pasting
// through its menus and dialogs.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "NativeDialogSupport.h"
#include "NativeTestSupport.h"
#include "app/NaMultiSelTreeCtrl.h"
#include "app/NaRecentFiles.h"
#include "figures/NaAppSession.h"
#include "fileio/ui/NaFileIODlg.h"
#include "fileio/ui/NaNativeFileCommands.h"
#include "fileio/ui/NaPasteFiguresDlg.h"
#include "groups/ui/NaSelectGroupDlg.h"
#include "platform/NaUserFolder.h"
#include "support/NaEnvironmentValue.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"

using namespace nt;

namespace {

QString folderPath(const Folder& folder, const char* name) {
    return QString::fromStdWString(folder.file(name));
}

// Waits for queued events until `done` holds (the loader's dialog runs its own loop).
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    return QTest::qWaitFor(done, ms);
}


}  // namespace

TEST(NativeSession, ASceneSavedThroughTheMenusOpensAgainAsItWas) {
    Folder folder;
    const QString path = folderPath(folder, "scene.vlm");
    {
        NaAppSession s;
        ASSERT_TRUE(s.started());
        buildRichDocument(s.document());
        s.document().m_modified = true;
        s.document().m_sceneChanged = true;
        s.manager()->redrawViews(0);
        NaAppSession::settle(200);

        NaAppSession::onNextDialog([&](QDialog* d) { acceptFileDialog(d, path); });
        ASSERT_TRUE(s.clickMenu({"ファイル", "名前をつけて保存"}));
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(path); }));
        EXPECT_FALSE(s.document().m_modified);
        EXPECT_EQ(s.frame()->windowTitle(), QStringLiteral("scene.vlm - Velmora"));
        CTalvixApp* app = CTalvixApp::instance();
        EXPECT_TRUE(app->recentFiles().paths().contains(QFileInfo(path).absoluteFilePath()));
        EXPECT_FALSE(s.clickMenu({"ファイル", "上書き保存..."})) << "disabled while unmodified";

        // The memo changes through the save options; the document is modified and Save writes
        // to its file without asking.
        NaAppSession::onNextDialog([](QDialog* d) {
            auto* memo = d->findChild<QTextEdit*>(QStringLiteral("memo"));
            ASSERT_NE(memo, nullptr);
            memo->clear();
            QTest::keyClicks(memo, QStringLiteral("second"));
            EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
        });
        ASSERT_TRUE(s.clickMenu({"ファイル", "保存の設定..."}));
        EXPECT_TRUE(s.document().m_modified);
        EXPECT_EQ(s.document().m_memo, L"second");
        ASSERT_TRUE(s.clickMenu({"ファイル", "上書き保存..."}));
        EXPECT_FALSE(s.document().m_modified);
        EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join(QLatin1Char('\n')).toStdString();
    }

    CTalvixDoc reference;
    buildRichDocument(reference);
    reference.m_memo = L"second";

    // The program again: the open dialog previews the file, and the file opens.
    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaAppSession::onNextDialog([&](QDialog* d) {
        auto* dlg = qobject_cast<NaFileIODlg*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->selectFile(path);
        dlg->OnFileNameChange(path);
        EXPECT_TRUE(dlg->isPreviewShown());
        EXPECT_EQ(dlg->memoText(), QStringLiteral("second"));
        NaAppSession::saveArtifact(NaAppSession::grab(dlg),
                                   QStringLiteral("native-open-dialog.png"));
        acceptFileDialog(d, path);
    });
    ASSERT_TRUE(s.clickMenu({"ファイル", "開く.."}));
    ASSERT_TRUE(waitFor([&] { return !s.document().m_figures.empty(); }));
    NaAppSession::settle(200);
    expectSameDocument(s.document(), reference);
    EXPECT_FALSE(s.document().m_modified);
    EXPECT_EQ(s.frame()->windowTitle(), QStringLiteral("scene.vlm - Velmora"));
    // The eye position marked for opening made its coordinate system current.
    EXPECT_EQ(s.document().m_currentUCS, 2);
    // The one word of the open: the effect whose plug-in is not installed.
    EXPECT_EQ(s.messages, QStringList{QStringLiteral("Unknown materials name.")});
}

TEST(NativeSession, AFailedSaveAsKeepsTheNameTheCopiesAndTheChanges) {
    Folder folder;
    const QString good = folderPath(folder, "kept.vlm");
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), doc.m_materials[0]));
    doc.m_modified = true;
    NaAppSession::onNextDialog([&](QDialog* d) { acceptFileDialog(d, good); });
    ASSERT_TRUE(s.clickMenu({"ファイル", "名前をつけて保存"}));
    ASSERT_TRUE(QFileInfo::exists(good));
    const Bytes saved = readAll(good.toStdWString());

    // An auto-save copy of the document under its name.
    std::wstring copy;
    doc.PrepareAutoSavePath(copy);
    QString error;
    ASSERT_EQ(CTalvixApp::instance()->document()->writeAutoSaveCopy(), NaAutoSaveResult::Written);
    doc.m_modified = true;

    // Save As into a folder that does not exist.
    const QString bad = folderPath(folder, "no-such-folder/other.vlm");
    NaAppSession::onNextDialog([&](QDialog* d) { acceptFileDialog(d, bad); });
    ASSERT_TRUE(s.clickMenu({"ファイル", "名前をつけて保存"}));
    EXPECT_EQ(s.messages, QStringList{QStringLiteral("ファイルが書き込みモードで開けません。\n") + bad +
                                      QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT))});
    EXPECT_EQ(s.frame()->windowTitle(), QStringLiteral("kept.vlm - Velmora"));
    EXPECT_TRUE(doc.m_modified);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdWString(copy))) << "the auto-save copy stays";
    EXPECT_EQ(readAll(good.toStdWString()), saved);
}

// ファイル > 新規作成: unsaved changes are offered for saving; Cancel, and a save that fails, keep
// the document; a save or giving the changes up leaves an empty "無題".
TEST(NativeSession, NewOffersToSaveAndStartsAnEmptyDocument) {
    Folder folder;
    const QString good = folderPath(folder, "before-new.vlm");
    const QString bad = folderPath(folder, "no-such-folder/before-new.vlm");
    const QString question = QStringLiteral("無題への変更を保存しますか？");
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    auto addPoint = [&](bool modified) {
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), doc.m_materials[0]));
        doc.m_modified = modified;
    };
    addPoint(true);

    s.answer = QMessageBox::Cancel;
    ASSERT_TRUE(s.clickMenu({"ファイル", "新規作成..."}));
    EXPECT_EQ(s.messages, QStringList{question});
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_TRUE(doc.m_modified);

    s.messages.clear();
    s.answer = QMessageBox::Yes;
    NaAppSession::onNextDialog([&](QDialog* d) { acceptFileDialog(d, bad); });
    ASSERT_TRUE(s.clickMenu({"ファイル", "新規作成..."}));
    EXPECT_EQ(s.messages, (QStringList{question, QStringLiteral("ファイルが書き込みモードで開けません。\n") +
                                                     bad + QStringLiteral(": ") +
                                                     QString::fromLocal8Bit(std::strerror(ENOENT))}));
    EXPECT_EQ(doc.m_figures.size(), 1u) << "a failed save loses nothing";
    EXPECT_TRUE(doc.m_modified);

    s.messages.clear();
    NaAppSession::onNextDialog([&](QDialog* d) { acceptFileDialog(d, good); });
    ASSERT_TRUE(s.clickMenu({"ファイル", "新規作成..."}));
    EXPECT_EQ(s.messages, QStringList{question});
    ASSERT_TRUE(QFileInfo::exists(good));
    EXPECT_TRUE(doc.m_figures.empty());
    EXPECT_TRUE(doc.m_history.empty());
    EXPECT_FALSE(doc.m_modified);
    EXPECT_EQ(s.frame()->windowTitle(), QStringLiteral("無題 - Velmora"));
    {
        CTalvixDoc saved;
        ASSERT_TRUE(openInto(saved, good.toStdWString()));
        EXPECT_EQ(saved.m_figures.size(), 1u) << "the changes were saved first";
    }

    // Figures without changes, and changes given up: no save, an empty document.
    for (bool modified : {false, true}) {
        s.messages.clear();
        s.answer = QMessageBox::No;
        addPoint(modified);
        ASSERT_TRUE(s.clickMenu({"ファイル", "新規作成..."}));
        EXPECT_EQ(s.messages, modified ? QStringList{question} : QStringList{});
        EXPECT_TRUE(doc.m_figures.empty());
        EXPECT_FALSE(doc.m_modified);
    }
}

TEST(NativeSession, AutoSaveWritesNumberedCopiesAndRotatesThem) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixApp* app = CTalvixApp::instance();
    app->SetAutoSaveInterval(1);
    app->SetAutoSaveFileCount(3);
    app->applyToOwners();
    app->SetAutoSave(true);
    ASSERT_TRUE(s.frame()->isAutoSaveTimerRunning());
    QStringList statusTexts;
    QObject statusListener;  // ends the connection before the list goes
    QObject::connect(s.frame()->statusBar(), &QStatusBar::messageChanged, &statusListener,
                     [&statusTexts](const QString& t) { statusTexts.append(t); });
    CTalvixDoc& doc = s.document();
    const QString folder = QString::fromStdWString(CTalvixDoc::AutoSaveFolder());
    auto copy = [&folder](int n) { return folder + QStringLiteral("/無題~%1.vlm").arg(n); };
    for (int n = 1; n <= 3; ++n) QFile::remove(copy(n));
    // The document has n points at the n-th save.
    auto pointsIn = [](const QString& path) {
        CTalvixDoc d;
        return openInto(d, path.toStdWString()) ? static_cast<int>(d.m_figures.size()) : -1;
    };
    for (int save = 1; save <= 4; ++save) {
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(save, 0, 0), doc.m_materials[0]));
        s.frame()->OnAutoSaveTimer();
    }
    // Four saves with three copies: the first went, the newest has the highest number.
    EXPECT_EQ(pointsIn(copy(1)), 2);
    EXPECT_EQ(pointsIn(copy(2)), 3);
    EXPECT_EQ(pointsIn(copy(3)), 4);
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("自動保存中...")));
    EXPECT_TRUE(doc.m_figures.size() == 4 && !QFileInfo::exists(copy(4)));
    EXPECT_EQ(s.frame()->windowTitle(), QStringLiteral("無題 - Velmora")) << "a copy, not a save";

    // The timer itself: with a short minute the next copy comes without being asked for.
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(5, 0, 0), doc.m_materials[0]));
    s.frame()->setAutoSaveTick(40);
    EXPECT_TRUE(waitFor([&] { return pointsIn(copy(3)) == 5; }, 5000));
    s.frame()->setAutoSaveTick(60000);
    app->SetAutoSave(false);
    EXPECT_FALSE(s.frame()->isAutoSaveTimerRunning());
}

// Auto-save copies go only to a folder of the user's own. Whatever another user made or planted at
// its name (a link to a folder of theirs, a folder of theirs, the user's folder opened to all, each
// holding links to a file of the user's), no copy is written, nothing there is followed or
// changed, and the status bar says so once. In the user's own folder the copies are the user's
// alone, and a link found there is replaced, not followed.
TEST(NativeSession, AutoSaveCopiesGoOnlyToAFolderOfTheUsersOwn) {
    QTemporaryDir tmp;
    const NaEnvironmentValue privateTemp("TMP", tmp.path());
    const QString own = NaUserFolder::location();
    const QString victim = tmp.filePath(QStringLiteral("important.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's");
    }
    auto readVictim = [&] {
        QFile f(victim);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto linksToVictim = [&](const QString& folder) {
        for (int n = 1; n <= 10; ++n)
            QFile::link(victim, folder + QStringLiteral("/無題~%1.vlm").arg(n));
    };
    auto folderOpenToAll = [](const QString& path, uid_t owner) {
        const QByteArray name = QFile::encodeName(path);
        ::mkdir(name.constData(), 0777);
        ::chmod(name.constData(), 0777);
        (void)::chown(name.constData(), owner, owner);
    };
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void()> plant;
    } hostile[] = {
        {"a link to another's folder", false,
         [&] {
             const QString theirs = tmp.filePath(QStringLiteral("theirs"));
             folderOpenToAll(theirs, ::geteuid());
             linksToVictim(theirs);
             QFile::link(theirs, own);
         }},
        {"another user's folder", true,
         [&] {
             folderOpenToAll(own, 65534);
             linksToVictim(own);
         }},
        {"the user's folder, open to all", false,
         [&] {
             folderOpenToAll(own, ::geteuid());
             linksToVictim(own);
         }},
    };

    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixApp* app = CTalvixApp::instance();
    app->SetAutoSaveInterval(1);
    app->SetAutoSaveFileCount(10);
    app->applyToOwners();
    app->SetAutoSave(true);
    QStringList statusTexts;
    QObject statusListener;  // ends the connection before the list goes
    QObject::connect(s.frame()->statusBar(), &QStatusBar::messageChanged, &statusListener,
                     [&statusTexts](const QString& t) { statusTexts.append(t); });
    CTalvixDoc& doc = s.document();
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), doc.m_materials[0]));
    for (const auto& c : hostile) {
        if (c.needsRoot && ::geteuid() != 0) continue;  // only root can make another user's folder
        SCOPED_TRACE(c.what);
        c.plant();
        struct stat before {}, after {};
        ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &before), 0);
        for (int tick = 0; tick < 2; ++tick) s.frame()->OnAutoSaveTimer();
        EXPECT_EQ(app->document()->writeAutoSaveCopy(), NaAutoSaveResult::NoOwnFolder);
        EXPECT_EQ(readVictim(), QByteArray("the user's"));
        ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        if (S_ISLNK(after.st_mode)) {
            ASSERT_TRUE(QFile::remove(own));
        } else {
            EXPECT_TRUE(QFileInfo(own + QStringLiteral("/無題~1.vlm")).isSymLink());
            ASSERT_TRUE(QDir(own).removeRecursively());
        }
    }
    const QString told =
        QStringLiteral("自動保存用のフォルダ %1 が使用できないため、自動保存できません。").arg(own);
    EXPECT_EQ(statusTexts.count(told), 1) << statusTexts.join(QLatin1Char('|')).toStdString();

    // Nothing in the way: the folder is made for the user alone, and so is every copy.
    s.frame()->OnAutoSaveTimer();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode, mode_t(S_IFDIR | 0700));
    const QString first = own + QStringLiteral("/無題~1.vlm");
    ASSERT_EQ(::lstat(QFile::encodeName(first).constData(), &st), 0);
    EXPECT_EQ(st.st_mode, mode_t(S_IFREG | 0600));
    // A link the user left in the folder where the next copy goes is a name like any other:
    // replaced, never followed.
    app->SetAutoSaveFileCount(1);
    app->applyToOwners();
    ASSERT_TRUE(QFile::remove(first));
    ASSERT_TRUE(QFile::link(victim, first));
    s.frame()->OnAutoSaveTimer();
    EXPECT_FALSE(QFileInfo(first).isSymLink());
    CTalvixDoc copy;
    ASSERT_TRUE(openInto(copy, first.toStdWString()));
    EXPECT_EQ(copy.m_figures.size(), 1u);
    EXPECT_EQ(readVictim(), QByteArray("the user's"));
    app->SetAutoSave(false);
}

// In a temporary folder where others may rename what it holds (writable by all, without the
// sticky bit), they could swap the user's folder for a link between two uses: neither auto-save
// nor copy writes anything there, and each says why.
TEST(NativeSession, NothingIsWrittenWhereOthersCouldSwapTheUsersFolder) {
    QTemporaryDir tmp;
    const QString shared = tmp.filePath(QStringLiteral("shared"));
    ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const NaEnvironmentValue openTemp("TMP", shared);
    NaAppSession s;
    ASSERT_TRUE(s.started());
    QStringList statusTexts;
    QObject statusListener;
    startAutoSave(s, 1, statusTexts, statusListener);
    CTalvixDoc& doc = s.document();
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), doc.m_materials[0]));
    s.frame()->OnAutoSaveTimer();
    const QString own = NaUserFolder::location();
    EXPECT_TRUE(statusTexts.contains(
        QStringLiteral("自動保存用のフォルダ %1 が使用できないため、自動保存できません。").arg(own)));
    ASSERT_TRUE(s.clickMenu({"編集", "すべて選択"}));
    ASSERT_TRUE(s.clickMenu({"編集", "コピー"}));
    EXPECT_EQ(s.messages,
              QStringList{QStringLiteral("一時ファイル用のフォルダ %1 が使用できないため、コピーできません。")
                              .arg(own)});
    EXPECT_TRUE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot)
                    .isEmpty());
    CTalvixApp::instance()->SetAutoSave(false);
}

// Ended by the desktop (no save question), a changed document survives as an auto-save copy
// that outlives the program.
TEST(NativeSession, TerminationKeepsTheChangesAsARecoveryCopy) {
    const QString folder = QString::fromStdWString(CTalvixDoc::AutoSaveFolder());
    const QString first = folder + QStringLiteral("/無題~1.vlm");
    for (int n = 1; n <= 9; ++n) QFile::remove(folder + QStringLiteral("/無題~%1.vlm").arg(n));
    {
        NaAppSession s;
        ASSERT_TRUE(s.started());
        CTalvixDoc& doc = s.document();
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(7, 8, 9), doc.m_materials[0]));
        doc.m_modified = true;
        s.answer = QMessageBox::Cancel;  // a question would keep the program open
        s.frame()->closeWithoutQuestion();
        NaAppSession::settle();
        EXPECT_FALSE(s.frame()->isVisible());
        EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join('|').toStdString();
    }
    CTalvixDoc recovered;
    ASSERT_TRUE(openInto(recovered, first.toStdWString())) << "no recovery copy was kept";
    ASSERT_EQ(recovered.m_figures.size(), 1u);
    auto* point = dynamic_cast<Na3DViewPoint*>(recovered.m_figures[0]);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->position(), Na3DPoint(7, 8, 9));
    QFile::remove(first);
}

TEST(NativeSession, CopyAndPasteInOneProgramIsOneUndoableStepAtTheCursor) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    auto* group = new Na3DViewFigureGroup(L"Arm", 0);
    doc.m_groups.push_back(group);
    auto* a = new Na3DViewPoint(Na3DPoint(0, 0, 0), doc.m_materials[0]);
    auto* b = new Na3DViewSegment(Na3DSegment(Na3DPoint(2, 4, 8), Na3DPoint(0, 0, 0)),
                                  doc.m_materials[0]);
    doc.m_figures = {a, b};
    group->addFigure(b, nullptr);
    doc.m_sceneChanged = true;
    s.manager()->redrawViews(0);
    NaAppSession::settle(300);

    ASSERT_TRUE(s.clickMenu({"編集", "すべて選択"}));
    const int history = doc.GetHistoryPosition();
    doc.m_modified = false;
    ASSERT_TRUE(s.clickMenu({"編集", "コピー"}));
    ASSERT_TRUE(NaNativeFileCommands::clipboardHasFigures());
    EXPECT_EQ(doc.m_figures.size(), 2u) << "copying changes nothing";
    EXPECT_FALSE(doc.m_modified);
    EXPECT_EQ(doc.GetHistoryPosition(), history);

    Na3DCursorDObject* cursor = s.manager()->get3DCursor();
    cursor->m_center = Na3DPoint(100, 0, 0);
    cursor->m_sizeX = cursor->m_sizeY = cursor->m_sizeZ = 10;
    cursor->setAngles(0, 0, 0);
    NaAppSession::onNextDialog([](QDialog* d) {
        auto* dlg = qobject_cast<NaPasteFiguresDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("比率を変更しない")));
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(s.clickMenu({"編集", "貼り付け"}));
    ASSERT_TRUE(waitFor([&] { return doc.m_figures.size() == 4; }));
    // The box 2 x 4 x 8 scaled by 1.25 (the smallest of 5, 2.5, 1.25), centred on the cursor in x
    // and y, resting on the bottom of its box.
    auto* pasted = static_cast<Na3DViewSegment*>(doc.m_figures[3]);
    EXPECT_NEAR(pasted->segment().getPoint0().x, 101.25, 1e-4);
    EXPECT_NEAR(pasted->segment().getPoint0().y, 2.5, 1e-4);
    EXPECT_NEAR(pasted->segment().getPoint0().z, 5.0, 1e-4);
    EXPECT_NEAR(pasted->segment().getPoint1().z, -5.0, 1e-4);
    EXPECT_TRUE(doc.m_figures[2]->isSelected() && doc.m_figures[3]->isSelected());
    ASSERT_EQ(doc.m_groups.size(), 2u);
    EXPECT_EQ(doc.m_groups[1]->m_name, L"Arm(1)");
    EXPECT_EQ(pasted->getGroup(), doc.m_groups[1]);
    EXPECT_EQ(doc.m_materials.size(), 1u) << "the default material is the document's own";

    ASSERT_TRUE(s.clickMenu({"編集", "元に戻す「図形の貼り付け」"}));
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.m_groups.size(), 1u);

    // The counters the commands' enabling reads follow the paste at once, before any view
    // repaints (the paste itself runs no events after the figures joined).
    NaAppSession::settle(300);
    ASSERT_EQ(doc.GetShownFigureCount(), 2);
    NaAppSession::onNextDialog(
        [](QDialog* d) { EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK"))); });
    NaNativeFileCommands::OnEditPaste(doc, s.manager());
    ASSERT_EQ(doc.m_figures.size(), 4u);
    EXPECT_EQ(doc.GetShownFigureCount(), 4);
    EXPECT_EQ(doc.m_shownPerType[kFigPoint], 2);
    EXPECT_EQ(doc.m_shownPerType[kFigSegment], 2);
    ASSERT_TRUE(s.clickMenu({"編集", "元に戻す「図形の貼り付け」"}));

    // Data of the private type that lies about its size is refused.
    auto* lying = new QMimeData;
    lying->setData(QLatin1String(NaNativeFileCommands::kClipboardType),
                   QByteArray("\xff\xff\x00\x00vlm", 7));
    QGuiApplication::clipboard()->setMimeData(lying);
    NaAppSession::onNextDialog(
        [](QDialog* d) { EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK"))); });
    ASSERT_TRUE(s.clickMenu({"編集", "貼り付け"}));
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_TRUE(s.messages.contains(QStringLiteral("ファイルが壊れています。")));
}

TEST(NativeSession, ExportWritesTheSelectionAndFitPutsTheCursorAroundIt) {
    Folder folder;
    const QString path = folderPath(folder, "part.vlm");
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    auto* keep = new Na3DViewPoint(Na3DPoint(50, 50, 50), doc.m_materials[0]);
    auto* out = new Na3DViewSegment(Na3DSegment(Na3DPoint(1, 2, 3), Na3DPoint(3, 6, 7)),
                                    doc.m_materials[0]);
    doc.m_figures = {keep, out};
    doc.m_sceneChanged = true;
    s.manager()->redrawViews(0);
    NaAppSession::settle(300);
    out->setSelected(true);

    NaAppSession::onNextDialog([&](QDialog* d) { acceptFileDialog(d, path); });
    ASSERT_TRUE(s.clickMenu({"ファイル", "選択された図形の書き出し..."}));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(s.frame()->windowTitle(), QStringLiteral("無題 - Velmora")) << "export names nothing";
    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, path.toStdWString()));
    ASSERT_EQ(back.m_figures.size(), 1u);
    EXPECT_EQ(back.m_figures[0]->getType(), kFigSegment);

    ASSERT_TRUE(s.clickMenu({"編集", "三次元カーソル", "図形にフィット"}));
    Na3DCursorDObject* cursor = s.manager()->get3DCursor();
    expectPoint(cursor->m_center, Na3DPoint(2, 4, 5));
    EXPECT_DOUBLE_EQ(cursor->m_sizeX, 2);
    EXPECT_DOUBLE_EQ(cursor->m_sizeY, 4);
    EXPECT_DOUBLE_EQ(cursor->m_sizeZ, 4);
}

TEST(NativeSession, AFileDroppedOnAViewOpensAndFurtherOnesAreAdded) {
    Folder folder;
    CTalvixDoc one;
    one.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 1, 1), one.m_materials[0]));
    save(one, folder.file("one.vlm"));
    save(one, folder.file("two.vlm"));
    NaAppSession s;
    ASSERT_TRUE(s.started());
    s.manager()->getMainView()->dropFiles({folder.file("one.vlm"), folder.file("two.vlm")});
    ASSERT_TRUE(waitFor([&] { return s.document().m_figures.size() == 2; }));
    EXPECT_EQ(s.frame()->windowTitle(), QStringLiteral("one.vlm - Velmora"));
    // The added file is one step of its own.
    EXPECT_TRUE(s.document().m_modified);
    ASSERT_TRUE(s.clickMenu({"編集", "元に戻す「ファイルの読み込み」"}));
    EXPECT_EQ(s.document().m_figures.size(), 1u);
}

TEST(NativeSession, FilesDroppedOrGivenOnTheCommandLineKeepTheirGroupsApart) {
    // Two files, each with its figure in a group "G1".
    Folder folder;
    for (const char* name : {"one.vlm", "two.vlm"}) {
        CTalvixDoc d;
        auto* group = new Na3DViewFigureGroup(L"G1", 0);
        d.m_groups.push_back(group);
        auto* point = new Na3DViewPoint(Na3DPoint(1, 1, 1), d.m_materials[0]);
        d.m_figures.push_back(point);
        group->addFigure(point, nullptr);
        save(d, folder.file(name));
    }
    const std::vector<std::wstring> files = {folder.file("one.vlm"), folder.file("two.vlm")};
    const QStringList arguments = {QString::fromStdWString(files[0]),
                                   QString::fromStdWString(files[1])};
    struct Way {
        const char* what;
        bool commandLine;
    } ways[] = {{"dropped on a view", false}, {"given on the command line", true}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        NaAppSession s(false, way.commandLine ? arguments : QStringList());
        ASSERT_TRUE(s.started());
        if (!way.commandLine) s.manager()->getMainView()->dropFiles(files);
        CTalvixDoc& doc = s.document();
        ASSERT_TRUE(waitFor([&] { return doc.m_figures.size() == 2; }));
        EXPECT_NE(doc.m_figures[0]->getGroup(), doc.m_figures[1]->getGroup());

        // The group pane (表示 > グループ/関節一覧) tells the two groups apart.
        ASSERT_TRUE(s.clickMenu({QStringLiteral("表示"), QStringLiteral("グループ/関節一覧...")}));
        NaAppSession::settle(200);
        auto* pane = s.frame()->findChild<NaSelectGroupDlg*>();
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->isVisible());
        QStringList names;
        for (QTreeWidgetItemIterator it(pane->tree()); *it; ++it)
            if ((*it)->parent()) names.append((*it)->text(0));
        EXPECT_EQ(names, (QStringList{QStringLiteral("G1"), QStringLiteral("G1(1)")}));
    }
}
