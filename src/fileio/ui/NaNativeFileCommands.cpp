#include "fileio/ui/NaNativeFileCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <unistd.h>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaDocumentLink.h"
#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "app/NaPathUtils.h"
#include "app/NaRecentFiles.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeAnimationTimeCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "fileio/native/NaNativeDocumentIO.h"
#include "fileio/native/NaPastePlacement.h"
#include "fileio/ui/NaExchangeCommands.h"
#include "fileio/ui/NaFileIODlg.h"
#include "fileio/ui/NaLoadingFrame.h"
#include "fileio/ui/NaNativeFormat.h"
#include "fileio/ui/NaPasteFiguresDlg.h"
#include "fileio/ui/NaSaveOptionDlg.h"
#include "foundation/NaWriteFailureMessage.h"
#include "platform/NaSafeFileWriter.h"
#include "platform/NaUserFolder.h"
#include "resources/NaCommandIds.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace NaNativeFileCommands {

namespace {

QWidget* window() {
    CTalvixApp* app = CTalvixApp::instance();
    return app ? app->mainFrame() : nullptr;
}

NaDocumentLink* link() {
    CTalvixApp* app = CTalvixApp::instance();
    return app ? app->document() : nullptr;
}

QString workFolder() {
    CTalvixApp* app = CTalvixApp::instance();
    return app ? QString::fromStdWString(app->workFolder) : QDir::homePath();
}

void rememberFolder(const QString& path) {
    if (CTalvixApp* app = CTalvixApp::instance())
        app->SetWorkFolder(QFileInfo(path).absolutePath().toStdWString());
}

void addRecent(const QString& path) {
    if (CTalvixApp* app = CTalvixApp::instance())
        app->recentFiles().add(QFileInfo(path).absoluteFilePath());
}

// Freezes the views for a save and ends a transient tool; unfreezes on every way out.
class SaveBracket {
public:
    explicit SaveBracket(Na3DViewManager* manager) : manager_(manager) {
        if (manager_) {
            manager_->endTransientTool();
            manager_->freezeViews();
        }
    }
    ~SaveBracket() {
        if (waiting_) QApplication::restoreOverrideCursor();
        if (manager_) manager_->unfreezeViews();
    }
    void wait() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waiting_ = true;
    }

private:
    Na3DViewManager* manager_;
    bool waiting_ = false;
};

// The stems of the clipboard's temporary documents' names ("velmora-copy-a1B2c3.vlm"): what a
// copy or paste killed halfway leaves in the user's folder, with the temporaries of its writer.
const QStringList kClipboardStems = {QStringLiteral("velmora-copy-"),
                                     QStringLiteral("velmora-paste-")};

// The user's own folder (platform/NaUserFolder.h), held as this instance's for as long as it runs;
// taken at start-up, when what copies and pastes of ended runs left there goes.
NaUserFolderClaim& clipboardFolder() {
    static NaUserFolderClaim claim(kClipboardStems);
    return claim;
}

// The clipboard's document in the user's own folder: a file made new for the user alone (0600),
// named "<stem>-" and six letters or digits, ".vlm", and removed when this goes.
class ClipboardDocument {
public:
    ClipboardDocument() = default;
    ~ClipboardDocument() {
        if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
    }
    ClipboardDocument(const ClipboardDocument&) = delete;
    ClipboardDocument& operator=(const ClipboardDocument&) = delete;

    // Makes the file in `folder`; 0, or the errno value of the failure.
    int make(const QString& folder, const char* stem) {
        QByteArray name =
            QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(stem)) + "-XXXXXX.vlm";
        const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
        if (fd < 0) return errno;
        ::close(fd);
        path_ = QFile::decodeName(name);
        return 0;
    }
    const QString& fileName() const { return path_; }

private:
    QString path_;
};

// The words of every writer for a write that failed (foundation/NaWriteFailureMessage.h), and
// where they do not name the file and the system's reason (a failure that was not the file's), a
// line with the file: what failed and why.
QString writeFailureText(const std::wstring& shared, const QString& fileAndReason) {
    QString text = QString::fromStdWString(shared);
    if (!text.contains(QLatin1Char('\n')) && !fileAndReason.isEmpty())
        text += QLatin1Char('\n') + fileAndReason;
    return text;
}

// A file for the clipboard's document in the user's own folder, the user's alone, removed when it
// goes. Where that folder cannot be had, the user is told that `what` ("コピー", "貼り付け")
// cannot be done, with the system's reason when it gave one (a read-only file system), and
// nothing is written: any other place could let others read the figures or put a link where the
// file goes. Where the file cannot be made there (no space, no free inodes), the user is told
// that and why.
std::unique_ptr<ClipboardDocument> temporaryDocument(const char* stem, const QString& what) {
    NaUserFolderClaim& claim = clipboardFolder();
    const QString folder = claim.folder();
    if (folder.isEmpty()) {
        QString text =
            QStringLiteral("一時ファイル用のフォルダ %1 が使用できないため、%2できません。")
                .arg(NaUserFolder::location(), what);
        if (claim.error() != 0) text += QLatin1Char('\n') + qt_error_string(claim.error());
        naMessage(text, QMessageBox::Warning, window());
        return nullptr;
    }
    auto file = std::make_unique<ClipboardDocument>();
    if (const int error = file->make(folder, stem); error != 0) {
        naMessage(QString::fromStdWString(
                      naWriteFailureMessage(error, false, folder.toStdWString())),
                  QMessageBox::Warning, window());
        return nullptr;
    }
    return file;
}

// Writes the document to `path`; on success the document is what the file holds: the modified
// flag clears and, when `adopt`, the document takes the path (its auto-save copies under the old
// title go). A failed save changes nothing and says so. Where the file is the document's own and
// something else replaced or changed it since the document read or wrote it, the user is asked
// first; a save not wanted writes nothing and keeps the document modified. The wait cursor
// (`bracket`) comes on once the save goes ahead.
bool saveTo(CTalvixDoc& doc, const QString& path, bool adopt, SaveBracket& bracket) {
    if (!NaNativeFormat::mayReplace(doc, path, window())) return false;
    bracket.wait();
    QString error;
    if (!NaNativeFormat::instance().write(doc, path, error)) {
        naMessage(error, QMessageBox::Warning, window());
        return false;
    }
    doc.m_modified = false;
    if (adopt) {
        NaDocumentLink* l = link();
        const QString previous = l ? l->pathName() : QString();
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(previous).absoluteFilePath())
            doc.DeleteAutoSaveFiles();
        if (l) l->setPathName(path);
        addRecent(path);
    }
    return true;
}

}  // namespace

bool savesWithoutDialog(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    if (path.empty() || dot == std::wstring::npos) return false;
    return QString::fromStdWString(path.substr(dot)).compare(QLatin1String(".vlm"),
                                                             Qt::CaseInsensitive) == 0;
}

bool clipboardHasFigures() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QLatin1String(kClipboardType));
}

void OnFileNew(CTalvixDoc& doc, Na3DViewManager* manager) {
    NaDocumentLink* l = link();
    if (doc.m_figures.empty() && !doc.m_modified) {
        if (l) l->setPathName(QString());
        return;
    }
    if (manager) manager->endTransientTool();
    if (doc.m_modified) {
        const QString path = l ? l->pathName() : QString();
        NaMessageRequest question;
        question.text = (path.isEmpty() ? QStringLiteral("無題") : path) +
                        QStringLiteral("への変更を保存しますか？");
        question.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        question.icon = QMessageBox::Warning;
        const QMessageBox::StandardButton answer = naMessageBox(question, window());
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
        if (answer == QMessageBox::Yes) {
            SaveBracket bracket(manager);
            QString target = path;
            if (!savesWithoutDialog(target.toStdWString())) {
                target = NaFileIODlg::runForDocument(false, workFolder(), window());
                if (target.isEmpty()) return;
                rememberFolder(target);
            }
            // A save that fails keeps the document: clearing it now would lose the changes.
            if (!saveTo(doc, target, true, bracket)) return;
        }
    }
    // The changes are saved or given up, and their auto-save copies go with them.
    doc.DeleteAutoSaveFiles();
    doc.ClearContents();
    if (l) l->setPathName(QString());
    doc.m_modified = false;
}

void OnFileOpen(CTalvixDoc& doc, Na3DViewManager* manager) {
    if (manager) {
        manager->endTransientTool();
        manager->freezeViews();
        manager->redrawViews(0);
    }
    auto unfreeze = [manager] {
        if (!manager) return;
        manager->unfreezeViews();
        manager->redrawViews(0);
    };
    if (doc.m_modified && !doc.m_figures.empty() && manager &&
        manager->ask(L"すべての図形を消去します。よろしいですか？",
                     NaQuestion::kYesNoExclamationDefaultNo) != NaAnswer::kYes) {
        unfreeze();
        return;
    }
    // Every kind the loading frame reads can be opened.
    NaFileIODlg dialog(true, QStringLiteral("vlm"), naWorkFolderPath(), naLoadFilter(), window());
    const QString path = dialog.exec() == QDialog::Accepted ? dialog.path() : QString();
    if (path.isEmpty()) {
        unfreeze();
        return;
    }
    rememberFolder(path);
    // The loading frame reads the file, whatever its kind, and the document takes it (with the
    // eye position to open with) only once it has been read. The question was asked above.
    if (CTalvixApp* app = CTalvixApp::instance()) app->openDocumentFile(path, false);
    unfreeze();
}

void OnFileSaveAs(CTalvixDoc& doc, Na3DViewManager* manager) {
    SaveBracket bracket(manager);
    const QString path = NaFileIODlg::runForDocument(false, workFolder(), window());
    if (path.isEmpty()) return;
    rememberFolder(path);
    // The document takes the new name only once the file is written: a failed save keeps the
    // name, the auto-save copies and the modified flag.
    saveTo(doc, path, true, bracket);
}

void OnFileSave(CTalvixDoc& doc, Na3DViewManager* manager) {
    SaveBracket bracket(manager);
    NaDocumentLink* l = link();
    QString path = l ? l->pathName() : QString();
    const bool ask = !savesWithoutDialog(path.toStdWString());
    if (ask) {
        path = NaFileIODlg::runForDocument(false, workFolder(), window());
        if (path.isEmpty()) return;
        rememberFolder(path);
    }
    saveTo(doc, path, ask, bracket);
}

void OnExportSelectedFigures(CTalvixDoc& doc, Na3DViewManager* manager) {
    if (!manager) return;
    NaSelectionRequest request;
    request.commandId = 33132;
    request.acceptWhole = true;
    request.acceptPart = false;
    std::vector<int> indices;
    if (!manager->waitForSelection(indices, request)) return;
    SaveBracket bracket(manager);
    std::vector<Na3DViewFigureBase*> figures;
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < doc.m_figures.size())
            figures.push_back(doc.m_figures[static_cast<size_t>(i)]);
    const QString path = NaFileIODlg::runForDocument(false, workFolder(), window());
    if (path.isEmpty()) return;
    rememberFolder(path);
    bracket.wait();
    // The figures are written as posed at time 0; the document keeps its own time and poses.
    std::unique_ptr<NaChangeAnimationTimeCommand> pose(doc.SetAnimationTime(0.0f));
    QString error;
    const bool ok = NaNativeFormat::writeFigures(doc, figures, path.toStdWString(), error);
    if (pose) pose->swapTimeAndUndo();
    if (!ok) naMessage(error, QMessageBox::Warning, window());
}

void OnSaveOptions(CTalvixDoc& doc) {
    NaSaveOptionDlg dlg(doc.m_savePreview, doc.m_memo, window());
    if (dlg.exec() != QDialog::Accepted) return;
    doc.ApplySaveOptions(dlg.savePreview(), dlg.memo());
}

void OnEditCopy(CTalvixDoc& doc, Na3DViewManager* manager) {
    if (!manager) return;
    NaSelectionRequest request;
    request.commandId = 57634;
    request.acceptWhole = true;
    request.acceptPart = true;
    std::vector<int> indices;
    if (!manager->waitForSelection(indices, request)) return;
    std::vector<Na3DViewFigureBase*> figures;
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (f->isSelected()) figures.push_back(f);
    if (figures.empty()) return;
    // The temporary file goes with `file`.
    std::unique_ptr<ClipboardDocument> file =
        temporaryDocument("velmora-copy", QStringLiteral("コピー"));
    if (!file) return;
    manager->endTransientTool();
    manager->beginUpdate();
    // Copies are posed at time 0; the document goes back to its time and poses on every path.
    std::unique_ptr<NaChangeAnimationTimeCommand> pose(doc.SetAnimationTime(0.0f));
    QString error;
    QByteArray bytes;
    const bool written =
        NaNativeFormat::writeFigures(doc, figures, file->fileName().toStdWString(), error, true);
    QFile back(file->fileName());
    if (written && back.open(QIODevice::ReadOnly)) bytes = back.readAll();
    if (pose) pose->swapTimeAndUndo();
    manager->endUpdate();
    // The clipboard keeps what it held: a paste would bring older figures than the user copied,
    // so the user hears why the copy was not made.
    if (!written) {
        naMessage(writeFailureText(error.toStdWString(), file->fileName()), QMessageBox::Warning,
                  window());
        return;
    }
    if (bytes.isEmpty()) {
        naMessage(QStringLiteral("ファイルが開けません。\n%1: %2")
                      .arg(file->fileName(), back.errorString()),
                  QMessageBox::Warning, window());
        return;
    }
    if (bytes.size() > 0x7FFFFFFF) return;
    QByteArray payload;
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) payload.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    payload.append(bytes);
    auto* data = new QMimeData;
    data->setData(QLatin1String(kClipboardType), payload);
    QGuiApplication::clipboard()->setMimeData(data);
}

void OnEditPaste(CTalvixDoc& doc, Na3DViewManager* manager) {
    int placement = 1, fit = 0;
    {
        NaPasteFiguresDlg dlg(window());
        if (dlg.exec() != QDialog::Accepted) return;
        placement = dlg.placement();
        fit = dlg.fit();
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QLatin1String(kClipboardType))) return;
    const QByteArray payload = data->data(QLatin1String(kClipboardType));
    // Any program can put data under the type: the count must name bytes that are there.
    uint32_t n = 0;
    if (payload.size() >= 4)
        for (int i = 0; i < 4; ++i) n |= uint32_t(static_cast<uint8_t>(payload[i])) << (8 * i);
    if (payload.size() < 4 || n == 0 || n > static_cast<uint64_t>(payload.size()) - 4) {
        naMessage(QStringLiteral("ファイルが壊れています。"), QMessageBox::Warning, window());
        return;
    }
    std::unique_ptr<ClipboardDocument> file =
        temporaryDocument("velmora-paste", QStringLiteral("貼り付け"));
    if (!file) return;
    {
        NaSafeFileWriter out(file->fileName(), NaSafeFileWriter::Target::PrivateCopy);
        if (!out.open(QIODevice::WriteOnly) || out.write(payload.constData() + 4, n) != qint64(n) ||
            !out.commit()) {
            // The writer's reason names the file and what the system said.
            naMessage(writeFailureText(naWriteFailureMessage(out), out.errorString()),
                      QMessageBox::Warning, window());
            return;
        }
    }
    if (manager) manager->endTransientTool();
    // Read through the loading frame without its dialog; the reader's messages still show.
    naMergeFile(
        doc, file->fileName(), false,
        [&](std::vector<Na3DViewFigureBase*>& pasted) {
            if (placement == 0 && manager && manager->get3DCursor() && !pasted.empty()) {
                NaFigureBox box;
                for (Na3DViewFigureBase* f : pasted) {
                    double b[6];
                    f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
                    box.widen(b[0], b[1], b[2], b[3], b[4], b[5]);
                }
                const Na3DCursorDObject& cursor = *manager->get3DCursor();
                double angles[3];
                cursor.getAnglesDeg(angles[0], angles[1], angles[2]);
                const double sizes[3] = {cursor.m_sizeX, cursor.m_sizeY, cursor.m_sizeZ};
                const Na3DTMatrix m = naPasteTransform(box, cursor.m_center, angles, sizes, fit);
                for (Na3DViewFigureBase* f : pasted) f->transform(m);
            }
            for (Na3DViewFigureBase* f : pasted) f->setSelected(true);
        },
        window(), std::make_unique<NaCommandComposite>(L"図形の貼り付け"));
}

void OnFitToFigures(CTalvixDoc& doc, Na3DViewManager* manager) {
    if (!manager || !manager->get3DCursor()) return;
    NaSelectionRequest request;
    request.commandId = 33170;
    request.acceptWhole = true;
    request.acceptPart = false;
    std::vector<int> indices;
    if (!manager->waitForSelection(indices, request)) return;
    // The box of the selected figures in the current coordinate system.
    NaFigureBox box;
    bool any = false;
    const Na3DTMatrix& worldToUcs = doc.GetCurrentUCSInverseMatrix();
    for (Na3DViewFigureBase* f : doc.m_figures) {
        if (!f->isSelected()) continue;
        double b[6];
        f->getBoundingBoxUnder(b[0], b[1], b[2], b[3], b[4], b[5], worldToUcs);
        box.widen(b[0], b[1], b[2], b[3], b[4], b[5]);
        any = true;
    }
    if (!any) return;
    manager->beginUpdate();
    Na3DCursorDObject& cursor = *manager->get3DCursor();
    Na3DPoint centre((box.max[0] + box.min[0]) / 2, (box.max[1] + box.min[1]) / 2,
                     (box.max[2] + box.min[2]) / 2);
    doc.PointUCSToWorld(centre);
    cursor.m_center = centre;
    double ax, ay, az;
    doc.GetCurrentUCSAngles(ax, ay, az);
    cursor.setAngles(ax, ay, az);
    cursor.m_sizeX = box.max[0] - box.min[0];
    cursor.m_sizeY = box.max[1] - box.min[1];
    cursor.m_sizeZ = box.max[2] - box.min[2];
    manager->setDraw3DCursor(true);
    manager->endUpdate();
    manager->redrawViews(0);
}

void registerCommands() {
    // At start-up: what copies and pastes of ended runs left in the user's folder goes, and the
    // folder is held for as long as the program runs.
    clipboardFolder();
    using Context = NaExtensionContext;
    auto always = [](const Context&, NaCommandState& st) {
        st.enabled = true;
        return true;
    };
    auto documentRule = [](unsigned id) {
        return [id](const Context& c, NaCommandState& st) {
            st.enabled =
                c.document.IsCommandEnabled(id, id == NaCmd::EditPaste && clipboardHasFigures());
            return true;
        };
    };
    NaExtensions::addDocumentCommand(
        NaCmd::FileNew, [](Context& c) { OnFileNew(c.document, c.manager); }, always);
    NaExtensions::addDocumentCommand(
        NaCmd::FileOpen, [](Context& c) { OnFileOpen(c.document, c.manager); }, always);
    NaExtensions::addDocumentCommand(
        NaCmd::FileSave, [](Context& c) { OnFileSave(c.document, c.manager); },
        documentRule(NaCmd::FileSave));
    NaExtensions::addDocumentCommand(
        NaCmd::FileSaveAs, [](Context& c) { OnFileSaveAs(c.document, c.manager); }, always);
    NaExtensions::addDocumentCommand(
        33132, [](Context& c) { OnExportSelectedFigures(c.document, c.manager); },
        documentRule(33132));
    NaExtensions::addDocumentCommand(33624, [](Context& c) { OnSaveOptions(c.document); }, always);
    NaExtensions::addDocumentCommand(
        NaCmd::EditCopy, [](Context& c) { OnEditCopy(c.document, c.manager); },
        documentRule(NaCmd::EditCopy));
    NaExtensions::addDocumentCommand(
        NaCmd::EditPaste, [](Context& c) { OnEditPaste(c.document, c.manager); },
        documentRule(NaCmd::EditPaste));
    NaExtensions::addDocumentCommand(
        33170, [](Context& c) { OnFitToFigures(c.document, c.manager); }, documentRule(33170));
}

}  // namespace NaNativeFileCommands
