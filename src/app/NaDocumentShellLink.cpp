#include "app/NaDocumentShellLink.h"

#include <QFile>
#include <QFileInfo>

#include "app/NaDocumentFiles.h"
#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "platform/NaFileStamp.h"
#include "platform/NaUserFolder.h"

bool NaUnreadableFileReader::readFile(CTalvixDoc& document, const std::wstring& path) {
    (void)document;
    QFile file(QString::fromStdWString(path));
    naMessage(file.open(QIODevice::ReadOnly)
                  ? QStringLiteral("この形式のファイルは読み込めません。")
                  : QStringLiteral("ファイルが開けません。"),
              QMessageBox::Warning);
    return false;
}

bool NaDocumentShellLink::isModified() const {
    return document_.m_modified;
}

void NaDocumentShellLink::setPathName(const QString& path) {
    // The stamp of the file the document read or wrote belongs to that file alone.
    if (path.isEmpty() ||
        QFileInfo(path).absoluteFilePath().toStdWString() != document_.m_stampedPath) {
        document_.m_stampedPath.clear();
        document_.m_fileStamp = NaFileStamp();
    }
    path_ = path;
    // The title names the document's auto-save copies.
    document_.m_title = title().toStdWString();
    if (titleListener_) titleListener_(title());
}

QString NaDocumentShellLink::title() const {
    return path_.isEmpty() ? QStringLiteral("無題") : QFileInfo(path_).fileName();
}

bool NaDocumentShellLink::readFile(const QString& path) {
    return readFile(path, true);
}

bool NaDocumentShellLink::readFile(const QString& path, bool askToDiscard) {
    // The document's own open: it asks before discarding figures; a failed read leaves the
    // document, and its path, as they were.
    NaDocumentFiles* files = NaExtensions::documentFiles();
    NaDocumentFileReader& reader =
        files && files->handles(path) ? static_cast<NaDocumentFileReader&>(*files) : unreadable_;
    // The file's state before the read: a file replaced while it is read then counts as changed
    // at the next save, never the other way round.
    const NaFileStamp before = NaFileStamp::of(QFile::encodeName(path).constData());
    if (!document_.OnOpenDocument(path.toStdWString(), reader, askToDiscard)) return false;
    document_.m_stampedPath = QFileInfo(path).absoluteFilePath().toStdWString();
    document_.m_fileStamp = before;
    return true;
}

bool NaDocumentShellLink::insertFile(const QString& path) {
    NaDocumentFiles* files = NaExtensions::documentFiles();
    if (files && files->handles(path)) return files->insert(document_, path);
    // Without a reader for the file the document keeps its figures and the failure is reported.
    return unreadable_.readFile(document_, path.toStdWString());
}

bool NaDocumentShellLink::writeFile(const QString& path, QString& error) {
    NaDocumentFiles* files = NaExtensions::documentFiles();
    if (!files) {
        // No writer: the save fails and the frame stays open with the changes, never reporting
        // a save that did not happen.
        error = QStringLiteral("ファイルを保存できませんでした。");
        return false;
    }
    if (!files->write(document_, path, error)) return false;
    // The document now is what the file holds.
    document_.m_modified = false;
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(path_).absoluteFilePath())
        document_.DeleteAutoSaveFiles();
    setPathName(path);
    return true;
}

NaAutoSaveResult NaDocumentShellLink::writeAutoSaveCopy(QString* why) {
    NaDocumentFiles* files = NaExtensions::documentFiles();
    if (!files) return NaAutoSaveResult::Failed;
    std::wstring path;
    CTalvixDoc::AutoSaveRefusal refusal = CTalvixDoc::AutoSaveRefusal::NoFolder;
    if (!document_.PrepareAutoSavePath(path, &refusal)) {
        if (refusal == CTalvixDoc::AutoSaveRefusal::NoFreeName) return NaAutoSaveResult::NoFreeName;
        // What the system said when the folder could not be made or looked at (a read-only file
        // system, a full disk), where that is the reason.
        int error = 0;
        NaUserFolder::prepare(nullptr, &error);
        if (why && error != 0) *why = qt_error_string(error);
        return NaAutoSaveResult::NoOwnFolder;
    }
    QString error;
    const QString copy = QString::fromStdWString(path);
    if (files->writePrivateCopy(document_, copy, error)) return NaAutoSaveResult::Written;
    // The writer's message names the copy and the system's reason.
    if (why) *why = error.simplified();
    return NaAutoSaveResult::Failed;
}

bool NaDocumentShellLink::keepRecoveryCopy(QString* why) {
    QString failure;
    const NaAutoSaveResult result = writeAutoSaveCopy(&failure);
    if (result != NaAutoSaveResult::Written) {
        if (why) {
            if (result == NaAutoSaveResult::NoOwnFolder)
                failure = QStringLiteral("自動保存用のフォルダ %1 が使用できません。%2")
                              .arg(NaUserFolder::location(), failure)
                              .trimmed();
            else if (result == NaAutoSaveResult::NoFreeName)
                failure = QStringLiteral("自動保存用のファイル名がすべて使用中です。");
            *why = failure;
        }
        return false;
    }
    // A document that goes removes the copies of its title; these must outlive the program.
    document_.m_autoSaveUsed = false;
    return true;
}
