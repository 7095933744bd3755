#pragma once

#include <QString>

// What became of an auto-save copy.
enum class NaAutoSaveResult {
    Written,
    Failed,       // it could not be written (or there is no format to write it in)
    NoOwnFolder,  // the user's own folder for the copies cannot be had; nothing was touched
    NoFreeName,   // every name for the copies of the title is held by other documents
};

// What the shell needs of the document: its modified flag and path, reading files named on the
// command line and writing itself when the frame closes. The document implements it.
class NaDocumentLink {
public:
    virtual ~NaDocumentLink() = default;
    virtual bool isModified() const = 0;
    virtual QString pathName() const = 0;
    virtual void setPathName(const QString& path) = 0;
    // Replaces the content with the file; reports its own errors; false on failure.
    virtual bool readFile(const QString& path) = 0;
    // The same, asking before changed figures are discarded only with `askToDiscard` (a route
    // that has asked already, or whose user has, passes false).
    virtual bool readFile(const QString& path, bool askToDiscard) {
        (void)askToDiscard;
        return readFile(path);
    }
    // Merges the file's figures into the document; reports its own errors.
    virtual bool insertFile(const QString& path) = 0;
    // Writes the document in the native format. On failure returns false and sets `error` to the
    // message to show; an empty `error` means that the user chose not to write (nothing to tell).
    virtual bool writeFile(const QString& path, QString& error) = 0;
    // Writes the next numbered auto-save copy of the document; the document's path and modified
    // flag stay. When it fails, `why` (when given) receives the copy's path and the reason; when
    // the user's own folder cannot be had, the system's reason where it gave one (else nothing).
    virtual NaAutoSaveResult writeAutoSaveCopy(QString* why = nullptr) {
        (void)why;
        return NaAutoSaveResult::Failed;
    }
    // The program is being ended without the save question (the desktop session is ending):
    // writes one more auto-save copy and keeps the copies when the document goes, so that the
    // unsaved changes can be recovered. False when no copy could be written; `why` (when given)
    // then receives what failed and why, where that is known.
    virtual bool keepRecoveryCopy(QString* why = nullptr) {
        (void)why;
        return false;
    }
};
