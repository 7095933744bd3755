#include "fileio/ui/NaLoadingFrame.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>

#include "app/CMainFrame.h"
#include "app/CProgressDlg.h"
#include "app/CTalvixApp.h"
#include "app/NaDocumentLink.h"
#include "app/NaMessageBox.h"
#include "app/NaRecentFiles.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddFileCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaPartNesting.h"
#include "document/NaViewCamera.h"
#include "fileio/NaExchangeRead.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "fileio/native/NaNativeDocumentIO.h"
#include "fileio/native/NaNativeHooks.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "fileio/ui/NaNativeFormat.h"
#include "fileio/ui/NaReadArcSetupDlg.h"
#include "foundation/NaParallel.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The arc question of a reader, asked on the user-interface thread while the loader waits. The
// state is shared: a cancelled load stops waiting and leaves the question to be dropped.
struct ArcQuestion {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    NaArcImportChoice choice;
};

// What the exchange readers see of the load: the dialog's progress and Cancel, the user for the
// arc question, and the user-interface thread for what a reader must do there. Without a dialog
// nobody is asked, nothing stops the read, and the user-interface thread waits for the loader.
class DialogMonitor : public NaLoadMonitor {
public:
    DialogMonitor(CProgressDlg* dialog, CTalvixDoc& document)
        : m_dialog(dialog), m_document(document) {}
    void setPos(int percent) override {
        if (m_dialog) m_dialog->SetPos(percent);
    }
    void setSubText(const std::wstring& text) override {
        if (m_dialog) m_dialog->SetSubText(QString::fromStdWString(text));
    }
    bool stopRequested() const override { return m_dialog && m_dialog->isCancelled(); }

    bool askArcImport(NaArcImportChoice& choice) override {
        if (!m_dialog) return false;
        auto question = std::make_shared<ArcQuestion>();
        question->choice = choice;
        CProgressDlg* dialog = m_dialog;
        QMetaObject::invokeMethod(
            dialog,
            [question, dialog] {
                NaArcImportChoice answer = question->choice;
                if (!dialog->isCancelled()) {
                    NaReadArcSetupDlg arcs(dialog);
                    arcs.exec();
                    answer = arcs.choice();
                }
                std::lock_guard lock(question->mutex);
                question->choice = answer;
                question->answered = true;
                question->done.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(question->mutex);
        while (!question->answered && !dialog->isCancelled())
            question->done.wait_for(lock, std::chrono::milliseconds(50));
        if (!question->answered) return false;
        choice = question->choice;
        return true;
    }

    // The dialog's modal loop runs the work. A cancel that ends the loop before the work has
    // started abandons it, so that the loader never waits for a loop that has ended.
    bool runOnUserThread(const std::function<void()>& work) override {
        if (!m_dialog) {
            work();
            return true;
        }
        struct Call {
            std::mutex mutex;
            std::condition_variable done;
            bool started = false, finished = false, abandoned = false;
        };
        auto call = std::make_shared<Call>();
        QMetaObject::invokeMethod(
            m_dialog,
            [call, &work] {
                {
                    std::lock_guard lock(call->mutex);
                    if (call->abandoned) return;
                    call->started = true;
                }
                work();
                {
                    std::lock_guard lock(call->mutex);
                    call->finished = true;
                }
                call->done.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(call->mutex);
        while (!call->finished) {
            if (!call->started && m_dialog->isCancelled()) {
                call->abandoned = true;
                return false;
            }
            call->done.wait_for(lock, std::chrono::milliseconds(20));
        }
        return true;
    }
    bool getMainViewCamera(NaViewCamera& camera) const override {
        Na3DViewManager* manager = managerOf(m_document);
        Na3DView* view = manager ? manager->getMainView() : nullptr;
        if (!view || !view->frame || !view->frame->getCamera()) return false;
        camera = *view->frame->getCamera();
        return true;
    }
    void showTextures() override {
        if (!m_dialog) return;
        if (Na3DViewManager* manager = managerOf(m_document)) manager->setDrawTexture(true);
    }

private:
    static Na3DViewManager* managerOf(CTalvixDoc& document) {
        return NaNativeFormat::managerOf(document);
    }

    CProgressDlg* m_dialog;
    CTalvixDoc& m_document;
};

// The native reader's progress into the dialog.
class DialogProgress : public NaReadProgress {
public:
    explicit DialogProgress(CProgressDlg& dialog) : m_dialog(dialog) {}
    void report(uint64_t shown, uint64_t total) override {
        m_dialog.SetSubText(QStringLiteral("%1 / %2バイト").arg(shown).arg(total));
        m_dialog.SetPos(total ? static_cast<int>(double(shown) / double(total) * 100) : 0);
    }

private:
    CProgressDlg& m_dialog;
};

// What one read brought, apart from the document until it is committed.
struct LoadedFile {
    explicit LoadedFile(CTalvixDoc& document) : exchange(document) {}
    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;
    ~LoadedFile() { dropFigures(); }

    void dropFigures() {
        for (Na3DViewFigureBase* f : figures) delete f;
        figures.clear();
    }
    bool native() const { return kind == NaExchangeKind::Native; }

    NaExchangeKind kind = NaExchangeKind::Unknown;
    NaNativeReadTarget target;
    NaNativeReadResult nativeResult;
    std::vector<Na3DViewFigureBase*> figures;
    NaExchangeReadResult exchange;
};

QWidget* mainWindow() {
    CTalvixApp* app = CTalvixApp::instance();
    return app ? app->mainFrame() : nullptr;
}

Na3DViewManager* managerOf(CTalvixDoc& document) {
    return NaNativeFormat::managerOf(document);
}

bool nativeBroughtSomething(const NaNativeReadTarget& t) {
    return !t.figures.empty() || !t.groups.empty() || !t.parts.empty() ||
           !t.userCoordSystems.empty() || !t.materials.empty() || !t.textures.empty() ||
           !t.eyePositions.empty() || t.backgroundImage;
}

// The loader: the reader chosen by the extension runs on a worker thread, behind the dialog or
// simply waited for, and is always joined before this returns. Messages come afterwards.
NaLoadOutcome load(CTalvixDoc& document, const QString& path, LoadedFile& file, bool inserting,
                   bool withDialog, QWidget* parent) {
    file.kind = naExchangeKindOf(path);
    if (file.native()) {
        if (inserting)
            naPrepareInsert(document, file.target);
        else
            naPrepareOpen(document, file.target,
                          NaNativeFormat::settingsSnapshot(document, managerOf(document)));
    }
    bool reachable = true;
    auto work = [&](CProgressDlg* dialog) {
        if (dialog && !dialog->WaitUntilShown()) return;
        if (!QFileInfo(path).isFile()) {
            reachable = false;
            return;
        }
        if (file.native()) {
            std::unique_ptr<DialogProgress> progress;
            if (dialog) progress = std::make_unique<DialogProgress>(*dialog);
            file.nativeResult = naReadNativeFile(path.toStdWString(), file.target, progress.get(),
                                                 dialog ? &dialog->cancelFlag() : nullptr);
            return;
        }
        DialogMonitor monitor(dialog, document);
        file.exchange =
            naReadExchangeFile(document, path, file.kind, file.figures, monitor, inserting);
    };
    bool cancelled = false;
    // Where the system gives no thread for the loader (no memory for its stack, too many
    // threads), the file is read on this thread, without the dialog, as a paste reads it.
    bool readHere = !withDialog;
    if (withDialog) {
        CProgressDlg dialog(parent ? parent : mainWindow());
        dialog.SetText(path + QStringLiteral("を読み込み中"));
        try {
            cancelled = !dialog.runLoader([&](CProgressDlg& d) { work(&d); });
        } catch (const std::system_error&) {
            readHere = true;
        }
    }
    if (readHere) NaRunBeside([&] { work(nullptr); }, [] {});
    QWidget* owner = parent ? parent : mainWindow();

    // The file's problems, told on this thread now that the loader has ended.
    if (!reachable) {
        if (withDialog) naMessage(QStringLiteral("ファイルが開けません。"), QMessageBox::Warning, owner);
        return NaLoadOutcome::NothingRead;
    }
    if (file.native()) {
        const NaNativeReadResult& r = file.nativeResult;
        if (cancelled || r.code == 5) {
            file.target.discard();
            return NaLoadOutcome::Cancelled;
        }
        NaNativeFormat::report(r, file.target, owner);
        if (!r.ok()) return NaLoadOutcome::NothingRead;
        return !inserting || nativeBroughtSomething(file.target) ? NaLoadOutcome::Read
                                                                 : NaLoadOutcome::NothingRead;
    }
    const NaExchangeReadResult& r = file.exchange;
    if (cancelled || r.stopped) {
        file.dropFigures();
        file.exchange.items.discard();
        return NaLoadOutcome::Cancelled;
    }
    if (!r.message.empty() && (withDialog || !r.unknownType))
        naMessage(QString::fromStdWString(r.message),
                  r.unknownType ? QMessageBox::NoIcon : QMessageBox::Warning, owner);
    return !file.figures.empty() || !r.items.empty() ? NaLoadOutcome::Read
                                                      : NaLoadOutcome::NothingRead;
}

// Merge: the file's items after the document's, its figures into `list` or, without one, at the
// end of the document's figure list (told that they were added, after their groups joined the
// document). False when the figures could not be added: they are deleted, and the items stay in
// the document for the caller's record of the merge to take out.
bool commitInsert(CTalvixDoc& document, LoadedFile& file,
                  std::vector<Na3DViewFigureBase*>* list) {
    std::vector<Na3DViewFigureBase*> own;
    std::vector<Na3DViewFigureBase*>* into = list ? list : &own;
    if (file.native()) {
        naCommitInsert(document, file.target, into);
        if (Na3DViewManager* manager = managerOf(document))
            if (!document.m_textures.empty()) manager->setDrawTexture(true);
    } else {
        file.exchange.items.commit();
        into->insert(into->end(), file.figures.begin(), file.figures.end());
        file.figures.clear();
        document.RaiseRefreshFlags();
    }
    if (list || naAddFiguresToDocument(document, own)) return true;
    for (Na3DViewFigureBase* f : own) delete f;
    return false;
}

// Open: the document's contents become the file's. False when they could not be taken in (the
// figures could not be added, memory ran out); the document then holds its own contents again,
// as they were.
bool commitOpen(CTalvixDoc& document, LoadedFile& file) {
    Na3DViewManager* manager = managerOf(document);
    if (manager) manager->beginUpdate();
    bool done = false;
    // The exchange formats' contents go in after the document's own went aside here; the native
    // commit holds them aside itself.
    CTalvixDoc::HeldContents aside;
    bool held = false;
    try {
        if (file.native()) {
            done = naCommitOpen(document, file.target);
            if (done) NaNativeFormat::applyOpenedSettings(manager, file.target.settings);
        } else {
            document.TakeContents(aside);
            held = true;
            done = commitInsert(document, file, nullptr);
        }
    } catch (const std::exception&) {
        done = false;
    }
    if (!done) {
        // Figures first: they refer to the groups and materials the document holds.
        file.target.discard();
        file.dropFigures();
        if (held) document.RestoreContents(aside);
    } else if (held) {
        document.DropContents(aside);
    }
    document.RecountFigureTypes();
    if (manager) {
        manager->endUpdate();
        if (!document.m_textures.empty()) manager->setDrawTexture(true);
    }
    document.RaiseRefreshFlags();
    return done;
}

}  // namespace

void naTellBrokenFile(QWidget* parent) {
    naMessage(QStringLiteral("ファイルが壊れています。"), QMessageBox::Warning,
              parent ? parent : mainWindow());
}

bool naReadFile(CTalvixDoc& document, const QString& path) {
    // Every reader reads apart from the document, which keeps its contents when the read fails.
    LoadedFile file(document);
    if (load(document, path, file, false, true, nullptr) != NaLoadOutcome::Read) return false;
    if (!commitOpen(document, file)) {
        naTellBrokenFile(nullptr);
        return false;
    }
    return true;
}

bool naInsertFile(CTalvixDoc& document, const QString& path) {
    NaDocumentViewHooks* hooks = document.getViewHooks();
    if (hooks) hooks->freezeViews();
    const bool merged = naMergeFile(document, path, true, {}, nullptr);
    if (hooks) {
        hooks->unfreezeViews();
        hooks->redrawViews(0);
    }
    return merged;
}

bool naMergeFile(CTalvixDoc& document, const QString& path, bool withDialog,
                 const std::function<void(std::vector<Na3DViewFigureBase*>&)>& prepare,
                 QWidget* parent, std::unique_ptr<NaCommandComposite> into) {
    // The record of what the merge adds is made before the read: some readers hand what they
    // made to the document themselves at the end of their read.
    std::unique_ptr<NaCommandBase> record;
    if (into) {
        into->add(new NaAddFileCommand(&document));
        record = std::move(into);
    } else {
        record = std::make_unique<NaAddFileCommand>(&document);
    }
    const size_t groupsBefore = document.m_groups.size();
    std::vector<Na3DViewFigureBase*> figures;
    if (naLoadFileToList(document, path, figures, withDialog, parent) == NaLoadOutcome::Read)
        return naFinishMerge(document, groupsBefore, figures, std::move(record), prepare, parent);
    // Whatever a reader appended to the document's own lists (materials, eye positions of a file
    // without figures) goes with the record, which deletes what it took.
    for (Na3DViewFigureBase* f : figures) delete f;
    record->undo();
    return false;
}

bool naFinishMerge(CTalvixDoc& document, size_t groupsBefore,
                   std::vector<Na3DViewFigureBase*>& figures, std::unique_ptr<NaCommandBase> record,
                   const std::function<void(std::vector<Na3DViewFigureBase*>&)>& prepare,
                   QWidget* parent) {
    // Each file is within the bounds on parts, or its reader refused it; the document with it
    // may not be, and a document the program keeps must open again. The file's parts are the
    // document's already, with what each expands to.
    if (const std::wstring refusal = naEditNestingRefusal(document, figures); !refusal.empty()) {
        for (Na3DViewFigureBase* f : figures) delete f;
        figures.clear();
        record->undo();
        naMessage(QString::fromStdWString(refusal), QMessageBox::Warning,
                  parent ? parent : mainWindow());
        return false;
    }
    // The incoming groups are taken out and come back one by one, each with a name no group
    // before it has, posed at the document's time; that posing belongs to the merge, not a step
    // of its own.
    std::vector<Na3DViewFigureGroup*> incoming(
        document.m_groups.begin() + static_cast<std::ptrdiff_t>(groupsBefore),
        document.m_groups.end());
    document.m_groups.resize(groupsBefore);
    {
        NaCommandComposite scratch(L"");
        for (Na3DViewFigureGroup* g : incoming) {
            document.MakeUniqueName(g->m_name);
            document.m_groups.push_back(g);
            g->applyAnimationAt(&scratch, document.m_animationTime);
        }
    }
    if (prepare) prepare(figures);
    NaDocumentViewHooks* hooks = document.getViewHooks();
    if (hooks) hooks->beginUpdate();
    const bool added = naAddFiguresToDocument(document, figures);
    if (added) {
        document.AddCommand(record.release());
        document.RecountFigureTypes();
        document.RaiseRefreshFlags();
        document.m_modified = true;
    } else {
        // What the file brought leaves with the record; the document is as it was.
        for (Na3DViewFigureBase* f : figures) delete f;
        figures.clear();
        record->undo();
    }
    if (hooks) {
        hooks->endUpdate();
        hooks->redrawViews(0);
    }
    if (!added) naTellBrokenFile(parent);
    return added;
}

bool naOpenDroppedFile(CTalvixDoc& document, const QString& path) {
    // The view has asked about the figures already.
    if (CTalvixApp* app = CTalvixApp::instance()) return app->openDocumentFile(path, false);
    return document.OnOpenDocument(path.toStdWString(), NaLoadingFrame::instance(), false);
}

NaLoadOutcome naLoadFileToList(CTalvixDoc& document, const QString& path,
                               std::vector<Na3DViewFigureBase*>& list, bool withDialog,
                               QWidget* parent) {
    LoadedFile file(document);
    const NaLoadOutcome outcome = load(document, path, file, true, withDialog, parent);
    if (outcome == NaLoadOutcome::Read) commitInsert(document, file, &list);
    return outcome;
}

NaLoadingFrame& NaLoadingFrame::instance() {
    static NaLoadingFrame frame;
    return frame;
}

bool NaLoadingFrame::handles(const QString& path) const {
    (void)path;
    return true;
}

bool NaLoadingFrame::insert(CTalvixDoc& document, const QString& path) {
    return naInsertFile(document, path);
}

bool NaLoadingFrame::write(CTalvixDoc& document, const QString& path, QString& error) {
    // The document's own file that something else changed since is replaced only when the user
    // says so; a save not wanted ends with no message.
    if (!NaNativeFormat::mayReplace(document, path, mainWindow())) {
        error.clear();
        return false;
    }
    return NaNativeFormat::instance().write(document, path, error);
}

bool NaLoadingFrame::writePrivateCopy(CTalvixDoc& document, const QString& path, QString& error) {
    return NaNativeFormat::instance().write(document, path, error, true);
}

bool NaLoadingFrame::readFile(CTalvixDoc& document, const std::wstring& path) {
    return naReadFile(document, QString::fromStdWString(path));
}
