#pragma once

#include <QString>

#include "document/NaDocumentFileReader.h"

class CTalvixDoc;

// The document file format as the shell needs it: reading a file as the document (readFile, the
// document's own reader interface: behind the loading progress dialog, the contents replaced only
// when the whole file was read) or into it, and writing the document. The folder that owns the
// format implements it and installs it with NaExtensions::setDocumentFiles; without one the shell
// reads and writes nothing.
class NaDocumentFiles : public NaDocumentFileReader {
public:
    // Whether `path` is a file of this format (by its extension).
    virtual bool handles(const QString& path) const = 0;
    // Merges the file's figures into the document as one undoable step. Reports its own errors.
    virtual bool insert(CTalvixDoc& document, const QString& path) = 0;
    // Writes the whole document to `path`, never harming the file there when it fails. False
    // with the message for the user, or with no message where the user chose not to replace
    // the document's own file that something else changed since the document read or wrote it.
    virtual bool write(CTalvixDoc& document, const QString& path, QString& error) = 0;
    // The same for a copy the program keeps in the user's own folder (an auto-save copy): a link
    // at `path` is replaced, never followed, and only the user may read the file.
    virtual bool writePrivateCopy(CTalvixDoc& document, const QString& path, QString& error) = 0;
};
