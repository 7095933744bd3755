#pragma once

#include <QString>
#include <functional>

#include "app/NaDocumentLink.h"
#include "document/NaDocumentFileReader.h"

class CTalvixDoc;

// The reader of a file that no installed document format handles: a file that opens is reported
// as a format that cannot be read, a file that does not open as such, and the read fails in both
// cases.
class NaUnreadableFileReader : public NaDocumentFileReader {
public:
    bool readFile(CTalvixDoc& document, const std::wstring& path) override;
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
    bool readFile(const QString& path, bool askToDiscard) override;
    bool insertFile(const QString& path) override;
    bool writeFile(const QString& path, QString& error) override;
    NaAutoSaveResult writeAutoSaveCopy(QString* why = nullptr) override;
    bool keepRecoveryCopy(QString* why = nullptr) override;

    // "無題" for a new document, else the file name.
    QString title() const;
    // Told when the title changes (the frame shows it).
    void setTitleListener(std::function<void(const QString&)> listener) {
        titleListener_ = std::move(listener);
    }

private:
    CTalvixDoc& document_;
    QString path_;
    NaUnreadableFileReader unreadable_;
    std::function<void(const QString&)> titleListener_;
};
