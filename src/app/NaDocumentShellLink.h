#pragma once

#include <QString>
#include <functional>

#include "app/NaDocumentLink.h"
#include "document/NaDocumentFileReader.h"

class CTalvixDoc;

// Reads files into the document through the installed document format (NaDocumentFiles). A file
// of another format has no reader in this build yet: a file that opens is reported as a format
// that cannot be read, a file that does not open as such, and the read fails in both cases.
class NaShellFileReader : public NaDocumentFileReader {
public:
    bool readFile(CTalvixDoc& document, const std::wstring& path) override;
    // The message the last failed read showed.
    const QString& lastMessage() const { return lastMessage_; }

private:
    QString lastMessage_;
};

// What the shell needs of the one document: its modified flag for the close question, the path
// and title, reading and merging the files of the command line and the recent-file list, and
// writing itself.
class NaDocumentShellLink : public NaDocumentLink {
public:
    explicit NaDocumentShellLink(CTalvixDoc& document) : document_(document) {}

    bool isModified() const override;
    QString pathName() const override { return path_; }
    void setPathName(const QString& path) override;
    bool readFile(const QString& path) override;
    bool insertFile(const QString& path) override;
    bool writeFile(const QString& path, QString& error) override;
    bool writeAutoSaveCopy() override;

    // "無題" for a new document, else the file name.
    QString title() const;
    // Told when the title changes (the frame shows it).
    void setTitleListener(std::function<void(const QString&)> listener) {
        titleListener_ = std::move(listener);
    }

private:
    CTalvixDoc& document_;
    QString path_;
    NaShellFileReader reader_;
    std::function<void(const QString&)> titleListener_;
};
