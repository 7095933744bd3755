#include "app/NaDocumentShellLink.h"

#include <QFile>
#include <QFileInfo>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"

bool NaShellFileReader::readFile(CTalvixDoc& document, const std::wstring& path) {
    (void)document;
    QFile file(QString::fromStdWString(path));
    lastMessage_ = file.open(QIODevice::ReadOnly)
                       ? QStringLiteral("この形式のファイルは読み込めません。")
                       : QStringLiteral("ファイルが開けません。");
    naMessage(lastMessage_, QMessageBox::Warning);
    return false;
}

bool NaDocumentShellLink::isModified() const {
    return document_.m_modified;
}

void NaDocumentShellLink::setPathName(const QString& path) {
    path_ = path;
    if (titleListener_) titleListener_(title());
}

QString NaDocumentShellLink::title() const {
    return path_.isEmpty() ? QStringLiteral("無題") : QFileInfo(path_).fileName();
}

bool NaDocumentShellLink::readFile(const QString& path) {
    // The document's own open: it asks before discarding figures, and after a failed read it is
    // a new, empty, unmodified document.
    if (document_.OnOpenDocument(path.toStdWString(), reader_)) return true;
    // A failed read leaves a new document behind (the user's refusal leaves the figures): it
    // must not keep the old path, or saving it would overwrite that file with an empty scene.
    if (document_.m_figures.empty() && !document_.m_modified) setPathName(QString());
    return false;
}

bool NaDocumentShellLink::insertFile(const QString& path) {
    // Merging reads through the same readers; without one for the file the document keeps its
    // figures and the failure is reported.
    return reader_.readFile(document_, path.toStdWString());
}

bool NaDocumentShellLink::writeFile(const QString& path, QString& error) {
    (void)path;
    // No writer for the native format in this build: the save fails and the frame stays open
    // with the changes, never reporting a save that did not happen.
    error = QStringLiteral("ファイルを保存できませんでした。");
    return false;
}
